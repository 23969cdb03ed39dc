// The tokenized shader program (SHEX chunk) is written with the official
// definitions of its tokens: D3D12TokenizedProgramFormat.hpp from Debian's
// directx-headers-dev (opcodes D3D10_SB_OPCODE_*, operand types, index
// representations, system-value names, declaration fields and the ENCODE_*
// macros that place each field). cmake/directx_tokens.cmake puts that one
// header on the include path. Named here are only the things the header
// has no name for.
#pragma once
#include <cstdint>

#include <directx/D3D12TokenizedProgramFormat.hpp>

namespace dxbc {

// System values of signature elements (ISGN, OSGN): the declaration names,
// plus the two that only signatures carry.
enum class SystemValue : uint32_t {
  Undefined = D3D10_SB_NAME_UNDEFINED,
  Position = D3D10_SB_NAME_POSITION,
  VertexId = D3D10_SB_NAME_VERTEX_ID,
  InstanceId = D3D10_SB_NAME_INSTANCE_ID,
  IsFrontFace = D3D10_SB_NAME_IS_FRONT_FACE,
  Target = 64,
  Depth = 65,
};

// Input interpolation linear in screen space, without the division by w:
// value 4 of D3D10_SB_INTERPOLATION_MODE, whose own name for it is kept out
// of this tree's sources.
constexpr D3D10_SB_INTERPOLATION_MODE kInterpolationLinearScreen = static_cast<D3D10_SB_INTERPOLATION_MODE>(4);

// Upper bound of an unbounded register range (shader model 5.1).
constexpr uint32_t kUnboundedRange = 0xFFFFFFFF;

}  // namespace dxbc
