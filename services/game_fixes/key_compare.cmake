# The key comparisons run for every pair of rows the game's database sorts:
# their guest base and page map are reached RIP-relative (the small code
# model, as runtime/binding/call_indirect.cmake explains) instead of through
# a pointer per variable.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/key_compare_fixes.cpp TARGET_DIRECTORY gv_host
                            PROPERTIES COMPILE_OPTIONS -mcmodel=small)
