# The Addons through the real launcher: synthetic discs of the three Addons
# games (the PlayStation 2 one made by xorriso) and game A's installed
# archives become the Addons files.
add_executable(addons_disc_tool ${CMAKE_CURRENT_SOURCE_DIR}/addons_e2e/addons_disc_tool.cpp)
target_link_libraries(addons_disc_tool PRIVATE gv_launcher gv_testkit)
target_link_options(addons_disc_tool PRIVATE -municode)
set_target_properties(addons_disc_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME launcher_addons_end_to_end
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/addons_e2e/addons_e2e_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> $<TARGET_FILE:addons_disc_tool>)
set_tests_properties(launcher_addons_end_to_end PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 400)
