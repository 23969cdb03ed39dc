# The key of the game database's entry in the VOSK 13 disc's qkl_boot.AST,
# 16 lower-case hexadecimal digits: the key bytes in stored order. Release
# builds set the real value; the default is the key of the synthetic disc
# the tests make (tests/support/tdb_file_writer.h, kTestDatabaseKey).
set(GV_ADDONS_DATABASE_KEY "5db0a7e3c1f29684"
    CACHE STRING "Key of the VOSK 13 game database entry (16 lower-case hex digits)")
string(TOLOWER "${GV_ADDONS_DATABASE_KEY}" _lower)
string(LENGTH "${GV_ADDONS_DATABASE_KEY}" _length)
if(NOT _lower MATCHES "^[0-9a-f]+$" OR NOT "${GV_ADDONS_DATABASE_KEY}" STREQUAL "${_lower}"
   OR NOT _length EQUAL 16)
  message(FATAL_ERROR "GV_ADDONS_DATABASE_KEY must be 16 lower-case hexadecimal characters")
endif()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/database_key.cpp
  TARGET_DIRECTORY gv_launcher PROPERTIES
  COMPILE_DEFINITIONS "GV_ADDONS_DATABASE_KEY=\"${GV_ADDONS_DATABASE_KEY}\"")
