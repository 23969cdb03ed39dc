# The built-in relay host. Release builds set it to the relay service's host
# name; the default is a name that never resolves, so a build without it
# reaches no service by accident.
set(GV_RELAY_HOST "relay.galvoran.invalid" CACHE STRING "Host name of the relay service (HTTPS)")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/relay_request.cpp TARGET_DIRECTORY gv_launcher PROPERTIES
                            COMPILE_DEFINITIONS "GV_RELAY_HOST=\"${GV_RELAY_HOST}\"")

gv_test_relay(launcher_online_relay_tests launcher_online_relay)

# HTTPS: a test CA in the Wine prefix's Root store (cert_tool), a TLS test
# relay on 127.0.0.N:443, the RelayTls tests with and without the CA.
add_executable(launcher_online_cert_tool ${CMAKE_CURRENT_SOURCE_DIR}/tls_test/cert_tool.cpp)
target_link_libraries(launcher_online_cert_tool PRIVATE crypt32)
target_link_options(launcher_online_cert_tool PRIVATE -municode -static)
set_target_properties(launcher_online_cert_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME launcher_online_relay_tls
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tls_test/tls_test.sh ${CMAKE_SOURCE_DIR}/tools/winrun
                 $<TARGET_FILE:launcher_online_relay_tests> $<TARGET_FILE:launcher_online_cert_tool>
                 ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh)
set_tests_properties(launcher_online_relay_tls PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     SKIP_RETURN_CODE 77 TIMEOUT 240)
