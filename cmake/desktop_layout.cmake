# Names and folders the program shares with its install: the desktop id that
# names the desktop entry, the icon, the metainfo and the running window, and
# where an installed program finds its read-only assets.
include(GNUInstallDirs)

# Reverse domain of the maker's web presence. Keep it stable once released:
# desktops and software centres remember programs by it.
set(TAFELMOND_APP_ID "example.tafelmond.zufallsgenerator" CACHE STRING
    "Desktop id: desktop entry, icon, AppStream metainfo and the window's desktop file name")
set(TAFELMOND_RELEASE_DATE "2026-12-15" CACHE STRING "Release date of this version (AppStream metainfo)")

set(TAFELMOND_SHARE_SUBDIR "${CMAKE_INSTALL_DATADIR}/tafelmond")

# The installed program looks for share/tafelmond relative to its own folder,
# so any prefix and DESTDIR work without rebuilding.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  file(RELATIVE_PATH TAFELMOND_SHARE_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tafelmond")
else()
  file(RELATIVE_PATH TAFELMOND_SHARE_FROM_BIN "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${TAFELMOND_SHARE_SUBDIR}")
endif()
