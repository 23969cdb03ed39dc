# The stadium setting once more in a process of its own with VOSK_NOADDONS set
# (the addon stadiums are read once per process).
add_test(NAME mods_school_page_without_addons
         COMMAND mods_school_page_tests --gtest_brief=1 --gtest_filter=SchoolPageOpening.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(mods_school_page_without_addons PROPERTIES ENVIRONMENT VOSK_NOADDONS=1
                     PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test"
                     FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|exit code [0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
