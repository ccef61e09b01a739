# Installing QORM: the two programs, the screen images and the demo's drive
# tree in the data directory, the manual pages; and a Debian package by CPack.

install(TARGETS qorm dosshell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The main screen, which only the session starts.
install(TARGETS qorm-program RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/qorm)

set(QORM_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/qorm)
install(FILES ${CMAKE_BINARY_DIR}/QORM1.DAT ${CMAKE_BINARY_DIR}/QORM4.DAT
        DESTINATION ${QORM_DATA_DESTINATION})

# The demo tree (stand-in players and utilities, module files, a QORM.DAT that
# names them), made by the same script as run.sh's demo/.
set(QORM_DEMO_TREE ${CMAKE_BINARY_DIR}/installed-demo)
add_custom_command(
  OUTPUT ${QORM_DEMO_TREE}.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QORM_DEMO_TREE}
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh ${CMAKE_BINARY_DIR} --dest=${QORM_DEMO_TREE}
  COMMAND ${CMAKE_COMMAND} -E touch ${QORM_DEMO_TREE}.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh qorm_screen_images mkmusic
  COMMENT "Making the demo tree to install"
  VERBATIM)
add_custom_target(qorm_installed_demo ALL DEPENDS ${QORM_DEMO_TREE}.stamp)
install(DIRECTORY ${QORM_DEMO_TREE}/ DESTINATION ${QORM_DATA_DESTINATION}/demo USE_SOURCE_PERMISSIONS)

# Manual pages, compressed as Debian keeps them (-n: no time stamp, so the
# package is the same from one build to the next).
set(QORM_MAN_PAGES)
foreach(page qorm dosshell)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -n -9 -c \"$1\" >\"$2\"" sh ${PROJECT_SOURCE_DIR}/man/${page}.1 ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND QORM_MAN_PAGES ${gz})
endforeach()
add_custom_target(qorm_man_pages ALL DEPENDS ${QORM_MAN_PAGES})
install(FILES ${QORM_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME qorm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "QORM developers <qorm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "QORM is a full-screen, text-mode control program for the Gravis UltraSound: it browses drives for music modules, queues them and hands them to one of nine player programs, loads and unloads the card's emulators and runs the card's utilities and a DOS prompt. DOS players run through DOSBox, Linux players directly.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # libc6 from the binaries (the C++ library is linked in)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxmp4")  # opened by the program when it first reads a module
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox, xmp, timidity")
set(CPACK_GENERATOR DEB)
include(CPack)
