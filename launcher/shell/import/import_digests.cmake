# The SHA-256 of default.xex on the one disc version of each game that the
# launcher imports (the original release, without a title update), 64
# lower-case hexadecimal characters. Release builds set the real values; the
# defaults are the digests of the synthetic default.xex that the tests'
# disc images carry (tests/support/title_xex.cpp, 256 bytes, that title id).
set(GV_VOSK12_XEX_SHA256 "5fef332e9363e86e621c6ffcce66b20d7ad56f00b50bf2ec1e668e46649e3082"
    CACHE STRING "SHA-256 of game A's default.xex (lower-case hex)")
set(GV_DRAVIK12_XEX_SHA256 "552540eb88081ddd532fd84d9fb3336af69012b31bb138e69a9265c70d69ccc0"
    CACHE STRING "SHA-256 of game B's default.xex (lower-case hex)")
foreach(_digest GV_VOSK12_XEX_SHA256 GV_DRAVIK12_XEX_SHA256)
  string(TOLOWER "${${_digest}}" _lower)
  if(NOT _lower MATCHES "^[0-9a-f]+$" OR NOT "${${_digest}}" STREQUAL "${_lower}")
    message(FATAL_ERROR "${_digest} must be 64 lower-case hexadecimal characters")
  endif()
  string(LENGTH "${_lower}" _length)
  if(NOT _length EQUAL 64)
    message(FATAL_ERROR "${_digest} must be 64 lower-case hexadecimal characters")
  endif()
endforeach()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/game_import_table.cpp
  TARGET_DIRECTORY gv_launcher PROPERTIES
  COMPILE_DEFINITIONS
  "GV_VOSK12_XEX_SHA256=\"${GV_VOSK12_XEX_SHA256}\";GV_DRAVIK12_XEX_SHA256=\"${GV_DRAVIK12_XEX_SHA256}\"")
# The file-open dialog of the import.
target_link_libraries(gv_launcher PUBLIC comdlg32)
