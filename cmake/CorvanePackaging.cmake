# Debian packages of the installation (cpack -G DEB in a build configured for /usr): one
# package per install component.
#
#   libcorvane2       runtime: the five shared libraries, share/corvane, the licence
#   libcorvane-dev    development: headers, .so links, the CMake package, .pc files, the
#                     reference server's test helper
#   libcorvane2-display-<name>
#                     display_<name>: the module of each display driver built (the SDL one:
#                     libcorvane2-display-sdl), so that only a program's display pulls in its
#                     libraries; the runtime package recommends them
#   corvane-servers   servers: the programs of corvane_server_programs (CorvaneInstall.cmake)
#   corvane-eights    eights: the game client of Eights, bin/eights; it depends on the display
#                     driver packages, which a window needs
#   corvane-doc       documentation: the API reference (when CORVANE_BUILD_API_REFERENCE is on)
#
# Dependencies on other packages come from the libraries and programs each package holds
# (dpkg-shlibdeps); those between our own packages name this exact version.
set(corvane_runtime_package libcorvane${PROJECT_VERSION_MAJOR})
set(corvane_packages runtime ${corvane_runtime_package} development libcorvane-dev
                     servers corvane-servers eights corvane-eights)
if(CORVANE_BUILD_API_REFERENCE)
  list(APPEND corvane_packages documentation corvane-doc)
endif()
get_property(corvane_display_drivers GLOBAL PROPERTY CORVANE_BUILT_DISPLAY_DRIVERS)
set(corvane_display_packages "")
set(corvane_display_components "")
foreach(driver IN LISTS corvane_display_drivers)
  set(package ${corvane_runtime_package}-display-${driver})
  list(APPEND corvane_packages display_${driver} ${package})
  list(APPEND corvane_display_packages ${package})
  list(APPEND corvane_display_components display_${driver})
  string(TOUPPER ${driver} DRIVER)
  set(CPACK_COMPONENT_DISPLAY_${DRIVER}_DESCRIPTION "Corvane display driver ${driver}
The module the window system loads when a program chooses the display driver ${driver}
(CORVANE_DISPLAY=${driver}).")
  set(CPACK_COMPONENT_DISPLAY_${DRIVER}_DEPENDS runtime)
  set(CPACK_DEBIAN_DISPLAY_${DRIVER}_PACKAGE_SECTION libs)
endforeach()

# Every Debian package carries the licence as share/doc/<package>/copyright, in the machine-
# readable form. Only a package's own installation takes it: a plain install has
# share/doc/corvane/LICENSE instead.
# The copyright line and the licence's text come from LICENSE (CorvaneInstall.cmake).
string(REGEX REPLACE "\n\n" "\n.\n" corvane_licence "${corvane_licence_text}")
string(REGEX REPLACE "\n" "\n " corvane_licence "${corvane_licence}")
set(corvane_debian_copyright ${PROJECT_BINARY_DIR}/debian/copyright)
file(WRITE ${corvane_debian_copyright}
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: corvane\n\n"
     "Files: *\nCopyright: ${corvane_copyright}\nLicense: Zlib\n ${corvane_licence}\n")
set(components "")
while(corvane_packages)
  list(POP_FRONT corvane_packages component package)
  list(APPEND components ${component})
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${package})
  install(FILES ${corvane_debian_copyright} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "the Corvane developers")
set(CPACK_PACKAGE_CONTACT "the Corvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's summary is the first line of its component's description, not one for all.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packages of shared libraries say which package provides each (the runtime one).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Our own libraries are found in the build tree; the dependency on their package is named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

# A description's first line is the package's summary.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Corvane client base libraries of an online casual-game platform
libCorvane (the game server link, peer sessions, INI documents), libCorvaneUI (bitmaps,
the skinned message box, the game scene, tables), the Network component and the
platform layer they stand on.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The faces every text is drawn with (docs/guide-corvaneui.md, "Fonts").
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, fonts-arphic-uming")
# A desktop program shows through a driver; a headless one needs none.
list(JOIN corvane_display_packages ", " CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS)

set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Corvane client base libraries: development files
Headers, the CMake package (find_package(Corvane)), pkg-config files and the reference
server's test helper.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# corvane_add_resources compiles a resource script with these.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "binutils-mingw-w64-x86-64, cpp")

list(JOIN corvane_server_programs ", " corvane_server_names)
set(CPACK_COMPONENT_SERVERS_DESCRIPTION "Corvane servers for trying game clients
Programs to run game clients against: ${corvane_server_names}.")
set(CPACK_COMPONENT_SERVERS_DEPENDS runtime)
set(CPACK_DEBIAN_SERVERS_PACKAGE_SECTION net)

set(CPACK_COMPONENT_EIGHTS_DESCRIPTION "Eights, a card game for four: the game client
The game client of Eights (eights): a window that a player plays with the mouse or the keys,
or with --bot a player without one. It plays at the table server eights-server, which the
package corvane-servers holds.")
set(CPACK_COMPONENT_EIGHTS_DEPENDS runtime ${corvane_display_components})
set(CPACK_DEBIAN_EIGHTS_PACKAGE_SECTION games)
set(CPACK_DEBIAN_EIGHTS_PACKAGE_SUGGESTS corvane-servers)

set(CPACK_COMPONENT_DOCUMENTATION_DESCRIPTION "Corvane client base libraries: API reference
Every public class and function of the libraries and their platform layer, in HTML.")
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOCUMENTATION_PACKAGE_ARCHITECTURE all)

include(CPack)
