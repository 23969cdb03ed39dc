# The PlayStation 2 listing against images and listings of xorriso and
# genisoimage, made on the Linux side (a Windows program can't run them and
# see their results) into a folder handed over in GV_PS2_PEER.
set(_peer ${CMAKE_BINARY_DIR}/tests/ps2_peer_images)
string(REPLACE "/" "\\" _peer_wine "Z:${_peer}")
add_test(NAME launcher_addons_ps2_peer_images_make
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/peer_images.sh ${_peer})
add_test(NAME launcher_addons_ps2_peer_images
         COMMAND launcher_addons_discs_tests --gtest_brief=1 --gtest_filter=PeerImages.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(launcher_addons_ps2_peer_images_make PROPERTIES FIXTURES_SETUP addons_ps2_peer)
set_tests_properties(launcher_addons_ps2_peer_images PROPERTIES FIXTURES_REQUIRED addons_ps2_peer
                     ENVIRONMENT "GV_PS2_PEER=${_peer_wine}"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
