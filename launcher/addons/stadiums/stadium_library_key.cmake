# The key of the stadium library's entry in qkl_fe2ig.AST (the installed
# game's and the VOSK 13 disc's), 16 lower-case hexadecimal digits: the key
# bytes in stored order. Release builds set the real value; the default is
# the key of the tests' synthetic archives (tests/support/stadium_archives.h,
# kTestStadiumLibraryKey).
set(GV_ADDONS_STADIUM_LIBRARY_KEY "e4027b9d16c35a8f"
    CACHE STRING "Key of the stadium library entry in qkl_fe2ig.AST (16 lower-case hex digits)")
string(TOLOWER "${GV_ADDONS_STADIUM_LIBRARY_KEY}" _lower)
string(LENGTH "${GV_ADDONS_STADIUM_LIBRARY_KEY}" _length)
if(NOT _lower MATCHES "^[0-9a-f]+$" OR NOT "${GV_ADDONS_STADIUM_LIBRARY_KEY}" STREQUAL "${_lower}"
   OR NOT _length EQUAL 16)
  message(FATAL_ERROR "GV_ADDONS_STADIUM_LIBRARY_KEY must be 16 lower-case hexadecimal characters")
endif()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/stadium_library_key.cpp
  TARGET_DIRECTORY gv_launcher PROPERTIES
  COMPILE_DEFINITIONS "GV_ADDONS_STADIUM_LIBRARY_KEY=\"${GV_ADDONS_STADIUM_LIBRARY_KEY}\"")
