# What `cmake --install` puts in a prefix: the three libraries and the two platform libraries
# they stand on, their headers, an exported CMake package and pkg-config files, their data and
# the licence. Each file belongs to one component, and each component is one Debian package
# (CorvanePackaging.cmake): runtime, development, servers, documentation.
#
#   lib/libCorvane.so.2 ...    the libraries (runtime; their .so links: development)
#   share/corvane/             data the libraries read: corvane-fonts.conf (runtime)
#   share/doc/corvane/         LICENSE (runtime), the API reference (documentation)
#   include/corvane/           <corvane/...> and <corvaneui/...>
#   include/corvane-platform/  <platform/...>, the stand-in platform, in a folder of its own
#   lib/cmake/Corvane/         find_package(Corvane CONFIG): Corvane::Corvane, ::CorvaneUI, ::Network,
#                              and corvane_add_resources (CorvaneResources.cmake)
#   lib/pkgconfig/             corvane.pc, corvaneui.pc, corvane-network.pc
#   bin/refserver              the reference game server
#   bin/eights-server          the table server of the game Eights
#   include/corvane-tools/     <tools/refserver/testing/refserver_process.h>, the test helper
#                              that starts a reference server (Corvane::RefServerTesting), and
#                              <tools/refserver/game.h>, the seam of a game it serves
#
# Programs linked against the prefix find its libraries without LD_LIBRARY_PATH: the CMake
# package and the .pc files give them a run path to its lib/ (and the libraries find each other
# through $ORIGIN).
include(CMakePackageConfigHelpers)

set(corvane_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane)
set(corvane_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/corvane)
set(corvane_platform_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/corvane-platform)

set(corvane_installed_targets CorvanePlatformKernel Network Corvane CorvanePlatformUI CorvaneUI)

foreach(target IN LISTS corvane_installed_targets)
  if(target MATCHES "^CorvanePlatform")
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${corvane_platform_include_dir}>)
  else()
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${corvane_include_dir}>)
  endif()
endforeach()
# Installed libraries find their siblings next to themselves, whatever the prefix.
set_target_properties(${corvane_installed_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
# The exported names drop the "Corvane" that the namespace already gives.
set_target_properties(CorvanePlatformKernel PROPERTIES EXPORT_NAME PlatformKernel)
set_target_properties(CorvanePlatformUI PROPERTIES EXPORT_NAME PlatformUI)

install(TARGETS ${corvane_installed_targets} EXPORT CorvaneTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)

# The servers, for server teams to try clients against: the reference server
# (docs/refserver.md) and the table server of the game Eights (docs/eights-protocol.md). Each
# finds the platform library it links in the prefix's library folder. A server program is one
# more name in this list.
set(corvane_server_programs refserver eights-server)
file(RELATIVE_PATH corvane_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set_target_properties(${corvane_server_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${corvane_bin_to_lib}")
install(TARGETS ${corvane_server_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT servers)

# The game client of Eights, for players: a component (and package) of its own, since it needs
# a display driver and the servers do not.
set_target_properties(eights PROPERTIES INSTALL_RPATH "$ORIGIN/${corvane_bin_to_lib}")
install(TARGETS eights RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT eights)

# The test helper that starts a reference server, in the test's process (the server's static
# library comes with it) or as bin/refserver.
set(corvane_tools_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/corvane-tools)
target_include_directories(CorvaneRefServerTesting
                           INTERFACE $<INSTALL_INTERFACE:${corvane_tools_include_dir}>)
set_target_properties(CorvaneRefServerTesting PROPERTIES EXPORT_NAME RefServerTesting)
set_target_properties(refserver_core PROPERTIES EXPORT_NAME RefServerCore
                                               OUTPUT_NAME CorvaneRefServerCore)
install(TARGETS CorvaneRefServerTesting refserver_core EXPORT CorvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/tools/refserver/testing/refserver_process.h
        DESTINATION ${corvane_tools_include_dir}/tools/refserver/testing COMPONENT development)
# The seam a game serves through, so that a game can be tested in a test's process.
install(FILES ${PROJECT_SOURCE_DIR}/tools/refserver/game.h
        DESTINATION ${corvane_tools_include_dir}/tools/refserver COMPONENT development)

# Public headers keep their folders; a header in an internal/ folder is for the library's own
# sources and is never installed. The component itself (network/) is not installed either:
# programs see it only through corvane/network/INetwork.h.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/corvane ${PROJECT_SOURCE_DIR}/corvaneui
        DESTINATION ${corvane_include_dir} COMPONENT development FILES_MATCHING PATTERN "*.h"
        PATTERN internal EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform DESTINATION ${corvane_platform_include_dir}
        COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN internal EXCLUDE)
# The headers made at configure time (the version), beside the sources' own.
install(DIRECTORY ${CORVANE_GENERATED_INCLUDE_DIR}/platform DESTINATION ${corvane_platform_include_dir}
        COMPONENT development)

install(EXPORT CorvaneTargets NAMESPACE Corvane:: DESTINATION ${corvane_package_dir}
        COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/install/CorvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake
                              INSTALL_DESTINATION ${corvane_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake ${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
        DESTINATION ${corvane_package_dir} COMPONENT development)
# A game's own resources (art, dialogs): the function and its embedding script in one file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/CorvaneResources.cmake DESTINATION ${corvane_package_dir}
        COMPONENT development)

# The licence goes with the libraries, so that every installation carries it. Its copyright
# line, read here, is the one the .pc files and the Debian packages' copyright files carry
# (corvane_copyright; corvane_licence_text: the licence's text after it).
set(CORVANE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CORVANE_DOC_DIR} COMPONENT runtime)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE corvane_licence_text)
# LICENSE: its copyright line, a blank line, the licence's text.
if(NOT corvane_licence_text MATCHES "^Copyright \\(C\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE does not start with its copyright line")
endif()
set(corvane_copyright "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" corvane_licence_text)

# The .pc files find the prefix from where they lie, so that an installed tree can move. They
# give programs a run path to the library folder, unless the loader searches it anyway (/usr).
file(RELATIVE_PATH corvane_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(corvane_pc_run_path "-Wl,-rpath,\${libdir} ")
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set(corvane_pc_run_path "")
endif()
foreach(pc corvane-network corvane corvaneui)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/install/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT development)
endforeach()

# Where an installation puts things and which display drivers it holds, for the install test
# and the package test, which use an installed prefix from outside this build (VERSION, LIBDIR,
# DATADIR, DISPLAY_DRIVERS).
get_property(corvane_layout_drivers GLOBAL PROPERTY CORVANE_BUILT_DISPLAY_DRIVERS)
file(WRITE ${PROJECT_BINARY_DIR}/corvane-install-layout.cmake
     "set(VERSION ${PROJECT_VERSION})\nset(LIBDIR ${CMAKE_INSTALL_LIBDIR})\n"
     "set(DATADIR ${CMAKE_INSTALL_DATADIR})\nset(DISPLAY_DRIVERS \"${corvane_layout_drivers}\")\n")
