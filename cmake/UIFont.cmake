# The UI faces: the desktop's Japanese Regular and Bold faces cut down to the characters the
# application's texts use (tools/uifont/make_ui_fonts.py says why), written next to the icon fonts.
# A machine without the family gets no cut and the build goes on. Every source and bundled text is
# read for its characters; the faces are cut again only when those characters or the installed
# faces change, so an ordinary edit costs a scan, not a cut.
set(ui_font_src ${PROJECT_SOURCE_DIR}/tools/uifont)
set(ui_font_dir ${TAVREL_BUNDLE_RESOURCES}/Fonts)
set(ui_font_stamp ${CMAKE_BINARY_DIR}/uifont/cut.stamp)
file(GLOB_RECURSE ui_font_texts CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/bundle/Resources/*)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/uifont)
add_custom_command(OUTPUT ${ui_font_stamp}
  COMMAND ${TAVREL_FONT_PYTHON} ${ui_font_src}/make_ui_fonts.py ${ui_font_dir} ${ui_font_stamp} ${ui_font_texts}
  DEPENDS ${ui_font_src}/make_ui_fonts.py ${ui_font_texts}
  COMMENT "Cutting the UI faces"
  VERBATIM)
add_custom_target(tavrel_ui_font ALL DEPENDS ${ui_font_stamp})
