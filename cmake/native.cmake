# The native sanitizer build (Linux, clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) of the format code, configured by
# tools/native.sh into build-native/.
#
# It walks the same folders and takes the same source lists as the Windows
# build: in each folder gv_folder(TARGET) takes the *.cpp files that build
# without Windows headers (a file that includes one, directly or through a
# header of the project, stays out) into one static library of the folder.
# Every program links all of those libraries as one group, so it pulls in
# only what it uses.
#   *_fuzz.cpp   one libFuzzer program each, named after the file, with
#                NAME.dict beside it as its dictionary when there is one and
#                fuzz_inputs/NAME/ as its regression inputs
#   *_test.cpp   the folder's tests listed in GV_NATIVE_TESTS, one
#                GoogleTest program (FOLDER_native_tests), run by this
#                build's CTest
# Folder *.cmake files (Windows programs and fixtures) are not read here.

include(${CMAKE_CURRENT_LIST_DIR}/folder_files.cmake)

set(GV_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(-g -O1 ${GV_SANITIZE} -fsanitize=fuzzer-no-link -Wall
                    -Wno-unknown-pragmas -Wno-missing-field-initializers)
add_link_options(${GV_SANITIZE})
# tools/fuzz_coverage.sh: source-based coverage of the project's code.
option(GV_NATIVE_COVERAGE "Coverage instrumentation (tools/fuzz_coverage.sh)" OFF)
if(GV_NATIVE_COVERAGE)
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate)
endif()
include_directories(${CMAKE_SOURCE_DIR})

# Third-party libraries: the same Debian sources as the Windows build's,
# built natively with the same sanitizer flags by tools/bootstrap.sh.
set(NDEPS ${DEPS}/native)
function(gv_native_dep name lib inc)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${lib}
                        INTERFACE_INCLUDE_DIRECTORIES "${inc}")
endfunction()
gv_native_dep(dep_zstd ${NDEPS}/zstd/lib/libzstd.a ${NDEPS}/zstd/include)
gv_native_dep(dep_mspack ${NDEPS}/mspack/lib/libmspack.a ${NDEPS}/mspack/include)
gv_native_dep(dep_zlib ${NDEPS}/zlib/lib/libz.a ${NDEPS}/zlib/include)
add_library(dep_xxhash INTERFACE)
target_include_directories(dep_xxhash INTERFACE ${DEPS}/xxhash/include)
# GoogleTest from Debian's googletest package, built here with the same flags.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Names of the Windows build that folder files may refer to.
foreach(_t gv_host gv_launcher gv_game_vosk12 gv_game_dravik12)
  add_library(${_t} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endforeach()
set(GV_NATIVE_THIRD_PARTY dep_zstd dep_mspack dep_zlib dep_xxhash)

# A file builds natively unless it, or a header of the project it includes,
# names a Windows header or a Windows-only C library call. A header with a
# Windows and a portable side writes its Windows includes inside
# "#if defined(_WIN32)" as "# include <...>", which this scan passes.
set(GV_WINDOWS_ONLY
    "^#include <(windows|winsock2|ws2tcpip|shlobj|shellapi|bcrypt|wincrypt|winhttp|dbghelp|objbase|d3d12|dxgi[0-9_]*|xaudio2|synchapi|winioctl|io|direct|process|mmsystem|SDL[A-Za-z0-9_]*)[.]h>|_wfopen|_wfsopen|_wremove|_wrename|_wstat|localtime_s|gmtime_s")
function(gv_native_portable file out)
  get_property(_known GLOBAL PROPERTY "GV_PORTABLE:${file}" SET)
  if(_known)
    get_property(_v GLOBAL PROPERTY "GV_PORTABLE:${file}")
    set(${out} ${_v} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "GV_PORTABLE:${file}" TRUE)  # breaks include cycles
  set(_ok TRUE)
  file(STRINGS ${file} _bad REGEX "${GV_WINDOWS_ONLY}")
  if(_bad)
    set(_ok FALSE)
  else()
    file(STRINGS ${file} _incs REGEX "^#include \"[^\"]+\"")
    foreach(_line ${_incs})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _h "${_line}")
      if(EXISTS ${CMAKE_SOURCE_DIR}/${_h})
        gv_native_portable(${CMAKE_SOURCE_DIR}/${_h} _hok)
        if(NOT _hok)
          set(_ok FALSE)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "GV_PORTABLE:${file}" ${_ok})
  set(${out} ${_ok} PARENT_SCOPE)
endfunction()

# Files that need settings of the Windows build's folder *.cmake files.
set(GV_NATIVE_SKIP launcher/shell/import/game_import_table.cpp launcher/online/relay/relay_request.cpp
    launcher/addons/stadiums/database_key.cpp launcher/addons/stadiums/stadium_library_key.cpp
    launcher/addons/disc_use/logo_keys.cpp mods/addon_stadiums/addon_stadiums.cpp)
function(gv_native_filter out)
  set(_keep "")
  foreach(_f ${ARGN})
    gv_native_portable(${_f} _ok)
    file(RELATIVE_PATH _r ${CMAKE_SOURCE_DIR} ${_f})
    if(_ok AND NOT _r IN_LIST GV_NATIVE_SKIP)
      list(APPEND _keep ${_f})
    endif()
  endforeach()
  set(${out} ${_keep} PARENT_SCOPE)
endfunction()

add_library(gv_native_all INTERFACE)
set_property(GLOBAL PROPERTY GV_NATIVE_LIBS "")
set_property(GLOBAL PROPERTY GV_NATIVE_PROGRAMS "")

function(gv_native_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC ${GV_NATIVE_THIRD_PARTY})
  set_property(GLOBAL APPEND PROPERTY GV_NATIVE_LIBS ${name})
endfunction()

# The shared test helpers that build natively (the fixture writers).
file(GLOB _testkit CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
gv_native_filter(_testkit ${_testkit})
add_library(gv_testkit STATIC ${_testkit})
target_link_libraries(gv_testkit PUBLIC gv_native_all gtest gmock)

set(GV_FUZZ_TARGETS "" CACHE INTERNAL "")
function(gv_fuzz_target file)
  get_filename_component(_name ${file} NAME_WE)
  add_executable(${_name} ${file})
  target_link_libraries(${_name} PRIVATE gv_testkit gv_native_all)
  target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  get_filename_component(_dir ${file} DIRECTORY)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_dir})
  set(GV_FUZZ_TARGETS ${GV_FUZZ_TARGETS} "${_name}:${_rel}" CACHE INTERNAL "")
endfunction()

function(gv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  file(RELATIVE_PATH _here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_listed "")
  foreach(_f ${A_SOURCES})
    file(RELATIVE_PATH _r ${CMAKE_SOURCE_DIR} ${_f})
    if(_here IN_LIST GV_NATIVE_TESTS OR _r IN_LIST GV_NATIVE_TESTS)
      list(APPEND _listed ${_f})
    endif()
  endforeach()
  gv_native_filter(_srcs ${_listed})
  if(NOT _srcs)
    return()
  endif()
  set(_libs "")
  foreach(_l ${A_LIBS})
    if(TARGET ${_l})
      list(APPEND _libs ${_l})
    endif()
  endforeach()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${_libs} gv_testkit gv_native_all gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# The format code's tests that run natively: whole folders, or single files
# where the rest of a folder's tests need the host (modules, the kernel).
set(GV_NATIVE_TESTS runtime/image/xex_image_test.cpp launcher/shell/disc launcher/shell/sha256
    launcher/shell/build/kit_header_test.cpp launcher/shell/build/kit_member_name_test.cpp
    launcher/shell/build/file_name_rule_test.cpp launcher/shell/build/build_run_output_test.cpp
    gpu/shaders/texture_layout_test.cpp gpu/dxbc gpu/pipelines/pipeline_state_test.cpp
    gpu/shader_cache/xenos_shader_blob_test.cpp mods/xpr/xpr_picture_test.cpp
    mods/star_glyph/star_glyph_test.cpp launcher/service/review_texts
    services/fs/archive_additions_format_test.cpp services/fs/preview_stream_test.cpp
    services/fs/addition_load_test.cpp services/fs/host_file_test.cpp
    mods/addon_stadiums/stadium_lines_test.cpp launcher/online/bundles/bundle_packer_test.cpp)

macro(gv_folder target)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _stem "${_rel}")
  gv_folder_files()
  foreach(_f ${_fuzzers})
    gv_fuzz_target(${_f})
  endforeach()
  gv_native_filter(_srcs ${_srcs})
  if(_srcs)
    gv_native_library(gv_n_${_stem} ${_srcs})
  endif()
  if(_tests)
    file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_support/*.cpp)
    gv_test(${_stem}_native_tests SOURCES ${_tests} ${_support})
  endif()
  gv_folder_children()
endmacro()

enable_testing()
# Of game A's modifications only the folders of pure format code.
foreach(dir runtime services gpu launcher mods/xpr mods/star_glyph mods/addon_stadiums)
  add_subdirectory(${dir})
endforeach()

# One link group of every folder library, so their order never matters.
get_property(_libs GLOBAL PROPERTY GV_NATIVE_LIBS)
if(TARGET gv_profile_format)  # a library of its own in both builds
  list(APPEND _libs gv_profile_format)
endif()
list(JOIN _libs "," _group)
target_link_libraries(gv_native_all INTERFACE "$<LINK_GROUP:RESCAN,${_group}>"
                      ${GV_NATIVE_THIRD_PARTY})

# The seed inputs of the targets, made by the fixture writers of the tests.
add_executable(fuzz_seeds ${CMAKE_SOURCE_DIR}/tools/fuzz/fuzz_seeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE gv_testkit gv_native_all)
set_target_properties(fuzz_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

# The list of fuzz targets and their folders, read by tools/fuzz_check.sh.
list(JOIN GV_FUZZ_TARGETS "\n" _lines)
file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${_lines}\n")
