# `cmake --install` lays the game out like a desktop game: the two programs in bin/, the game's
# assets and demo content in share/velotunnel (where the installed game finds them on its own),
# a desktop entry, the icon in the hicolor sizes (drawn by the game itself at build time), the
# AppStream metainfo and the man pages.
include(GNUInstallDirs)
set(vt_data ${CMAKE_INSTALL_DATADIR}/velotunnel)

install(TARGETS velotunnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET velotunnel-tools)
  install(TARGETS velotunnel-tools RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(VT_BUILD_CONTENT)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${vt_data}/assets)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${vt_data}/content)
endif()

# The icon files, drawn by the game's own art code.
set(vt_icons ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${vt_icons}/256x256/apps/velotunnel.png
  COMMAND velotunnel --write-icons ${vt_icons}
  DEPENDS velotunnel
  COMMENT "Icon in the hicolor sizes"
  VERBATIM)
add_custom_target(vt_icons ALL DEPENDS ${vt_icons}/256x256/apps/velotunnel.png)
# The browser build's install icons, drawn the same way (scripts/web hands them to it).
set(vt_web_icons ${CMAKE_BINARY_DIR}/web-icons)
add_custom_command(
  OUTPUT ${vt_web_icons}/icon-512.png
  COMMAND velotunnel --write-web-icons ${vt_web_icons}
  DEPENDS velotunnel
  COMMENT "The page's install icons"
  VERBATIM)
add_custom_target(vt_web_icons ALL DEPENDS ${vt_web_icons}/icon-512.png)
install(DIRECTORY ${vt_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(vt_dist ${PROJECT_SOURCE_DIR}/dist/linux)
install(FILES ${vt_dist}/${VT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vt_dist}/${VT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The man pages carry the project's version on their title line.
foreach(page velotunnel.6 velotunnel-tools.1)
  configure_file(${vt_dist}/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/velotunnel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/man/velotunnel-tools.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
