# Fails when the program PROGRAM would load a display driver's libraries (SDL, X11, Wayland)
# at start: they are the driver modules' own, loaded only when a driver is chosen.
# Usage: cmake -DPROGRAM=<file> -P loads_no_driver_library.cmake
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE libraries
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}): ${errors}")
endif()
string(REGEX MATCHALL "[^\n]*lib(SDL2|X11|xcb|wayland-client)[^\n]*" found "${libraries}")
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "${PROGRAM} loads display libraries at start:\n${found}")
endif()
message(STATUS "${PROGRAM} loads no display library at start")
