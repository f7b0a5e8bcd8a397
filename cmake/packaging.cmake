# What `cmake --install` puts under the prefix, and the Debian packages CPack makes of it:
#   bin/korvel, bin/kbc                    stripped; kbc binds the korvel beside it
#   lib/debug/.build-id/XX/REST.debug      their debug info (component "debug", package korvel-dbg)
#   share/man/man1/korvel.1.gz, kbc.1.gz
#   share/doc/korvel/                      README.md, docs, the tutorial's and the examples' programs
# A bound program is a copy of the run-time, so the run-time installed without its debug info
# keeps bound programs small (under 2 MB for a small image).
include(GNUInstallDirs)

set(KORVEL_STRIPPED_DIR ${CMAKE_BINARY_DIR}/stripped)

function(korvel_install_program target)
  set(stripped ${KORVEL_STRIPPED_DIR}/${target})
  set(debug ${KORVEL_STRIPPED_DIR}/${target}.debug)
  set(build_id ${KORVEL_STRIPPED_DIR}/${target}.build-id)
  add_custom_command(OUTPUT ${stripped} ${debug} ${build_id}
    COMMAND ${CMAKE_COMMAND} -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF}
            -DINPUT=$<TARGET_FILE:${target}> -DSTRIPPED=${stripped} -DDEBUG=${debug} -DBUILD_ID=${build_id}
            -P ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake
    COMMENT "Splitting the debug info off ${target}" VERBATIM)
  add_custom_target(${target}_stripped ALL DEPENDS ${stripped} ${debug} ${build_id})
  install(PROGRAMS ${stripped} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  set(name ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/install_debug.cmake.in ${KORVEL_STRIPPED_DIR}/install_${target}_debug.cmake @ONLY)
  install(SCRIPT ${KORVEL_STRIPPED_DIR}/install_${target}_debug.cmake COMPONENT debug)
endfunction()

foreach(program korvel kbc)
  if(TARGET ${program})
    korvel_install_program(${program})
  endif()
endforeach()

# Man pages, with the version filled in and compressed as Debian has them.
find_program(KORVEL_GZIP gzip REQUIRED)
foreach(page korvel.1 kbc.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${KORVEL_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/man/${page} > ${compressed}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page} VERBATIM)
  list(APPEND KORVEL_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${KORVEL_MAN_PAGES})
install(FILES ${KORVEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime
        FILES_MATCHING PATTERN "*.md" PATTERN "*.kbs" PATTERN "*.png" PATTERN "man" EXCLUDE)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT runtime
        FILES_MATCHING PATTERN "*.kbs")

# ---- Debian packages: korvel (the tools, docs and man pages) and korvel-dbg (debug info) ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel BASIC run-time developers")
set(CPACK_PACKAGE_CONTACT "Korvel BASIC run-time developers <korvel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvel BASIC run-time system and B-code tool")
set(CPACK_PACKAGE_DESCRIPTION
    "A re-implementation of the Korvel BASIC run-time for Linux on Qt 6: it runs B-code images\n"
    "bound to it (windows and graphics, GUI objects, files, serial ports, pipes, sockets, SQL\n"
    "through unixODBC), with a display or headless. kbc assembles, disassembles, binds and runs\n"
    "B-code images.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME korvel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# Beside the libraries the programs link (found by dpkg-shlibdeps): the ODBC driver manager, which
# the run-time loads when a program connects, PulseAudio's client, which it loads when a program
# plays a tone, and the fonts that its font names resolve to.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libodbc2, libpulse0, fonts-dejavu-core, fonts-liberation2")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "unixodbc, odbcinst, libsqliteodbc, odbc-postgresql, cups")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME korvel-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "korvel (= ${PROJECT_VERSION}-1)")
# Debian's summary line is the package's summary for both; the text below it is each one's own.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEBUG_DESCRIPTION
    "The debug info of korvel and kbc. Debuggers find it through the build ID of korvel, of kbc\n"
    "and of every program bound to the run-time.")
string(REPLACE ";" "" CPACK_DEBIAN_DEBUG_DESCRIPTION "${CPACK_DEBIAN_DEBUG_DESCRIPTION}")
include(CPack)
