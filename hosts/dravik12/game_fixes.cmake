# The key comparison's hook (game_fixes.cpp) runs for every pair of rows the
# game's database sorts: the page map and the last key layout are reached
# RIP-relative (the small code model, as runtime/binding/call_indirect.cmake
# explains) instead of through a pointer per variable.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/game_fixes.cpp TARGET_DIRECTORY gv_game_dravik12
                            PROPERTIES COMPILE_OPTIONS -mcmodel=small)
