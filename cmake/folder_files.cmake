# The folder rules both builds share (cmake/galvoran.cmake, cmake/native.cmake).

# The folder's files by kind: _srcs (sources of its target), _tests
# (*_test.cpp), _benches (*_bench.cpp) and _fuzzers (*_fuzz.cpp); main.cpp
# belongs to none.
macro(gv_folder_files)
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_srcs "")
  set(_tests "")
  set(_benches "")
  set(_fuzzers "")
  foreach(_f ${_all})
    get_filename_component(_n ${_f} NAME)
    if(_n MATCHES "_test\\.cpp$")
      list(APPEND _tests ${_f})
    elseif(_n MATCHES "_bench\\.cpp$")
      list(APPEND _benches ${_f})
    elseif(_n MATCHES "_fuzz\\.cpp$")
      list(APPEND _fuzzers ${_f})
    elseif(NOT _n STREQUAL "main.cpp")
      list(APPEND _srcs ${_f})
    endif()
  endforeach()
endmacro()

# Every subfolder with a CMakeLists.txt, in name order.
macro(gv_folder_children)
  # Checked again at every build, so a folder added by a merge is built.
  file(GLOB _children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_c ${_children})
    if(IS_DIRECTORY ${_c} AND EXISTS ${_c}/CMakeLists.txt)
      add_subdirectory(${_c})
    endif()
  endforeach()
endmacro()
