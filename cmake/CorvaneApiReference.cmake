# The API reference (target api_reference): Doxygen reads the public headers, their comments
# as the manual, and any warning fails the build; then check_reference.py makes sure that every
# public class and exported function is in it. HTML goes to share/doc/corvane/api
# (component documentation).
option(CORVANE_BUILD_API_REFERENCE "Build the API reference from the public headers (Doxygen)" OFF)
if(NOT CORVANE_BUILD_API_REFERENCE)
  return()
endif()
find_package(Doxygen)
if(NOT DOXYGEN_FOUND)
  message(FATAL_ERROR "The API reference needs doxygen: run scripts/bootstrap, or configure "
                      "with -DCORVANE_BUILD_API_REFERENCE=OFF")
endif()
find_program(CORVANE_DOCS_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)

set(corvane_api_dir ${PROJECT_SOURCE_DIR}/docs/api)
set(corvane_api_output ${PROJECT_BINARY_DIR}/api)
# What a program includes from: the sources' public headers, the generated ones, the test helper
# and the seam of a served game.
set(corvane_api_input_list ${PROJECT_SOURCE_DIR}/corvane ${PROJECT_SOURCE_DIR}/corvaneui
    ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/tools/refserver/testing
    ${PROJECT_SOURCE_DIR}/tools/refserver/game.h ${CORVANE_GENERATED_INCLUDE_DIR})
# The Doxyfile takes lists of quoted paths.
list(TRANSFORM corvane_api_input_list REPLACE "(.+)" "\"\\1\"" OUTPUT_VARIABLE corvane_api_inputs)
list(JOIN corvane_api_inputs " " corvane_api_inputs)
set(corvane_api_roots "\"${PROJECT_SOURCE_DIR}\" \"${CORVANE_GENERATED_INCLUDE_DIR}\"")
configure_file(${corvane_api_dir}/Doxyfile.in ${corvane_api_output}/Doxyfile @ONLY)

file(GLOB_RECURSE corvane_api_headers CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/corvane/*.h ${PROJECT_SOURCE_DIR}/corvaneui/*.h
     ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/tools/refserver/testing/*.h
     ${PROJECT_SOURCE_DIR}/tools/refserver/game.h)
# A stamp, written only when the reference was made without a warning and passed the check.
set(corvane_api_stamp ${corvane_api_output}/api_reference.stamp)
add_custom_command(
  OUTPUT ${corvane_api_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${corvane_api_output}/html ${corvane_api_output}/xml
  COMMAND Doxygen::doxygen ${corvane_api_output}/Doxyfile
  COMMAND ${CORVANE_DOCS_PYTHON} ${corvane_api_dir}/check_reference.py ${corvane_api_output}/xml
          ${corvane_api_input_list}
  COMMAND ${CMAKE_COMMAND} -E touch ${corvane_api_stamp}
  DEPENDS ${corvane_api_headers} ${CORVANE_GENERATED_INCLUDE_DIR}/platform/base/corvane_version.h
          ${corvane_api_output}/Doxyfile ${corvane_api_dir}/mainpage.md
          ${corvane_api_dir}/header_comments.py
          ${corvane_api_dir}/check_reference.py
  WORKING_DIRECTORY ${corvane_api_output}
  COMMENT "Building the API reference"
  VERBATIM)
add_custom_target(api_reference ALL DEPENDS ${corvane_api_stamp})
install(DIRECTORY ${corvane_api_output}/html/ DESTINATION ${CORVANE_DOC_DIR}/api
        COMPONENT documentation)
