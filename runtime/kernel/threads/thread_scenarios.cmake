# The thread scenario program: guest calls of missing functions, with the
# crash handlers installed (run by the kernel tests).
add_executable(thread_scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/thread_scenario.cpp)
target_link_libraries(thread_scenario PRIVATE gv_game_vosk12 gv_host)
