# The crash scenario program: ends in the way its argument names, with the
# crash handlers installed (run by the crash report tests).
add_executable(crash_scenario ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/crash_scenario.cpp)
target_link_libraries(crash_scenario PRIVATE gv_game_vosk12 gv_host)
# The pure-virtual scenario needs its virtual call kept as written.
target_compile_options(crash_scenario PRIVATE -fno-devirtualize -O0)
# The stack-overflow scenario recurses without end on purpose.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/scenarios/crash_scenario.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-infinite-recursion)
