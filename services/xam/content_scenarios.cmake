# content_scenario.exe: the profile, sign-in and content imports run in a
# process of its own, started by the tests with their own LOCALAPPDATA so the
# shared folder is a fresh temporary one.
add_executable(content_scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/content_scenario.cpp)
target_link_libraries(content_scenario PRIVATE gv_host gv_game_vosk12 gv_testkit)
