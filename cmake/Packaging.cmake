# What `make package` puts in the Debian package, installed under /usr: the app and tessary-cli,
# the desktop entry, the icon at the hicolor theme's sizes, the .syx file type, tessary-cli's manual
# page and bash completion, and the font licence. Debian's triggers refresh the desktop, icon and
# MIME caches, so the package needs no scripts of its own.
include(GNUInstallDirs)

set(TESSARY_APP_ID app.tessary.Tessary)
set(TESSARY_CLI_DOCS_DIR "${PROJECT_BINARY_DIR}/cli-docs")

install(TARGETS Tessary_Standalone tessary-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${TESSARY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES packaging/tessary.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES "${TESSARY_CLI_DOCS_DIR}/tessary-cli.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${TESSARY_CLI_DOCS_DIR}/tessary-cli" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/copyright resources/fonts-LICENSE.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessary)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tessary")
set(CPACK_PACKAGE_CONTACT "Tessary developers <tessary@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "preset librarian for the Delva and Halvorn synthesizers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tessary finds the instrument on the MIDI ports and moves presets between its slots and
folders of .syx files. tessary-cli lists, backs up and restores instruments from the
command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The libraries the binaries link are read from them by dpkg-shlibdeps. JUCE opens the X11
# libraries itself at run time, where dpkg-shlibdeps cannot see them; those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)
