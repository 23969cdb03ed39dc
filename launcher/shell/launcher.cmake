# launcher.exe: the windowed program. The shell's format and state code is in
# gv_launcher (with its tests); the code that needs SDL and Dear ImGui is in
# ui/ and goes into launcher.exe only.

# Text conversions are shared with the host programs.
target_sources(gv_launcher PRIVATE ${CMAKE_SOURCE_DIR}/runtime/log/text_convert.cpp
               ${CMAKE_SOURCE_DIR}/runtime/log/wine_check.cpp)
# SDL's headers only (event numbers); gv_launcher does not link SDL.
target_include_directories(gv_launcher PUBLIC ${DEPS}/sdl2/include/SDL2 ${DEPS}/sdl2/include)

# Dear ImGui with its SDL2 platform and SDL_Renderer backends, and its item
# hooks (ui/item_hooks.h).
add_library(gv_imgui STATIC
  ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp ${IMGUI_DIR}/backends/imgui_impl_sdl2.cpp
  ${IMGUI_DIR}/backends/imgui_impl_sdlrenderer2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/item_hooks.cpp)
target_include_directories(gv_imgui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ui/imgui_config ${IMGUI_DIR}
                           ${IMGUI_DIR}/backends)
target_link_libraries(gv_imgui PUBLIC dep_sdl2 imm32)
target_compile_options(gv_imgui PRIVATE -w)

# The screens: a static library linked by launcher.exe and by the screen
# tests, which draw them headless (ui/test_support).
file(GLOB _launcher_ui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
list(FILTER _launcher_ui EXCLUDE REGEX "(_test|_bench|/item_hooks)\\.cpp$")
add_library(gv_launcher_ui STATIC ${_launcher_ui})
target_include_directories(gv_launcher_ui PUBLIC $<TARGET_PROPERTY:gv_launcher,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(gv_launcher_ui PUBLIC gv_imgui dep_sdl2 windowscodecs ole32 comdlg32 uuid)
set(GV_LAUNCHER_UI_LIBS gv_launcher_ui gv_launcher gv_imgui dep_sdl2)

add_executable(launcher WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/ui/res/launcher.rc)
target_include_directories(launcher PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui/res)
# SDL's WinMain (SDL2main) calls main; mingw32 first so that it finds it.
target_link_libraries(launcher PRIVATE mingw32 ${DEPS}/sdl2/lib/libSDL2main.a ${GV_LAUNCHER_UI_LIBS})

# The screen tests and the frame benchmark, with SDL2.dll beside them.
file(GLOB _ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*_test.cpp)
file(GLOB _ui_benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*_bench.cpp)
file(GLOB _ui_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/test_support/*.cpp)
gv_test(launcher_shell_ui_tests SOURCES ${_ui_tests} ${_ui_support} LIBS ${GV_LAUNCHER_UI_LIBS})
# The cover tests' pictures, made by ImageMagick into build/tests/covers.
add_test(NAME launcher_cover_fixtures
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/ui/test_support/make_cover_pictures.sh ${CMAKE_BINARY_DIR}/tests/covers)
set_tests_properties(launcher_cover_fixtures PROPERTIES FIXTURES_SETUP cover_pictures)
set_tests_properties(launcher_shell_ui_tests PROPERTIES FIXTURES_REQUIRED cover_pictures)
# The account and cloud-save screens talk to a test relay of their own.
gv_test_relay(launcher_shell_ui_tests launcher_shell_ui)
gv_benchmark(launcher_shell_ui_bench SOURCES ${_ui_benches} ${_ui_support} LIBS ${GV_LAUNCHER_UI_LIBS})
file(COPY ${DEPS}/sdl2/bin/SDL2.dll DESTINATION ${CMAKE_BINARY_DIR}/tests)
file(COPY ${DEPS}/sdl2/bin/SDL2.dll DESTINATION ${CMAKE_BINARY_DIR}/bench)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ui/res/launcher.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui/res/launcher.ico;${CMAKE_CURRENT_SOURCE_DIR}/ui/res/launcher.manifest")

# The window as a user sees it: a screenshot of the Xvfb screen, then the
# window closed with WM_CLOSE.
add_executable(launcher_window_tool ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/window_tool.cpp)
target_link_options(launcher_window_tool PRIVATE -municode)
set_target_properties(launcher_window_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# A stand-in for a game host program: records how it was started, writes a
# log and ends with the exit code a test asks for.
add_executable(launcher_standin_host ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/standin_host.cpp)
target_link_options(launcher_standin_host PRIVATE -municode -static)
set_target_properties(launcher_standin_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

foreach(_mode first-run updated no-video)
  add_test(NAME launcher_window_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/screen_test.sh
                   ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                   $<TARGET_FILE:launcher_window_tool>
                   ${CMAKE_BINARY_DIR}/tests/launcher_window_${_mode}.png ${_mode})
  set_tests_properties(launcher_window_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       RESOURCE_LOCK xvfb_screen TIMEOUT 240)
endforeach()

# The header row's popups clicked through with a fresh data folder.
add_test(NAME launcher_window_popups
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/popups_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> ${CMAKE_BINARY_DIR}/tests/launcher_window_popups)
set_tests_properties(launcher_window_popups PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 300)

# A cover chosen in Settings, shown on the card, kept for the next start
# and left alone by a picture that can't be read.
add_test(NAME launcher_settings_cover
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/settings_cover_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                 $<TARGET_FILE:launcher_window_tool> ${CMAKE_BINARY_DIR}/tests/launcher_settings_cover)
set_tests_properties(launcher_settings_cover PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 300)

# A problem report written with the pad alone and with the keyboard. The
# pad's presses are short (see report_test.sh): its test runs alone.
foreach(_mode pad keys)
  add_test(NAME launcher_report_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/report_test.sh
                   ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                   $<TARGET_FILE:launcher_window_tool> ${CMAKE_BINARY_DIR}/tests/launcher_report_${_mode}.png ${_mode})
  set_tests_properties(launcher_report_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       RESOURCE_LOCK xvfb_screen TIMEOUT 400)
endforeach()
set_tests_properties(launcher_report_pad PROPERTIES RUN_SERIAL TRUE)

# Playing game A from the launcher with the stand-in host, ending cleanly and
# with a crash; and the faked end of the LAUNCHER_FAKE_EXIT hook.
foreach(_mode clean crash crash-sent fake-exit)
  add_test(NAME launcher_game_run_${_mode}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/game_run_test.sh
                   ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher>
                   $<TARGET_FILE:launcher_window_tool> $<TARGET_FILE:launcher_standin_host>
                   ${CMAKE_BINARY_DIR}/tests/launcher_game_run_${_mode}.png ${_mode})
  set_tests_properties(launcher_game_run_${_mode} PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                       RESOURCE_LOCK xvfb_screen TIMEOUT 240)
endforeach()

# Signing up through the account screen with typed text, then "Cloud saves"
# answered with a click, against a test relay.
add_test(NAME launcher_account_signup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/account_signup_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher> $<TARGET_FILE:launcher_window_tool>
                 ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh ${CMAKE_BINARY_DIR}/tests/launcher_account_signup)
# The cloud pass waits while any vosk12.exe or dravik12.exe runs in the Wine
# prefix, as other tests' hosts do: these tests run alone.
set_tests_properties(launcher_account_signup PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 300 RUN_SERIAL TRUE)

# Two launchers with their own data folders and one account settle a save
# changed on both.
add_test(NAME launcher_cloud_conflict
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/screen_test/cloud_conflict_test.sh
                 ${CMAKE_SOURCE_DIR}/tools/winrun $<TARGET_FILE:launcher> $<TARGET_FILE:launcher_window_tool>
                 ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh ${CMAKE_BINARY_DIR}/tests/launcher_cloud_conflict.png)
set_tests_properties(launcher_cloud_conflict PROPERTIES ENVIRONMENT "GV_BUILD=${CMAKE_BINARY_DIR}"
                     RESOURCE_LOCK xvfb_screen TIMEOUT 480 RUN_SERIAL TRUE)
