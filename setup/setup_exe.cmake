# The program and its resources: the icon, the version block, the manifest
# and the thirteen carried files (RT_RCDATA 101..113). The .rc is written at
# configure time with the files' build paths, and setup.exe is linked again
# whenever one of them changes.
file(STRINGS ${CMAKE_SOURCE_DIR}/launcher/shell/library/launcher_version.h _version_line
     REGEX "kLauncherVersion\\[\\] = \"[0-9.]+\"")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" GV_VERSION "${_version_line}")
string(REPLACE "." "," GV_VERSION_COMMAS "${GV_VERSION},0")

set(_payload ${CMAKE_BINARY_DIR}/setup_payload)
file(MAKE_DIRECTORY ${_payload})
file(WRITE ${_payload}/version.txt.tmp "${GV_VERSION}\r\n")
configure_file(${_payload}/version.txt.tmp ${_payload}/version.txt COPYONLY)

# TaskDialogIndirect by ordinal 345 of the common controls.
set(_comctl ${CMAKE_CURRENT_BINARY_DIR}/libcomctl32_ordinals.a)
add_custom_command(OUTPUT ${_comctl}
  COMMAND x86_64-w64-mingw32-dlltool -d ${CMAKE_CURRENT_SOURCE_DIR}/comctl32_ordinals.def -l ${_comctl}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/comctl32_ordinals.def)
add_custom_target(setup_comctl32_ordinals DEPENDS ${_comctl})
add_dependencies(gv_setup setup_comctl32_ordinals)
target_link_libraries(gv_setup PUBLIC ${_comctl})

# Two plain cover pictures of our own, and the libraries' notices.
add_custom_command(OUTPUT ${_payload}/cover-vosk12.jpg ${_payload}/cover-dravik12.jpg
  COMMAND convert -size 704x939 "gradient:#1b4332-#95d5b2" -quality 90 ${_payload}/cover-vosk12.jpg
  COMMAND convert -size 704x939 "gradient:#3d0c11-#e5989b" -quality 90 ${_payload}/cover-dravik12.jpg
  COMMENT "Making the default cover pictures")
add_custom_command(OUTPUT ${_payload}/NOTICES.txt
  COMMAND ${CMAKE_COMMAND} -DSRC=${GALVORAN_DEPS}/src -DOUT=${_payload}/NOTICES.txt
          -P ${CMAKE_CURRENT_SOURCE_DIR}/res/gather_notices.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/gather_notices.cmake
  COMMENT "Gathering the libraries' notices")
add_custom_target(setup_payload_files DEPENDS ${_payload}/cover-vosk12.jpg
                  ${_payload}/cover-dravik12.jpg ${_payload}/NOTICES.txt)

set(_carried
  ${CMAKE_BINARY_DIR}/bin/launcher.exe ${CMAKE_BINARY_DIR}/bin/SDL2.dll
  ${CMAKE_SOURCE_DIR}/LICENSE.txt ${_payload}/NOTICES.txt ${_payload}/version.txt
  ${CMAKE_BINARY_DIR}/bin/vosk12.exe ${CMAKE_BINARY_DIR}/bin/dravik12.exe
  ${CMAKE_BINARY_DIR}/bin/avcodec-62.dll ${CMAKE_BINARY_DIR}/bin/avutil-60.dll
  ${CMAKE_BINARY_DIR}/bin/swresample-6.dll ${CMAKE_BINARY_DIR}/standin_kit/kit.pak
  ${_payload}/cover-vosk12.jpg ${_payload}/cover-dravik12.jpg)
set(_rc_files "")
set(_id 101)
foreach(_f ${_carried})
  string(APPEND _rc_files "${_id} RCDATA \"${_f}\"\n")
  math(EXPR _id "${_id} + 1")
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/res/setup.rc.in ${CMAKE_CURRENT_BINARY_DIR}/setup.rc @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/res/setup.manifest.in ${CMAKE_CURRENT_BINARY_DIR}/setup.manifest @ONLY)

add_executable(setup WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_BINARY_DIR}/setup.rc)
target_link_options(setup PRIVATE -municode)
target_link_libraries(setup PRIVATE gv_setup)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/setup.rc PROPERTIES
  OBJECT_DEPENDS "${_carried};${CMAKE_SOURCE_DIR}/launcher/shell/ui/res/launcher.ico;${CMAKE_CURRENT_BINARY_DIR}/setup.manifest")
add_dependencies(setup launcher vosk12 dravik12 standin_kit setup_payload_files)

add_executable(setup_test_tool ${CMAKE_CURRENT_SOURCE_DIR}/test_tools/setup_test_tool.cpp)
target_link_options(setup_test_tool PRIVATE -municode)
target_link_libraries(setup_test_tool PRIVATE ole32 uuid shell32)
set_target_properties(setup_test_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# setup.exe end to end, each mode in a Wine prefix of its own. All of them
# hold the screen: the dialogs are windows on the shared display, and Wine
# shows its "updating the configuration" window while it makes a new prefix.
add_test(NAME setup_install_silent COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_e2e.sh silent ${CMAKE_BINARY_DIR})
set_tests_properties(setup_install_silent PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb_screen)
add_test(NAME setup_install_dialogs COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_e2e.sh dialogs ${CMAKE_BINARY_DIR})
set_tests_properties(setup_install_dialogs PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb_screen)
add_test(NAME setup_uninstall_silent COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_e2e.sh uninstall ${CMAKE_BINARY_DIR})
set_tests_properties(setup_uninstall_silent PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb_screen)
add_test(NAME setup_uninstall_dialogs COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/setup_e2e.sh uninstall-dialogs ${CMAKE_BINARY_DIR})
set_tests_properties(setup_uninstall_dialogs PROPERTIES TIMEOUT 300 RESOURCE_LOCK xvfb_screen)
