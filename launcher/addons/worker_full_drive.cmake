# The worker on a full drive: a 1 MiB tmpfs of its own for the run (the
# overlay tests' full_drive.sh; without the mount the test skips).
set(_worker_drive ${CMAKE_BINARY_DIR}/tests/addons_worker_full_drive)
string(REPLACE "/" "\\" _worker_drive_wine "Z:${_worker_drive}")
set(_full_drive_sh ${CMAKE_CURRENT_SOURCE_DIR}/overlay/full_drive.sh)
add_test(NAME launcher_addons_worker_full_drive_mount COMMAND bash ${_full_drive_sh} mount ${_worker_drive})
add_test(NAME launcher_addons_worker_full_drive_unmount COMMAND bash ${_full_drive_sh} unmount ${_worker_drive})
add_test(NAME launcher_addons_worker_full_drive
         COMMAND launcher_addons_tests --gtest_brief=1 --gtest_filter=Worker.FullDrive*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(launcher_addons_worker_full_drive_mount PROPERTIES FIXTURES_SETUP addons_worker_full_drive)
set_tests_properties(launcher_addons_worker_full_drive_unmount PROPERTIES FIXTURES_CLEANUP addons_worker_full_drive)
set_tests_properties(launcher_addons_worker_full_drive PROPERTIES FIXTURES_REQUIRED addons_worker_full_drive
                     ENVIRONMENT "GV_FULL_DRIVE=${_worker_drive_wine}"
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
