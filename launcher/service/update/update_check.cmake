# The update check against a loopback HTTPS release host (started by the
# script from the Linux side) and against a local release folder.
add_executable(root_ca_tool ${CMAKE_CURRENT_SOURCE_DIR}/update_test/root_ca_tool.cpp)
target_link_options(root_ca_tool PRIVATE -municode)
target_link_libraries(root_ca_tool PRIVATE crypt32)
set_target_properties(root_ca_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

foreach(_mode main silent)
  add_test(NAME launcher_update_check_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/update_test/update_check_test.sh ${_mode}
                   ${CMAKE_SOURCE_DIR} $<TARGET_FILE:launcher_service_update_tests> $<TARGET_FILE:root_ca_tool>
                   "${GV_RELEASE_SIGNING_KEY}")
  set_tests_properties(launcher_update_check_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       TIMEOUT 400)
endforeach()

