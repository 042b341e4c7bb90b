# Installs the build into a fresh prefix, checks that each installed header compiles alone, then
# builds a small client against it twice: with find_package(Corvane CONFIG) and with pkg-config;
# both programs must run.
# Arguments: -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DGENERATOR= [-DSANITIZE=address,...]
file(REMOVE_RECURSE ${WORK_DIR})
# A client of sanitized libraries must carry the sanitizer runtime itself.
set(client_flags "")
if(SANITIZE)
  set(client_flags "-fsanitize=${SANITIZE}")
endif()
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Only public headers are installed, and each compiles alone.
file(GLOB_RECURSE internal_headers ${prefix}/include/*/internal/*)
if(internal_headers)
  message(FATAL_ERROR "internal headers were installed: ${internal_headers}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/headers -B ${WORK_DIR}/headers -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCORVANE_PREFIX=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/headers)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/client -B ${WORK_DIR}/client -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${client_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/client)
run(${WORK_DIR}/client/installed_client)
message(STATUS "find_package client: ${run_output}")

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(pkg-config --cflags --libs corvane corvaneui)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(c++ -std=c++20 ${client_flags} ${SOURCE_DIR}/client/main.cpp -o ${WORK_DIR}/pkgconfig_client ${flags}
    -Wl,-rpath,${prefix}/lib)
run(${WORK_DIR}/pkgconfig_client)
message(STATUS "pkg-config client: ${run_output}")
