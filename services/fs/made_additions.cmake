# The host's reading of a game folder whose additions the launcher's
# builders made (launcher/addons/base_additions/made_game.cmake), handed over
# in GV_MADE_GAME.
set(_made_game ${CMAKE_BINARY_DIR}/tests/made_game)
string(REPLACE "/" "\\" _made_game_wine "Z:${_made_game}")
add_test(NAME services_fs_made_additions
         COMMAND services_fs_tests --gtest_brief=1 --gtest_filter=MadeAdditions.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(services_fs_made_additions PROPERTIES FIXTURES_REQUIRED addons_made_game
                     ENVIRONMENT "GV_MADE_GAME=${_made_game_wine}"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
