# DXT decoding against ImageMagick: DDS files and ImageMagick's decoding of
# them are made on the Linux side (a Windows program can't run it) into a
# folder handed over in GV_DXT_PEER.
set(_peer ${CMAKE_BINARY_DIR}/tests/dxt_peer)
string(REPLACE "/" "\\" _peer_wine "Z:${_peer}")
add_test(NAME mods_xpr_dxt_peer_make COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/dxt_peer.sh ${_peer})
add_test(NAME mods_xpr_dxt_peer
         COMMAND mods_xpr_tests --gtest_brief=1 --gtest_filter=DxtPeer.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(mods_xpr_dxt_peer_make PROPERTIES FIXTURES_SETUP xpr_dxt_peer)
set_tests_properties(mods_xpr_dxt_peer PROPERTIES FIXTURES_REQUIRED xpr_dxt_peer
                     ENVIRONMENT "GV_DXT_PEER=${_peer_wine}"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
