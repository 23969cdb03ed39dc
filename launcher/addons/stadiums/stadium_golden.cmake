# The golden stadiums.txt of the table tests, beside the test programs.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/test_data/stadiums_golden.txt
               ${CMAKE_BINARY_DIR}/tests/stadiums_golden.txt COPYONLY)
