# The help pages and the PDF manual beside the program, the icon theme's PNG sizes, and
# what `cmake --install` puts where.
#
# The program finds its help by its own file name (src/support/HelpLocation.h):
#   build tree:  <dir>/zolvfind-help/*.html       <dir>/zolvfind.pdf
#   installed:   <prefix>/share/zolvfind/help/    <prefix>/share/zolvfind/zolvfind.pdf
# so the install layout below uses bin/ and share/ under the prefix as they stand.

set(ZOLV_HELP_SOURCES
  help/hauptfenster.html help/info.html help/allgemein.html help/einstellungen.html help/ersetzen.html
  help/namensindex.html help/hilfe.css)
# The manual's chapters, in reading order.
set(ZOLV_MANUAL_PAGES
  help/hauptfenster.html help/info.html help/allgemein.html help/einstellungen.html help/ersetzen.html
  help/namensindex.html)

set(ZOLV_BUILD_HELP_DIR ${CMAKE_BINARY_DIR}/zolvfind-help)
set(ZOLV_BUILD_MANUAL ${CMAKE_BINARY_DIR}/zolvfind.pdf)

set(ZOLV_HELP_OUTPUTS)
foreach(page ${ZOLV_HELP_SOURCES})
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${ZOLV_BUILD_HELP_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZOLV_BUILD_HELP_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/${page} ${ZOLV_BUILD_HELP_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${page}
    COMMENT "Hilfeseite ${name}")
  list(APPEND ZOLV_HELP_OUTPUTS ${ZOLV_BUILD_HELP_DIR}/${name})
endforeach()

add_executable(mkmanual tools/mkmanual.cpp)
target_link_libraries(mkmanual PRIVATE Qt6::Gui)
set(ZOLV_MANUAL_INPUTS)
foreach(page ${ZOLV_MANUAL_PAGES})
  list(APPEND ZOLV_MANUAL_INPUTS ${CMAKE_SOURCE_DIR}/${page})
endforeach()
add_custom_command(OUTPUT ${ZOLV_BUILD_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:mkmanual> ${ZOLV_BUILD_MANUAL} ${ZOLV_MANUAL_INPUTS}
  DEPENDS mkmanual ${ZOLV_MANUAL_INPUTS}
  COMMENT "PDF-Handbuch zolvfind.pdf")

set(ZOLV_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/app.svg)
set(ZOLV_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZOLV_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_executable(mkicons tools/mkicons.cpp)
target_link_libraries(mkicons PRIVATE Qt6::Gui)
set(ZOLV_ICON_OUTPUTS)
foreach(size ${ZOLV_ICON_SIZES})
  list(APPEND ZOLV_ICON_OUTPUTS ${ZOLV_ICON_DIR}/${size}x${size}/apps/zolvfind.png)
endforeach()
add_custom_command(OUTPUT ${ZOLV_ICON_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:mkicons> ${ZOLV_ICON_SVG} ${ZOLV_ICON_DIR} zolvfind ${ZOLV_ICON_SIZES}
  DEPENDS mkicons ${ZOLV_ICON_SVG}
  COMMENT "Programmsymbol in ${ZOLV_ICON_SIZES} Pixeln")

add_custom_target(zolvdocs ALL DEPENDS ${ZOLV_HELP_OUTPUTS} ${ZOLV_BUILD_MANUAL} ${ZOLV_ICON_OUTPUTS})

# --- Installing. ---
install(TARGETS zolvfind zolvfind-cli RUNTIME DESTINATION bin)
install(FILES ${ZOLV_HELP_OUTPUTS} DESTINATION share/zolvfind/help)
install(FILES ${ZOLV_BUILD_MANUAL} DESTINATION share/zolvfind)
install(FILES data/de.tarnel.zolvfind.desktop DESTINATION share/applications)
install(FILES data/de.tarnel.zolvfind.metainfo.xml DESTINATION share/metainfo)
# The index of names kept fresh by systemd for the user, installed disabled:
# systemctl --user enable --now zolvfind-index.timer
install(FILES data/systemd/zolvfind-index.service data/systemd/zolvfind-index.timer DESTINATION lib/systemd/user)
install(FILES ${ZOLV_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME zolvfind.svg)
foreach(size ${ZOLV_ICON_SIZES})
  install(FILES ${ZOLV_ICON_DIR}/${size}x${size}/apps/zolvfind.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
