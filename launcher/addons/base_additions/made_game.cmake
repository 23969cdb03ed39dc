# The host's own file code reads what these builders write: a fixture step
# makes a game folder with its addons folder (made_game_tool under Wine), and the
# host's file tests open it (services/fs/made_additions.cmake).
add_executable(addons_made_game_tool ${CMAKE_CURRENT_SOURCE_DIR}/made_game/made_game_tool.cpp)
target_link_libraries(addons_made_game_tool PRIVATE gv_launcher gv_testkit)
set_target_properties(addons_made_game_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set(GV_MADE_GAME ${CMAKE_BINARY_DIR}/tests/made_game)
string(REPLACE "/" "\\" GV_MADE_GAME_WINE "Z:${GV_MADE_GAME}")
add_test(NAME launcher_addons_made_game
         COMMAND addons_made_game_tool ${GV_MADE_GAME_WINE})
set_tests_properties(launcher_addons_made_game PROPERTIES FIXTURES_SETUP addons_made_game)
