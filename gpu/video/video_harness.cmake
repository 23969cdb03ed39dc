# The video harness and its screenshot test: one window on the shared Xvfb
# screen, under the screen's lock.
add_executable(gpu_video_harness ${CMAKE_CURRENT_SOURCE_DIR}/harness/video_harness.cpp)
target_link_libraries(gpu_video_harness PRIVATE gv_game_vosk12 gv_host gv_testkit)
set_target_properties(gpu_video_harness PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
foreach(_mode picture resize prompt blank stall close)
  add_test(NAME gpu_video_harness_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/harness/picture_test.sh ${CMAKE_SOURCE_DIR}/tools/winrun
                   $<TARGET_FILE:gpu_video_harness> ${CMAKE_BINARY_DIR}/tests/gpu_video_harness_${_mode}.log
                   ${_mode})
  set_tests_properties(gpu_video_harness_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       RESOURCE_LOCK xvfb_screen TIMEOUT 240)
endforeach()

# The edram_resolve scenario's window shows what its saved frame shows.
add_test(NAME gpu_video_resolve_screenshot
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/harness/resolve_screenshot_test.sh ${CMAKE_SOURCE_DIR}/tools/winrun
                 ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/tests/gpu_video_resolve_screenshot)
set_tests_properties(gpu_video_resolve_screenshot PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 240)
