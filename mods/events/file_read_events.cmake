# The file-read events run twice per guest file read: the ring and the watch
# are reached RIP-relative (the small code model; the programs are linked
# statically, so every symbol lies within 2 GiB) instead of through a pointer
# per variable.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/file_read_events.cpp TARGET_DIRECTORY gv_game_vosk12
                            PROPERTIES COMPILE_OPTIONS -mcmodel=small)
