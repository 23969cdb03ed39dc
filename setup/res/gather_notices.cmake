# cmake -DSRC=<dependency sources> -DOUT=<NOTICES.txt> -P gather_notices.cmake
# Gathers the copyright and licence files of the libraries the programs
# carry, from the Debian source packages they were built from.
set(_libs "FFmpeg:ffmpeg-" "SDL2:libsdl2-" "zstd:libzstd-" "xxHash:xxhash-"
          "libmspack:libmspack-" "Dear ImGui:imgui-" "zlib:zlib-")
set(_text "Galvoran uses these libraries. Their notices and licences follow.\r\n")
foreach(_entry ${_libs})
  string(REPLACE ":" ";" _pair "${_entry}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _prefix)
  file(GLOB _found ${SRC}/${_prefix}*/debian/copyright)
  # zlib comes as Debian's mingw package rather than from a source package.
  if(NOT _found AND _name STREQUAL "zlib")
    file(GLOB _found /usr/share/doc/libz-mingw-w64-dev/copyright)
  endif()
  if(NOT _found)
    message(FATAL_ERROR "no licence file of ${_name} under ${SRC} (run tools/bootstrap.sh)")
  endif()
  list(GET _found 0 _file)
  file(READ ${_file} _body)
  string(REPLACE "\r\n" "\n" _body "${_body}")
  string(REPLACE "\n" "\r\n" _body "${_body}")
  string(APPEND _text "\r\n==================== ${_name} ====================\r\n\r\n${_body}")
endforeach()
file(WRITE ${OUT}.tmp "${_text}")
file(RENAME ${OUT}.tmp ${OUT})
