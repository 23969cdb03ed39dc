# xam_scenario.exe: a small host-side program the tests start with their own
# environment, for behaviour that ends the process or reads environment
# variables once (quitting to the launcher, the remote-control reader).
add_executable(xam_scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/xam_scenario.cpp)
target_link_libraries(xam_scenario PRIVATE gv_host gv_game_vosk12)
