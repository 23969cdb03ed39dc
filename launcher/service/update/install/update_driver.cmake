# The update code as the launcher runs it, for the tests that kill it midway.
add_executable(update_driver ${CMAKE_CURRENT_SOURCE_DIR}/update_test/update_driver.cpp)
target_link_options(update_driver PRIVATE -municode)
target_link_libraries(update_driver PRIVATE gv_launcher)
set_target_properties(update_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The test program is made after this file is read.
cmake_language(DEFER CALL add_dependencies launcher_service_update_install_tests update_driver)
