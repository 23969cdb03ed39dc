# The writers on a full drive: a 1 MiB tmpfs mounted for the run (this needs
# root; without the mount the test finds no marker file and skips), its Wine
# path handed over in GV_FULL_DRIVE, unmounted afterwards.
set(_full_drive ${CMAKE_BINARY_DIR}/tests/full_drive)
string(REPLACE "/" "\\" _full_drive_wine "Z:${_full_drive}")
add_test(NAME launcher_addons_full_drive_mount
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/full_drive.sh mount ${_full_drive})
add_test(NAME launcher_addons_full_drive_unmount
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/full_drive.sh unmount ${_full_drive})
add_test(NAME launcher_addons_full_drive
         COMMAND launcher_addons_overlay_tests --gtest_brief=1 --gtest_filter=FullDrive.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(launcher_addons_full_drive_mount PROPERTIES FIXTURES_SETUP addons_full_drive)
set_tests_properties(launcher_addons_full_drive_unmount PROPERTIES FIXTURES_CLEANUP addons_full_drive)
set_tests_properties(launcher_addons_full_drive PROPERTIES FIXTURES_REQUIRED addons_full_drive
                     ENVIRONMENT "GV_FULL_DRIVE=${_full_drive_wine}"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
