# The stand-in game library, built per game from that game's binding list in
# place of the build tool's output: build/standin/<game>/code/game_code.dll
# with an empty shaders.bin beside it. Its sources are tests/standin_game/
# (scenarios in tests/standin_game/scenarios/, one file each).
file(GLOB _standin_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/tests/standin_game/*.cpp
     ${CMAKE_SOURCE_DIR}/tests/standin_game/scenarios/*.cpp)
# Scenarios build table databases with the tests' builder.
list(APPEND _standin_sources ${CMAKE_SOURCE_DIR}/tests/support/tdb_builder.cpp)
# Scenarios lay out tiled textures with the renderer's own tile order.
list(APPEND _standin_sources ${CMAKE_SOURCE_DIR}/gpu/edram/tiling_table.cpp)
foreach(_game vosk12 dravik12)
  set(_code ${CMAKE_BINARY_DIR}/standin/${_game}/code)
  add_library(standin_game_${_game} SHARED ${_standin_sources})
  target_compile_definitions(standin_game_${_game} PRIVATE
                             GV_BINDING_LIST="hosts/${_game}/binding_list.inc")
  set_target_properties(standin_game_${_game} PROPERTIES
                        OUTPUT_NAME game_code PREFIX ""
                        RUNTIME_OUTPUT_DIRECTORY ${_code}
                        ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standin/${_game})
  add_custom_command(OUTPUT ${_code}/shaders.bin
                     COMMAND ${CMAKE_COMMAND} -E copy
                             ${CMAKE_SOURCE_DIR}/tests/standin_game/empty_shaders.bin
                             ${_code}/shaders.bin
                     DEPENDS ${CMAKE_SOURCE_DIR}/tests/standin_game/empty_shaders.bin
                             standin_game_${_game})
  add_custom_target(standin_shaders_${_game} ALL DEPENDS ${_code}/shaders.bin)
endforeach()

# binding_probe_<game>.exe: the binding steps of a host program on their own.
foreach(_game vosk12 dravik12)
  add_executable(binding_probe_${_game} ${CMAKE_SOURCE_DIR}/tests/binding_probe/binding_probe.cpp)
  target_link_libraries(binding_probe_${_game} PRIVATE gv_game_${_game} gv_host)
  add_dependencies(binding_probe_${_game} standin_game_${_game} standin_shaders_${_game})
endforeach()
