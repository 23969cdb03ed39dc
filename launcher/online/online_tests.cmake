# The account tests talk to a test relay of their own.
gv_test_relay(launcher_online_tests launcher_online)

# The launcher signs up at its first start and restores the session at the
# next (Wine and Xvfb; one launcher window at a time).
add_test(NAME launcher_account_start
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/launcher_test/account_start_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher> $<TARGET_FILE:launcher_window_tool>
                 ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh)
set_tests_properties(launcher_account_start PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 300)
