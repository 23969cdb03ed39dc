# The built-in relay host. Release builds set it to the relay service's host
# name; the default is a name that never resolves, so a build without it
# reaches no service by accident.
set(GV_RELAY_HOST "relay.galvoran.invalid" CACHE STRING "Host name of the relay service (HTTPS)")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/relay_request.cpp TARGET_DIRECTORY gv_launcher PROPERTIES
                            COMPILE_DEFINITIONS "GV_RELAY_HOST=\"${GV_RELAY_HOST}\"")

gv_test_relay(launcher_online_relay_tests launcher_online_relay)
