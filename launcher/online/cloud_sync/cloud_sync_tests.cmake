gv_test_relay(launcher_online_cloud_sync_tests launcher_online_cloud_sync)
# The game check runs the stand-in host as vosk12.exe.
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL add_dependencies launcher_online_cloud_sync_tests launcher_standin_host)")
# The worker thread, once started, lives as long as its process and answers
# every request: its test runs in a process of its own, and the other tests
# without it.
cmake_language(EVAL CODE "cmake_language(DEFER CALL set_tests_properties [[launcher_online_cloud_sync_tests]]
               PROPERTIES ENVIRONMENT [[GTEST_FILTER=-CloudWorkerCycles.*]])")
add_test(NAME launcher_online_cloud_worker
         COMMAND launcher_online_cloud_sync_tests --gtest_brief=1 --gtest_filter=CloudWorkerCycles.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gv_test_relay(launcher_online_cloud_worker launcher_online_cloud_worker)
# The benchmark starts a test relay of its own from this script.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/cloud_sync_bench.cpp PROPERTIES
                            COMPILE_DEFINITIONS "GV_RELAY_SERVER=\"${CMAKE_SOURCE_DIR}/tests/support/relay_server.py\"")
