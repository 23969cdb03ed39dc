# The launcher builds game A with the stand-in kit (build/standin_kit/kit.pak,
# made by tests/standin_kit) and starts it with the stand-in host.
add_test(NAME launcher_build_and_play
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/build_run_launcher_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> $<TARGET_FILE:launcher_standin_host>
                 ${CMAKE_BINARY_DIR}/standin_kit/kit.pak 5a17c0de0000000a)
set_tests_properties(launcher_build_and_play PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 300)
