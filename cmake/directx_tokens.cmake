# The official definitions of the DXBC token format, from Debian's
# directx-headers-dev (tools/bootstrap.sh installs it from bookworm-backports).
# Only that one header is copied into a folder of the build and put on the
# include path, so the program keeps one set of Direct3D 12 headers (the
# compiler's own) and the header's folder of other Direct3D headers stays out.
# The header includes <winapifamily.h>: the Windows build has mingw's; the
# native build gets the package's stub for other systems beside it.
set(GV_DIRECTX_TOKENS_HEADER /usr/include/directx/D3D12TokenizedProgramFormat.hpp)
if(NOT EXISTS ${GV_DIRECTX_TOKENS_HEADER})
  message(FATAL_ERROR "${GV_DIRECTX_TOKENS_HEADER} is missing: install directx-headers-dev "
                      "from bookworm-backports (tools/bootstrap.sh does)")
endif()
set(_dx ${CMAKE_BINARY_DIR}/directx_tokens)
configure_file(${GV_DIRECTX_TOKENS_HEADER} ${_dx}/directx/D3D12TokenizedProgramFormat.hpp COPYONLY)
if(NOT WIN32)
  configure_file(/usr/include/wsl/stubs/winapifamily.h ${_dx}/winapifamily.h COPYONLY)
endif()
include_directories(SYSTEM ${_dx})
