# The reviews and Addons screens opened by LAUNCHER_OPEN, looked at in
# screenshots (Wine and Xvfb; one launcher window at a time).
foreach(_mode review list filled addons)
  add_test(NAME launcher_screen_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/reviews_addons_test.sh
                   ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher> $<TARGET_FILE:launcher_window_tool>
                   ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh
                   ${CMAKE_BINARY_DIR}/tests/launcher_screen_${_mode}.png ${_mode})
  set_tests_properties(launcher_screen_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       RESOURCE_LOCK xvfb_screen TIMEOUT 240)
endforeach()
