# The import through the real launcher: a disc image of game A in "ISOs GO
# HERE" becomes game A's game folder.
add_executable(game_import_disc_tool ${CMAKE_CURRENT_SOURCE_DIR}/game_import_e2e/disc_tool.cpp)
target_link_libraries(game_import_disc_tool PRIVATE gv_testkit)
target_link_options(game_import_disc_tool PRIVATE -municode)
set_target_properties(game_import_disc_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME launcher_game_import
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/game_import_e2e/import_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> $<TARGET_FILE:game_import_disc_tool>)
set_tests_properties(launcher_game_import PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 240)

# The whole way: a disc image in "ISOs GO HERE" is imported, built with the
# stand-in kit and started.
add_test(NAME launcher_import_build_play
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/game_import_e2e/import_build_play_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> $<TARGET_FILE:game_import_disc_tool>
                 $<TARGET_FILE:launcher_standin_host>
                 ${CMAKE_BINARY_DIR}/standin_kit/kit.pak 5a17c0de0000000a)
set_tests_properties(launcher_import_build_play PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 400)
