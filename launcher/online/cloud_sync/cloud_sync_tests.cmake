gv_test_relay(launcher_online_cloud_sync_tests launcher_online_cloud_sync)
# The game check runs the stand-in host as vosk12.exe.
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL add_dependencies launcher_online_cloud_sync_tests launcher_standin_host)")
