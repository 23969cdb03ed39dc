# The output's tests once more with an ALSA configuration that has no device
# (GV_ALSA_CONFIG_PATH, read by tools/wine-env.sh): ALSA reads the Unix
# environment of the wine command, so this needs a CTest entry of its own.
# The configuration is shared with the end-to-end tests (tests/audio_without_device.cmake).
set(GV_ALSA_NO_DEVICE ${CMAKE_BINARY_DIR}/alsa_no_device.conf CACHE INTERNAL "")
file(WRITE ${GV_ALSA_NO_DEVICE} "# no output device\n")
add_test(NAME audio_output_without_device
         COMMAND audio_output_tests --gtest_brief=1 --gtest_filter=AudioOutputWithoutDevice.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(audio_output_without_device PROPERTIES
                     ENVIRONMENT GV_ALSA_CONFIG_PATH=${GV_ALSA_NO_DEVICE})
