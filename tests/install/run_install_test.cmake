# Installs the build into a fresh prefix, or takes a prefix installed already (the Debian
# packages' /usr), and uses it as a game developer does:
#   - the libraries carry the major version in their names, the licence is there, the
#     installed reference server runs and tells its version, each installed header compiles
#     alone;
#   - find_package refuses a program that asks for the previous major version;
#   - a client tells the version it was compiled against and runs with, and the font
#     configuration the library found in the package's data folder;
#   - a small client built with find_package(Corvane CONFIG) and with pkg-config runs;
#   - a test of a server link against the reference server, started by the installed test
#     helper in process and as the installed program, passes;
#   - a small game with its own resources and a BMP file, installed by its own rules, runs from
#     its install folder;
#   - every example of the documents (docs/examples) builds both ways and runs headless, those
#     that talk to a server beside the reference server; the frame the first window saves
#     inside its loop shows its scene;
#   - the two scene examples (the README's quick start, the first window) run on a private X
#     server through the installed SDL driver module and show a moving scene while their loop
#     runs (examples_on_display.py; skipped without Xvfb).
# No program is given LD_LIBRARY_PATH: the package's run paths must find the libraries.
# Arguments: -DBUILD_DIR= (to install) or -DPREFIX= (installed already), -DSOURCE_DIR=
#            -DDOCS_EXAMPLES= -DWORK_DIR= -DGENERATOR= -DPYTHON= -DLAYOUT= (the build's
#            corvane-install-layout.cmake: VERSION, LIBDIR, DATADIR, DISPLAY_DRIVERS)
#            [-DSANITIZE=address,...]
include(${LAYOUT})
file(REMOVE_RECURSE ${WORK_DIR})
# A client of sanitized libraries must carry the sanitizer runtime itself.
set(client_flags "")
if(SANITIZE)
  set(client_flags "-fsanitize=${SANITIZE}")
endif()
if(PREFIX)
  set(prefix ${PREFIX})
else()
  set(prefix ${WORK_DIR}/prefix)
endif()
string(REGEX MATCH "^[0-9]+" major ${VERSION})
set(ENV{CORVANE_DISPLAY} headless)
unset(ENV{LD_LIBRARY_PATH})

# Runs a command (in WORKING_DIRECTORY when given); fails the test with its output otherwise.
function(run)
  cmake_parse_arguments(R "" "WORKING_DIRECTORY" "" ${ARGN})
  if(NOT R_WORKING_DIRECTORY)
    set(R_WORKING_DIRECTORY ${WORK_DIR})
  endif()
  execute_process(COMMAND ${R_UNPARSED_ARGUMENTS} WORKING_DIRECTORY ${R_WORKING_DIRECTORY}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${R_UNPARSED_ARGUMENTS}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# The compiler and link flags pkg-config gives for the packages named.
function(pkg_config_flags out)
  run(pkg-config --cflags --libs ${ARGN})
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK_DIR})
if(NOT PREFIX)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)

# A program linked against major version N loads lib<name>.so.N.
foreach(library Corvane CorvaneUI Network CorvanePlatformKernel CorvanePlatformUI)
  run(readelf -d ${prefix}/${LIBDIR}/lib${library}.so)
  if(NOT run_output MATCHES "\\(SONAME\\)[^\n]*\\[lib${library}\\.so\\.${major}\\]")
    message(FATAL_ERROR "lib${library}.so does not name itself lib${library}.so.${major}:\n${run_output}")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/share/doc/corvane/LICENSE)
  message(FATAL_ERROR "the licence is not installed as share/doc/corvane/LICENSE")
endif()

# The reference server runs from the prefix; the examples that need a server use it.
# So does the table server of the game. Each tells the package's version.
foreach(server refserver eights-server)
  run(${prefix}/bin/${server} --help)
  run(${prefix}/bin/${server} --version)
  if(NOT run_output STREQUAL "${server} ${VERSION}\n")
    message(FATAL_ERROR "${server} --version printed '${run_output}', not '${server} ${VERSION}'")
  endif()
endforeach()
set(REFSERVER ${prefix}/bin/refserver)

# Only public headers are installed, and each compiles alone.
file(GLOB_RECURSE internal_headers ${prefix}/include/corvane/*/internal/*
     ${prefix}/include/corvane-platform/*/internal/* ${prefix}/include/corvane-tools/*/internal/*)
if(internal_headers)
  message(FATAL_ERROR "internal headers were installed: ${internal_headers}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/headers -B ${WORK_DIR}/headers -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCORVANE_PREFIX=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/headers)

# The client, both ways.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/client -B ${WORK_DIR}/client -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run(${WORK_DIR}/client/installed_client)
message(STATUS "find_package client: ${run_output}")
if(NOT run_output MATCHES "compiled against ${VERSION}, runs with ${VERSION}\n")
  message(FATAL_ERROR "the client does not see version ${VERSION}")
endif()
if(NOT run_output MATCHES "font configuration ${prefix}/${DATADIR}/corvane/corvane-fonts.conf\n")
  message(FATAL_ERROR "the library did not take its font configuration from the package's "
                      "data folder ${prefix}/${DATADIR}/corvane")
endif()
# A program written against the previous major version is told so when it is configured.
math(EXPR previous "${major} - 1")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/client -B ${WORK_DIR}/client-previous
                        -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
                        -DCORVANE_ASKED_VERSION=${previous}.0
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0 OR NOT "${out}${err}" MATCHES "version: ${VERSION}")
  message(FATAL_ERROR "find_package(Corvane ${previous}.0) did not refuse version ${VERSION}:\n${out}\n${err}")
endif()
pkg_config_flags(flags corvane corvaneui)
run(c++ -std=c++20 ${client_flags} ${SOURCE_DIR}/client/main.cpp -o ${WORK_DIR}/pkgconfig_client
    ${flags})
run(${WORK_DIR}/pkgconfig_client)
message(STATUS "pkg-config client: ${run_output}")

# A game's test against the reference server, started in process and as the installed program
# (found on the PATH).
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/server_test -B ${WORK_DIR}/server_test -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/server_test)
set(path_before "$ENV{PATH}")
set(ENV{PATH} "${prefix}/bin:${path_before}")
run(${WORK_DIR}/server_test/server_test)
set(ENV{PATH} "${path_before}")
message(STATUS "server test:\n${run_output}")

# The game, run from where its own install rules put it.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/game -B ${WORK_DIR}/game -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/game)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/game --prefix ${WORK_DIR}/game-installed)
run(${WORK_DIR}/game-installed/bin/game ${WORK_DIR}/game-installed/share/game)
message(STATUS "installed game:\n${run_output}")

# The documents' examples. Those with resources are built without CMake as the guide says:
# windres, then the package's embedding script.
set(examples quick_start server_link peer_sessions ini_documents first_window bitmaps
    picture_button tables bitmap_files client_config)
run(${CMAKE_COMMAND} -S ${DOCS_EXAMPLES} -B ${WORK_DIR}/examples -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
set(pkg_dir ${WORK_DIR}/examples-pkg-config)
file(MAKE_DIRECTORY ${pkg_dir})
foreach(script examples buttons)
  run(x86_64-w64-mingw32-windres --preprocessor=cpp --preprocessor-arg=-DRC_INVOKED -c 65001 -O
      res -I ${prefix}/include/corvane-platform -i ${script}.rc -o ${pkg_dir}/${script}.res
      WORKING_DIRECTORY ${DOCS_EXAMPLES}/art)
  run(${CMAKE_COMMAND} -DEMBED_INPUT=${pkg_dir}/${script}.res
      -DEMBED_OUTPUT=${pkg_dir}/${script}_res.cpp
      -P ${prefix}/${LIBDIR}/cmake/Corvane/CorvaneResources.cmake)
endforeach()
pkg_config_flags(flags corvane corvaneui)
foreach(example IN LISTS examples)
  set(sources ${DOCS_EXAMPLES}/${example}.cpp)
  if(example STREQUAL "bitmaps")
    list(APPEND sources ${pkg_dir}/examples_res.cpp)
  elseif(example STREQUAL "picture_button")
    list(APPEND sources ${pkg_dir}/buttons_res.cpp)
  endif()
  run(c++ -std=c++20 ${client_flags} ${sources} -o ${pkg_dir}/${example} ${flags})
endforeach()

set(with_refserver ${CMAKE_CURRENT_LIST_DIR}/with_refserver.sh ${REFSERVER})
set(on_display ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/examples_on_display.py)
foreach(build ${WORK_DIR}/examples ${pkg_dir})
  set(folder ${build}/run)
  file(MAKE_DIRECTORY ${folder})
  file(COPY ${DOCS_EXAMPLES}/art DESTINATION ${folder})
  run(${build}/bitmaps WORKING_DIRECTORY ${folder})
  run(${build}/first_window WORKING_DIRECTORY ${folder})
  run(${on_display} png ${folder}/first_window.png 640 480)
  run(${build}/ini_documents WORKING_DIRECTORY ${folder})
  run(${build}/picture_button WORKING_DIRECTORY ${folder})
  run(${build}/tables WORKING_DIRECTORY ${folder})
  run(${build}/bitmap_files WORKING_DIRECTORY ${folder})
  run(${with_refserver} ${folder} ${build}/quick_start)
  run(${with_refserver} ${folder} ${build}/server_link)
  run(${with_refserver} ${folder} ${build}/peer_sessions @PORT@)
  run(${with_refserver} ${folder} ${build}/client_config @PORT@)
  message(STATUS "examples of ${build} ran")
endforeach()

# On a real display, with the driver module the package installed. A driver the build made
# must be in the installation; a build without it skips this part and says so.
set(folder ${WORK_DIR}/examples/on-display)
file(MAKE_DIRECTORY ${folder})
set(sdl_module ${prefix}/${LIBDIR}/corvane-display/sdl.so)
list(FIND DISPLAY_DRIVERS sdl sdl_built)
if(sdl_built EQUAL -1)
  message(WARNING "skipped: the build has no sdl display driver, so the examples are not run "
                  "on a display")
elseif(NOT EXISTS ${sdl_module})
  message(FATAL_ERROR "the build made the sdl display driver, but ${sdl_module} is not installed")
else()
  run(${on_display} display 640 480 ${WORK_DIR}/examples/first_window WORKING_DIRECTORY ${folder})
  message(STATUS "${run_output}")
  run(${with_refserver} ${folder} ${on_display} display 320 240 ${WORK_DIR}/examples/quick_start)
  message(STATUS "${run_output}")
endif()
