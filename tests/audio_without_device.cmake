# The device-less run of the sound tests: an ALSA configuration without any
# device, handed to Wine through GV_ALSA_CONFIG_PATH (tools/wine-env.sh),
# because ALSA reads the Unix environment of the wine command. The
# configuration file comes from audio/output/audio_without_device.cmake.
add_test(NAME end_to_end_audio_without_device
         COMMAND end_to_end_tests --gtest_brief=1 --gtest_filter=RenderDriverWithoutDevice.*
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_tests_properties(end_to_end_audio_without_device PROPERTIES
                     ENVIRONMENT GV_ALSA_CONFIG_PATH=${GV_ALSA_NO_DEVICE})
