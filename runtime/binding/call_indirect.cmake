# The indirect call is the hottest path of the host: its data is reached
# RIP-relative (the small code model; the programs are linked statically, so
# every symbol lies within 2 GiB) instead of through a pointer per variable.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/call_indirect.cpp TARGET_DIRECTORY gv_host
                            PROPERTIES COMPILE_OPTIONS -mcmodel=small)
