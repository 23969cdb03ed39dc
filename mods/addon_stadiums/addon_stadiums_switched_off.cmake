# The stadium list once more in a process of its own with VOSK_NOADDONS set
# (the switch and the list are read once per process).
add_test(NAME mods_addon_stadiums_switched_off
         COMMAND mods_addon_stadiums_tests --gtest_brief=1 --gtest_filter=AddonStadiumsFile.SwitchedOff*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(mods_addon_stadiums_switched_off PROPERTIES ENVIRONMENT VOSK_NOADDONS=1)
