# The block chain's SHA-1 against Python's hashlib, every length from 0 to
# 300 bytes and one large input.
add_executable(sha1_digests ${CMAKE_CURRENT_SOURCE_DIR}/sha1_check/sha1_digests.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/xex_sha1.cpp)
set_target_properties(sha1_digests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME runtime_image_sha1_hashlib
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/sha1_check/check_sha1.py
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:sha1_digests>)
set_tests_properties(runtime_image_sha1_hashlib PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}")
