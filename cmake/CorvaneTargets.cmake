# Helpers shared by every folder's CMakeLists.

# corvane_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable, its cases registered with ctest one by one; the labels apply to
# every test of the folder. The UI tests (label corvaneui) are registered three times: at the
# emulated display's default depth of 32 bits, and as NAME@8bpp and NAME@16bpp at 8 and 16 bits
# (CORVANE_DISPLAY_DEPTH), since game programs also run on such displays.
function(corvane_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests draw on the in-memory screen even on a desktop; only the display's own tests open
  # real windows.
  set(environment "")
  if(NOT "sdl" IN_LIST T_LABELS)
    set(environment ENVIRONMENT CORVANE_DISPLAY=headless)
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment})
  if("corvaneui" IN_LIST T_LABELS)
    foreach(depth 8 16)
      gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_SUFFIX "@${depth}bpp"
                           PROPERTIES ${environment}
                           ENVIRONMENT_MODIFICATION CORVANE_DISPLAY_DEPTH=set:${depth})
    endforeach()
  endif()
  # Discovered tests take one value per property; labels go on the folder's tests instead.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${T_LABELS})
endfunction()
