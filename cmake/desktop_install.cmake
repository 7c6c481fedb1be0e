# The program as a desktop program: its icon built in, and what
# `cmake --install` and `cpack -G DEB` put where (freedesktop and Debian
# layout: bin/, share/applications, share/metainfo, share/icons/hicolor,
# share/tafelmond/assets, share/tafelmond/manual).

set(TAFELMOND_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TAFELMOND_ICON_PNGS "")
foreach(size IN LISTS TAFELMOND_ICON_SIZES)
  list(APPEND TAFELMOND_ICON_PNGS packaging/icons/png/tafelmond-${size}.png)
endforeach()

# Window and dialog icon, independent of what the desktop has installed.
qt_add_resources(tafelmond_gui tafelmond_icons PREFIX /icons BASE packaging/icons/png FILES ${TAFELMOND_ICON_PNGS})

set(TAFELMOND_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")
configure_file(packaging/tafelmond.desktop.in "${TAFELMOND_PACKAGING_OUT}/${TAFELMOND_APP_ID}.desktop" @ONLY)
configure_file(packaging/tafelmond.metainfo.xml.in "${TAFELMOND_PACKAGING_OUT}/${TAFELMOND_APP_ID}.metainfo.xml" @ONLY)
configure_file(packaging/tafelmond.1.in "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1" @ONLY)
# Debian installs manual pages compressed; -n keeps the archive free of the
# file's name and time, so the package builds the same every time.
find_program(TAFELMOND_GZIP gzip REQUIRED)
add_custom_command(OUTPUT "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1.gz"
  COMMAND ${TAFELMOND_GZIP} -9nkf "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1"
  DEPENDS "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1"
  VERBATIM)
add_custom_target(tafelmond_manpage ALL DEPENDS "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1.gz")

install(TARGETS tafelmond RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${TAFELMOND_SHARE_SUBDIR}/assets)
# The manual's chapters and pictures for the help window, beside assets/ as
# in the source tree, so both are found under the program's base folder.
install(DIRECTORY manual/kapitel manual/bilder DESTINATION ${TAFELMOND_SHARE_SUBDIR}/manual)
install(FILES "${TAFELMOND_PACKAGING_OUT}/${TAFELMOND_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${TAFELMOND_PACKAGING_OUT}/${TAFELMOND_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS TAFELMOND_ICON_SIZES)
  install(FILES packaging/icons/png/tafelmond-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TAFELMOND_APP_ID}.png)
endforeach()
install(FILES packaging/icons/tafelmond.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TAFELMOND_APP_ID}.svg)
install(FILES "${TAFELMOND_PACKAGING_OUT}/man/tafelmond.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian package: `cpack -G DEB` in the build folder. The dependencies on
# shared libraries are read from the program itself (dpkg-shlibdeps), so
# they follow whatever the program links: Qt, and QuaZip (libquazip1-qt6-1)
# for Excel and LibreOffice class lists.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tafelmond)
set(CPACK_PACKAGE_VENDOR Tafelmond)
set(CPACK_PACKAGE_CONTACT "Tafelmond <${TAFELMOND_FEEDBACK_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zufallsauswahl, Gruppen, Sitzpläne und Klassendienste für den Unterricht")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Der Tafelmond Zufallsgenerator zieht Kinder zufällig aus einer Klasse, bildet\n"
       "zufällige Gruppen, setzt die Klasse nach einem Sitzplan und verteilt\n"
       "Klassendienste reihum. Ergebnisse lassen sich als PDF drucken.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAFELMOND_WEBSITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names them: German standard
# buttons, the desktop's platform theme, the sparkles of the draw, and the
# opener for the manual and PDFs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-qpa-plugins, fonts-noto-color-emoji, xdg-utils")
include(CPack)
