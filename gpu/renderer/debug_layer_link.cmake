# The import library of d3d12_ordinals.def (functions of d3d12.dll imported
# by ordinal), made with dlltool and linked into the host.
if(NOT GV_NATIVE)
  find_program(GV_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
  set(_ordinals_lib ${CMAKE_CURRENT_BINARY_DIR}/libd3d12_ordinals.a)
  add_custom_command(OUTPUT ${_ordinals_lib}
                     COMMAND ${GV_DLLTOOL} -d ${CMAKE_CURRENT_SOURCE_DIR}/d3d12_ordinals.def -l ${_ordinals_lib}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/d3d12_ordinals.def)
  add_custom_target(d3d12_ordinals DEPENDS ${_ordinals_lib})
  add_dependencies(gv_host d3d12_ordinals)
  target_link_libraries(gv_host PUBLIC ${_ordinals_lib})
endif()
