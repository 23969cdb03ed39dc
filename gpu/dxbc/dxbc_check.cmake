# The held-out check of the writer: write_dxbc_shaders (a Windows program)
# writes every built-in and stand-in shader, and containers of every
# last-block shape of the checksum, into a folder; Debian's vkd3d-compiler
# then parses each natively (tokens and checksum) and must refuse a copy with
# a flipped byte.
add_executable(write_dxbc_shaders ${CMAKE_CURRENT_SOURCE_DIR}/check/write_shaders.cpp)
target_link_libraries(write_dxbc_shaders PRIVATE gv_testkit gv_game_vosk12 gv_host)
set_target_properties(write_dxbc_shaders PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set(_out ${CMAKE_BINARY_DIR}/tests/dxbc_check)
string(REPLACE "/" "\\" _out_wine "Z:${_out}")
add_test(NAME gpu_dxbc_write_shaders COMMAND write_dxbc_shaders ${_out_wine}
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME gpu_dxbc_vkd3d_check COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check/vkd3d_check.sh ${_out})
set_tests_properties(gpu_dxbc_write_shaders PROPERTIES FIXTURES_SETUP dxbc_shaders)
set_tests_properties(gpu_dxbc_vkd3d_check PROPERTIES FIXTURES_REQUIRED dxbc_shaders)
