# make_demo_game.exe: writes the demo game folder (stand-in library and a
# synthetic default.xex) that ./run.sh runs.
add_executable(make_demo_game ${CMAKE_SOURCE_DIR}/tests/demo_game/make_demo_game.cpp)
target_link_libraries(make_demo_game PRIVATE gv_testkit gv_game_vosk12 gv_host)
add_dependencies(make_demo_game standin_game_vosk12 standin_shaders_vosk12 standin_game_dravik12
                 standin_shaders_dravik12)
