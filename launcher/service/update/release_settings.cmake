# The self-update's release host and verifying key are build settings. A
# release build sets both. Without them the host is a name under ".invalid"
# (a development copy asks nobody) and the key is the public half of a pair
# made here, in the build folder, so that tests can sign releases; the pair
# is never part of the sources.
set(GV_RELEASE_BASE "https://releases.galvoran.invalid/galvoran/launcher" CACHE STRING
    "Release host and repository path of the self-update (https://host[:port]/path)")
set(GV_RELEASE_KEY "" CACHE STRING
    "Public release-signing key: 88 base64 characters (X then Y); empty: a key pair made in the build folder")

set(GV_RELEASE_SIGNING_DIR ${CMAKE_BINARY_DIR}/release_signing)
set(_release_key "${GV_RELEASE_KEY}")
if(_release_key STREQUAL "")
  set(_private ${GV_RELEASE_SIGNING_DIR}/private.pem)
  if(NOT EXISTS ${_private})
    file(MAKE_DIRECTORY ${GV_RELEASE_SIGNING_DIR})
    execute_process(COMMAND openssl ecparam -name prime256v1 -genkey -noout -out ${_private}
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "openssl could not make the release-signing key pair")
    endif()
  endif()
  # X||Y: the last 64 bytes of the DER public key.
  execute_process(COMMAND sh -c "openssl ec -in '${_private}' -pubout -outform DER 2>/dev/null | tail -c 64 | openssl base64 -A"
                  OUTPUT_VARIABLE _release_key RESULT_VARIABLE _rc)
  string(STRIP "${_release_key}" _release_key)
  string(LENGTH "${_release_key}" _len)
  if(NOT _rc EQUAL 0 OR NOT _len EQUAL 88)
    message(FATAL_ERROR "could not read the public half of ${_private}")
  endif()
  file(WRITE ${GV_RELEASE_SIGNING_DIR}/public.b64 "${_release_key}")
else()
  set(_private "")
endif()
set(GV_RELEASE_SIGNING_KEY "${_private}")

set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/release_source.cpp TARGET_DIRECTORY gv_launcher
  PROPERTIES COMPILE_DEFINITIONS "GV_RELEASE_BASE=\"${GV_RELEASE_BASE}\";GV_RELEASE_KEY=\"${_release_key}\"")
