/*
 * Packs chunks into a sealed DXBC container, reads such a container back, and builds the signature
 * and shader chunks that go into one. WriteShader turns a Program and two signatures into chunks
 * and passes them to WriteContainer, which lays out header, offset table and chunks and then seals
 * the whole. ReadContainer checks the same layout and returns views into the caller's bytes, which
 * must stay alive and unmoved while the views are used.
 */
#include "gpu/dxbc/dxbc_container.h"

#include <array>
#include <cstring>

#include "gpu/dxbc/dxbc_checksum.h"

namespace dxbc {
namespace {

constexpr size_t kHeaderSize = 32;  // magic, checksum, version, size, count

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; it doesn't grow the vector.
void SetLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

std::vector<uint8_t> WriteContainer(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> out = {'D', 'X', 'B', 'C'};
  out.resize(20, 0);  // checksum, filled last
  PutLE32(out, 1);    // version
  PutLE32(out, 0);    // total size, filled below
  PutLE32(out, static_cast<uint32_t>(chunks.size()));
  const size_t table = out.size();
  out.resize(table + 4 * chunks.size(), 0);
  for (size_t i = 0; i < chunks.size(); ++i) {
    // Offsets count from the start of the container. With three chunks the table fills bytes
    // 32-43, so the first chunk starts at 44.
    SetLE32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
    const Chunk& c = chunks[i];
    // Rounds up to a multiple of 4, so 5 bytes become 8. The size field holds the rounded size,
    // and ReadContainer therefore returns the padding as part of the data.
    const size_t padded = (c.data.size() + 3) & ~size_t{3};
    PutLE32(out, c.fourcc);
    PutLE32(out, static_cast<uint32_t>(padded));
    out.insert(out.end(), c.data.begin(), c.data.end());
    out.resize(out.size() + padded - c.data.size(), 0);
  }
  // The total size lies in the hashed range, so it must be set before the seal.
  SetLE32(out, 24, static_cast<uint32_t>(out.size()));
  SealContainer(out.data(), out.size());
  return out;
}

// The caller's list is emptied first and filled only on success; a null chunks just validates.
ContainerError ReadContainer(const uint8_t* bytes, size_t size, std::vector<ChunkView>* chunks) {
  if (chunks) chunks->clear();
  if (!bytes || size < kHeaderSize) return ContainerError::TooShort;
  if (std::memcmp(bytes, "DXBC", 4) != 0) return ContainerError::BadMagic;
  const uint32_t total = GetLE32(bytes + 24);
  const uint32_t count = GetLE32(bytes + 28);
  // Dividing instead of multiplying the untested count avoids overflow, and it keeps the table
  // inside the bytes.
  if (total != size || count > (size - kHeaderSize) / 4) return ContainerError::BadSize;
  std::vector<ChunkView> found;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = GetLE32(bytes + kHeaderSize + 4 * i);
    // A chunk must start after the table and have room for its 8-byte header. Testing at > size
    // first keeps size - at from wrapping.
    if (at < kHeaderSize + 4 * count || at > size || size - at < 8) return ContainerError::BadChunk;
    const uint32_t chunk_size = GetLE32(bytes + at + 4);
    if (chunk_size > size - at - 8) return ContainerError::BadChunk;
    found.push_back({GetLE32(bytes + at), bytes + at + 8, chunk_size});
  }
  const std::array<uint32_t, 4> sum = ContainerChecksum(bytes, size);
  for (int i = 0; i < 4; ++i)
    if (GetLE32(bytes + 4 + 4 * i) != sum[i]) return ContainerError::BadChecksum;
  if (chunks) *chunks = std::move(found);
  return ContainerError::None;
}

// Name offsets count from the start of the chunk's data. With one element the names begin at 8 +
// 24 = 32. Names are collected apart and appended after the last element; equal names are stored
// once per element.
std::vector<uint8_t> WriteSignature(const std::vector<SignatureElement>& elements) {
  constexpr uint32_t kElementSize = 24;
  std::vector<uint8_t> out;
  PutLE32(out, static_cast<uint32_t>(elements.size()));
  PutLE32(out, 8);  // elements follow the two header words
  std::vector<uint8_t> names;
  const uint32_t names_at = 8 + kElementSize * static_cast<uint32_t>(elements.size());
  for (const SignatureElement& e : elements) {
    PutLE32(out, names_at + static_cast<uint32_t>(names.size()));
    names.insert(names.end(), e.name.begin(), e.name.end());
    names.push_back(0);
    PutLE32(out, e.index);
    PutLE32(out, static_cast<uint32_t>(e.system_value));
    PutLE32(out, e.component_type);
    PutLE32(out, e.reg);
    out.push_back(e.mask);
    out.push_back(e.used);
    out.push_back(0);
    out.push_back(0);
  }
  out.insert(out.end(), names.begin(), names.end());
  out.resize((out.size() + 3) & ~size_t{3}, 0);
  return out;
}

std::vector<uint8_t> WriteShader(const std::vector<SignatureElement>& inputs,
                                 const std::vector<SignatureElement>& outputs, const Program& program) {
  const std::vector<uint32_t> tokens = program.Finish();
  // The SHEX body is the finished token stream, each token as four little-endian bytes.
  Chunk shex{FourCC("SHEX"), {}};
  for (uint32_t t : tokens) PutLE32(shex.data, t);
  return WriteContainer({{FourCC("ISGN"), WriteSignature(inputs)}, {FourCC("OSGN"), WriteSignature(outputs)}, shex});
}

}  // namespace dxbc
