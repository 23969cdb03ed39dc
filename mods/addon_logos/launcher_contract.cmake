# logos09.bin and logos07.bin written by the launcher's own writers and read
# by the game host's readers, in one test program with the few launcher
# sources they need.
gv_test(mods_addon_logos_launcher_contract_tests
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/launcher_contract/logos09_contract.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/launcher_contract/logos07_contract.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/ps2_logos/terf_logos.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/ps2_logos/pixel_stream.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/ps2_logos/type5_decoder.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/ps2_logos/huffman_table.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/disc_use/pro_logos.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/archive/byte_routines.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/archive/addons_error.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/archive/archive.cpp
                ${CMAKE_SOURCE_DIR}/launcher/addons/archive/archive_source.cpp
        LIBS gv_host gv_game_vosk12)
