# The icon font: the pinned npm package of the web font, installed into the build tree with
# `npm ci` and converted into the two TrueType files the application registers at start.
# No font file is kept in the repository.
find_program(TAVREL_NPM npm REQUIRED)
# Debian's python has fontTools and brotli; another python3 may come first on PATH.
set(TAVREL_FONT_PYTHON /usr/bin/python3)
execute_process(COMMAND ${TAVREL_FONT_PYTHON} -c "import fontTools.varLib.instancer, brotli"
  RESULT_VARIABLE font_tools_missing OUTPUT_QUIET ERROR_QUIET)
if(font_tools_missing)
  message(FATAL_ERROR "The icon font needs python3-fonttools and python3-brotli (scripts/setup.sh installs them)")
endif()

set(icon_font_src ${PROJECT_SOURCE_DIR}/tools/iconfont)
set(icon_font_work ${CMAKE_BINARY_DIR}/iconfont)
set(icon_font_package ${icon_font_work}/node_modules/@fontsource-variable/material-symbols-outlined)
set(icon_font_woff2 ${icon_font_package}/files/material-symbols-outlined-latin-full-normal.woff2)
set(icon_font_dir ${TAVREL_BUNDLE_RESOURCES}/Fonts)
# The table of icons drawn by code point; every other icon name is drawn through its ligature.
set(icon_font_table ${PROJECT_SOURCE_DIR}/src/ui/MaterialSymbols.cpp)
# The icon names of the sources, rewritten only when they change, so an edit elsewhere does not cut
# the fonts again. A name handed to an icon that the font lacks fails the build here.
set(icon_font_names ${icon_font_work}/icon-names.txt)
file(GLOB_RECURSE icon_font_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h)

add_custom_command(OUTPUT ${icon_font_work}/installed.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_font_work}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_font_src}/package.json ${icon_font_src}/package-lock.json ${icon_font_work}
  COMMAND ${TAVREL_NPM} ci --prefer-offline --no-audit --no-fund --ignore-scripts --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${icon_font_work}/installed.stamp
  WORKING_DIRECTORY ${icon_font_work}
  DEPENDS ${icon_font_src}/package.json ${icon_font_src}/package-lock.json
  COMMENT "Installing the pinned icon font package"
  VERBATIM)

add_custom_command(OUTPUT ${icon_font_names}
  COMMAND ${TAVREL_FONT_PYTHON} ${icon_font_src}/make_icon_fonts.py names ${icon_font_woff2} ${PROJECT_SOURCE_DIR}/src
    ${icon_font_names}
  DEPENDS ${icon_font_work}/installed.stamp ${icon_font_src}/make_icon_fonts.py ${icon_font_sources}
  COMMENT "Collecting the icon names of the sources"
  VERBATIM)

add_custom_command(OUTPUT ${icon_font_dir}/MaterialSymbolsOutlined.ttf ${icon_font_dir}/MaterialSymbolsOutlinedFilled.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_font_dir}
  COMMAND ${TAVREL_FONT_PYTHON} ${icon_font_src}/make_icon_fonts.py cut ${icon_font_woff2} ${icon_font_table}
    ${icon_font_names} ${icon_font_dir}/MaterialSymbolsOutlined.ttf ${icon_font_dir}/MaterialSymbolsOutlinedFilled.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${icon_font_package}/LICENSE ${icon_font_dir}/MaterialSymbols-LICENSE.txt
  BYPRODUCTS ${icon_font_dir}/MaterialSymbols-LICENSE.txt
  DEPENDS ${icon_font_work}/installed.stamp ${icon_font_src}/make_icon_fonts.py ${icon_font_table} ${icon_font_names}
  COMMENT "Converting the icon font"
  VERBATIM)

# The application's icon, drawn from the filled font.
set(TAVREL_APP_ICON ${TAVREL_BUNDLE_RESOURCES}/tavrel.svg)
add_custom_command(OUTPUT ${TAVREL_APP_ICON}
  COMMAND ${TAVREL_FONT_PYTHON} ${icon_font_src}/make_app_icon.py ${icon_font_dir}/MaterialSymbolsOutlinedFilled.ttf
    ${TAVREL_APP_ICON}
  DEPENDS ${icon_font_dir}/MaterialSymbolsOutlinedFilled.ttf ${icon_font_src}/make_app_icon.py
  COMMENT "Drawing the application icon"
  VERBATIM)

add_custom_target(tavrel_icon_font ALL
  DEPENDS ${icon_font_dir}/MaterialSymbolsOutlined.ttf ${icon_font_dir}/MaterialSymbolsOutlinedFilled.ttf
    ${TAVREL_APP_ICON})
