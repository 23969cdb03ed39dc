# How the project's targets are made.
#
# Host code (everything both host programs share) is one object library,
# gv_host; every folder below runtime/, services/, gpu/, audio/ and net/ adds
# its sources to it. Object libraries are linked whole, so guest imports and
# hooks that register themselves at start-up are never dropped by the linker.
# Per-game code (hosts/vosk12, hosts/dravik12, and mods/ for vosk12) goes into
# gv_game_vosk12 and gv_game_dravik12. Launcher code goes into gv_launcher.
#
# In each folder, gv_folder(TARGET) takes:
#   *.cpp            sources of TARGET (main.cpp, *_test.cpp, *_bench.cpp excepted)
#   *_test.cpp       one GoogleTest program for the folder, run by CTest under Wine
#   *_bench.cpp      one Google Benchmark program for the folder (./bench.sh);
#                    it links benchmark_main, so no file defines main
#   *_fuzz.cpp       fuzz targets, built only by the native build (cmake/native.cmake)
#   *.cmake          extra targets of the folder (scenario programs, fixtures)
#   subfolders       every subfolder with a CMakeLists.txt
# Tests of host code link gv_host and game A's tables; launcher tests link
# gv_launcher. A folder's *.cmake may set GV_TEST_LIBS before gv_folder runs.

include(${CMAKE_CURRENT_LIST_DIR}/folder_files.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/winrun)

add_library(gv_host OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
add_library(gv_game_vosk12 OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
add_library(gv_game_dravik12 OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
add_library(gv_launcher OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
set(GV_HOST_SYSTEM_LIBS ws2_32 winmm bcrypt crypt32 dbghelp ole32 shell32 user32 gdi32
    synchronization ntdll)
target_link_libraries(gv_host PUBLIC dep_zstd dep_xxhash dep_mspack dep_zlib dep_avcodec dep_avutil
                      ${GV_HOST_SYSTEM_LIBS})
target_link_libraries(gv_game_vosk12 PUBLIC gv_host)
target_link_libraries(gv_game_dravik12 PUBLIC gv_host)
target_link_libraries(gv_launcher PUBLIC dep_zstd dep_xxhash dep_zlib bcrypt crypt32 winhttp
                      ole32 shell32 user32 gdi32 shlwapi)

# Shared helpers of the tests (running programs, temporary folders, fixtures
# writers): tests/support, linked into every test and benchmark program.
file(GLOB _testkit CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(gv_testkit STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp ${_testkit})
target_link_libraries(gv_testkit PUBLIC dep_gmock dep_gtest dep_zstd dep_xxhash dep_zlib)

function(gv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gv_testkit dep_gmock dep_gtest_main dep_gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A program that stops early can still end with exit code 0 under Wine: it
  # passes only when GoogleTest printed its summary, and fails on a failed
  # test or an exit code that winrun reports.
  set_tests_properties(${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ test"
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|exit code [0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
endfunction()

# A test relay (tests/support/relay_server.py) for one test program, called
# from the folder's *.cmake with the program's name and a name for the relay, started and stopped by CTest around it. The port files lie in
# build/tests/relay, where the test programs look for them.
function(gv_test_relay test_program relay_name)
  set(_port_file ${CMAKE_BINARY_DIR}/tests/relay/${relay_name}.port)
  add_test(NAME ${relay_name}_relay_start
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh start ${_port_file} ${ARGN})
  add_test(NAME ${relay_name}_relay_stop
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/relay_fixture.sh stop ${_port_file})
  set_tests_properties(${relay_name}_relay_start PROPERTIES FIXTURES_SETUP ${relay_name}_relay)
  set_tests_properties(${relay_name}_relay_stop PROPERTIES FIXTURES_CLEANUP ${relay_name}_relay)
  # The test program is made after the folder's *.cmake files are read.
  # Appended: the program may need other fixtures as well.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL set_property TEST [[${test_program}]]
                 APPEND PROPERTY FIXTURES_REQUIRED [[${relay_name}_relay]])")
endfunction()

# A hot path's source compiled with the small code model: its data is reached
# RIP-relative (the programs are linked statically, so every symbol lies
# within 2 GiB) instead of through mingw's pointer per extern variable.
function(gv_small_code_model target source)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${source} TARGET_DIRECTORY ${target}
                              PROPERTIES COMPILE_OPTIONS -mcmodel=small)
endfunction()

function(gv_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gv_testkit dep_benchmark_main dep_benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

macro(gv_folder target)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _stem "${_rel}")
  if(_stem STREQUAL "tests")
    set(_stem "end_to_end")
  endif()
  gv_folder_files()
  if(_srcs)
    target_sources(${target} PRIVATE ${_srcs})
  endif()
  if(NOT DEFINED GV_TEST_LIBS)
    if(${target} STREQUAL "gv_launcher")
      set(GV_TEST_LIBS gv_launcher)
    else()
      set(GV_TEST_LIBS gv_host gv_game_vosk12)
    endif()
  endif()
  file(GLOB _extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_x ${_extra})
    include(${_x})
  endforeach()
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_support/*.cpp)
  if(_tests)
    gv_test(${_stem}_tests SOURCES ${_tests} ${_support} LIBS ${GV_TEST_LIBS})
  endif()
  if(_benches)
    gv_benchmark(${_stem}_bench SOURCES ${_benches} ${_support} LIBS ${GV_TEST_LIBS})
  endif()
  unset(GV_TEST_LIBS)
  gv_folder_children()
endmacro()
