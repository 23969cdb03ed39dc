# The 8-byte entry keys of the Dravik KRL 09 disc's two logo libraries, as
# 16 lower-case hexadecimal characters in the order the bytes are stored.
# They aren't known here: release builds set the real values; the defaults
# are the keys of the tests' synthetic Dravik KRL 09 discs.
set(GV_ADDONS_KRL_LOGOS_KEY "4b524c5445414d53"
    CACHE STRING "Entry key of the Dravik KRL 09 team logo library (16 lower-case hex)")
set(GV_ADDONS_CREATE_TEAM_LOGOS_KEY "435245415445544d"
    CACHE STRING "Entry key of the Dravik KRL 09 create-a-team logo library (16 lower-case hex)")
foreach(_key GV_ADDONS_KRL_LOGOS_KEY GV_ADDONS_CREATE_TEAM_LOGOS_KEY)
  if(NOT "${${_key}}" MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${_key} must be 16 lower-case hexadecimal characters")
  endif()
  string(LENGTH "${${_key}}" _length)
  if(NOT _length EQUAL 16)
    message(FATAL_ERROR "${_key} must be 16 lower-case hexadecimal characters")
  endif()
endforeach()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/logo_keys.cpp
  TARGET_DIRECTORY gv_launcher PROPERTIES
  COMPILE_DEFINITIONS
  "GV_ADDONS_KRL_LOGOS_KEY=\"${GV_ADDONS_KRL_LOGOS_KEY}\";GV_ADDONS_CREATE_TEAM_LOGOS_KEY=\"${GV_ADDONS_CREATE_TEAM_LOGOS_KEY}\"")
