# Third-party libraries built by tools/bootstrap.sh into the cache.
function(gv_imported name kind lib inc)
  add_library(${name} ${kind} IMPORTED GLOBAL)
  if(kind STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES IMPORTED_IMPLIB ${lib})
  elseif(NOT kind STREQUAL "INTERFACE")
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${lib})
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${inc}")
endfunction()

gv_imported(dep_zstd STATIC ${DEPS}/zstd/lib/libzstd.a ${DEPS}/zstd/include)
gv_imported(dep_xxhash INTERFACE "" ${DEPS}/xxhash/include)
gv_imported(dep_mspack STATIC ${DEPS}/mspack/lib/libmspack.a ${DEPS}/mspack/include)
gv_imported(dep_sdl2 SHARED ${DEPS}/sdl2/lib/libSDL2.dll.a ${DEPS}/sdl2/include)
set_property(TARGET dep_sdl2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${DEPS}/sdl2/include/SDL2)
gv_imported(dep_avcodec SHARED ${DEPS}/ffmpeg/lib/libavcodec.dll.a ${DEPS}/ffmpeg/include)
gv_imported(dep_avutil SHARED ${DEPS}/ffmpeg/lib/libavutil.dll.a ${DEPS}/ffmpeg/include)
gv_imported(dep_gtest STATIC ${DEPS}/gtest/lib/libgtest.a ${DEPS}/gtest/include)
gv_imported(dep_gtest_main STATIC ${DEPS}/gtest/lib/libgtest_main.a ${DEPS}/gtest/include)
gv_imported(dep_gmock STATIC ${DEPS}/gtest/lib/libgmock.a ${DEPS}/gtest/include)
gv_imported(dep_benchmark STATIC ${DEPS}/benchmark/lib/libbenchmark.a ${DEPS}/benchmark/include)
gv_imported(dep_benchmark_main STATIC ${DEPS}/benchmark/lib/libbenchmark_main.a ${DEPS}/benchmark/include)
set_property(TARGET dep_benchmark APPEND PROPERTY INTERFACE_LINK_LIBRARIES shlwapi)
set_property(TARGET dep_benchmark APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS BENCHMARK_STATIC_DEFINE)

# zlib for mingw from Debian (libz-mingw-w64-dev).
gv_imported(dep_zlib STATIC /usr/x86_64-w64-mingw32/lib/libz.a /usr/x86_64-w64-mingw32/include)

# Dear ImGui sources, compiled into the programs that use them.
set(IMGUI_DIR ${DEPS}/imgui)

# DLLs that programs load at run time, copied beside the programs: the host
# programs and every host test and benchmark program import FFmpeg's two.
set(GV_RUNTIME_DLLS ${DEPS}/sdl2/bin/SDL2.dll ${DEPS}/ffmpeg/bin/avcodec-62.dll
    ${DEPS}/ffmpeg/bin/avutil-60.dll ${DEPS}/ffmpeg/bin/swresample-6.dll)
foreach(dll ${GV_RUNTIME_DLLS})
  if(EXISTS ${dll})
    foreach(dir bin tests bench)
      file(COPY ${dll} DESTINATION ${CMAKE_BINARY_DIR}/${dir})
    endforeach()
  endif()
endforeach()
