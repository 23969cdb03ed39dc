# DejaVu Sans patched by StarGlyphHook (the Windows test writes it) and read
# back by fonttools on the Linux side, a reader of its own.
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(_out ${CMAKE_BINARY_DIR}/tests/star_font/DejaVuSans-star.ttf)
string(REPLACE "/" "\\" _font_wine "Z:${_font}")
string(REPLACE "/" "\\" _out_wine "Z:${_out}")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/star_font)
add_test(NAME mods_star_glyph_dejavu_patch
         COMMAND mods_star_glyph_tests --gtest_brief=1 --gtest_filter=StarGlyphHookTest.DejaVuSansGetsTheStar
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(mods_star_glyph_dejavu_patch PROPERTIES FIXTURES_SETUP star_font
                     ENVIRONMENT "GV_STAR_FONT=${_font_wine};GV_STAR_FONT_OUT=${_out_wine}")
add_test(NAME mods_star_glyph_dejavu_fonttools
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_star_font.py ${_font} ${_out})
set_tests_properties(mods_star_glyph_dejavu_fonttools PROPERTIES FIXTURES_REQUIRED star_font)
