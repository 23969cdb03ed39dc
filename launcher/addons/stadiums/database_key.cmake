# The keys of two entries of the game data, 16 lower-case hexadecimal digits
# each: the key bytes in stored order. Release builds set the real values;
# the defaults are the keys of the tests' synthetic archives.
# - GV_ADDONS_DATABASE_KEY: the game database in the VOSK 13 disc's
#   qkl_boot.AST (tests/support/tdb_file_writer.h, kTestDatabaseKey).
# - GV_ADDONS_STADIUM_LIBRARY_KEY: the stadium library in qkl_fe2ig.AST, the
#   installed game's and the VOSK 13 disc's (tests/support/stadium_archives.h,
#   kTestStadiumLibraryKey).
set(GV_ADDONS_DATABASE_KEY "5db0a7e3c1f29684"
    CACHE STRING "Key of the VOSK 13 game database entry (16 lower-case hex digits)")
set(GV_ADDONS_STADIUM_LIBRARY_KEY "e4027b9d16c35a8f"
    CACHE STRING "Key of the stadium library entry in qkl_fe2ig.AST (16 lower-case hex digits)")
foreach(_setting_file GV_ADDONS_DATABASE_KEY:database_key.cpp GV_ADDONS_STADIUM_LIBRARY_KEY:stadium_library_key.cpp)
  string(REPLACE ":" ";" _pair "${_setting_file}")
  list(GET _pair 0 _setting)
  list(GET _pair 1 _file)
  string(TOLOWER "${${_setting}}" _lower)
  string(LENGTH "${${_setting}}" _length)
  if(NOT _lower MATCHES "^[0-9a-f]+$" OR NOT "${${_setting}}" STREQUAL "${_lower}" OR NOT _length EQUAL 16)
    message(FATAL_ERROR "${_setting} must be 16 lower-case hexadecimal characters")
  endif()
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${_file}
    TARGET_DIRECTORY gv_launcher PROPERTIES
    COMPILE_DEFINITIONS "${_setting}=\"${${_setting}}\"")
endforeach()
