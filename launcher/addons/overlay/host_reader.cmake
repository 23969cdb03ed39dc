# The overlay tests check every overlay against the host's own reading of
# ".add" files: its byte-level half, compiled here on its own.
add_library(gv_host_addition_format STATIC
            ${CMAKE_SOURCE_DIR}/services/fs/archive_additions_format.cpp)
set(GV_TEST_LIBS gv_launcher gv_host_addition_format)
