# The PC description once more with the Linux side's own figures to compare.
add_test(NAME launcher_service_pc_description
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/pc_description_test.sh ${CMAKE_SOURCE_DIR}/tools/winrun
                 $<TARGET_FILE:launcher_service_tests>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
