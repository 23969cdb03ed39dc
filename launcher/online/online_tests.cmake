# The account tests talk to a test relay of their own.
gv_test_relay(launcher_online_tests launcher_online)
