/*
 * Checks the DXBC writer from the outside in: checksum, container and chunk table, signatures,
 * operand and instruction tokens, then two finished shaders. Many expectations are literal offsets
 * and tokens, so a layout mistake shared by WriteContainer and ReadContainer would still fail
 * here. The corruption tests copy a sealed container, change a few bytes and look at the error
 * that ReadContainer returns. Le32 and Words turn bytes back into little-endian words for the
 * comparisons.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gpu/dxbc/depth_resolve_shaders.h"
#include "gpu/dxbc/dxbc_checksum.h"
#include "gpu/dxbc/dxbc_container.h"

namespace dxbc {
namespace {

// The top byte is widened to uint32_t before the shift because a promoted int could not hold a set
// bit 31.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

// A size that is not a multiple of 4 loses its trailing bytes here.
std::vector<uint32_t> Words(const ChunkView& c) {
  std::vector<uint32_t> w(c.size / 4);
  for (size_t i = 0; i < w.size(); ++i) w[i] = Le32(c.data + 4 * i);
  return w;
}

// Every residue of the checksummed length modulo 64 (the container grows in
// 4-byte steps) makes a container that reads back, and any flipped byte
// after the checksum field is caught.
TEST(DxbcChecksum, EveryLastBlockShapeSealsAndCatchesAFlippedByte) {
  // The file is 44 + pad bytes (32 header, 4 table, 8 chunk header) and the sum starts at byte 20,
  // so it covers 24 + pad bytes: 24 to 84, which meets each multiple of 4 modulo 64 once.
  for (uint32_t pad = 0; pad < 64; pad += 4) {
    std::vector<uint8_t> bytes = WriteContainer({{FourCC("PADD"), std::vector<uint8_t>(pad, 0x5A)}});
    ASSERT_EQ(bytes.size() % 4, 0u);
    ASSERT_EQ(ReadContainer(bytes.data(), bytes.size(), nullptr), ContainerError::None) << pad;
    // The version field and, when there is one, the last data byte.
    std::vector<size_t> flips = {20, 23};
    // With pad 0 the file ends in the chunk header, so there is no data byte to flip.
    if (pad > 0) flips.push_back(bytes.size() - 1);
    for (size_t at : flips) {
      std::vector<uint8_t> bad = bytes;
      bad[at] ^= 0x01;
      EXPECT_EQ(ReadContainer(bad.data(), bad.size(), nullptr), ContainerError::BadChecksum) << pad << " " << at;
    }
  }
}

TEST(DxbcChecksum, DependsOnLengthNotOnlyOnContent) {
  // Without the first 20 bytes these are 64 and 128 zero bytes, so the two sums can differ only
  // through the length.
  std::vector<uint8_t> a(84, 0), b(148, 0);
  EXPECT_NE(ContainerChecksum(a.data(), a.size()), ContainerChecksum(b.data(), b.size()));
  std::vector<uint8_t> c = a;
  c[0] = 'X';  // the first 20 bytes are outside the sum
  c[19] = 0xFF;
  EXPECT_EQ(ContainerChecksum(a.data(), a.size()), ContainerChecksum(c.data(), c.size()));
}

TEST(DxbcContainer, LayoutOfHeaderAndChunks) {
  // Header 32 bytes plus two 4-byte offsets puts the first chunk at 40; its 8-byte header and 3
  // bytes padded to 4 put the second at 52.
  std::vector<uint8_t> bytes = WriteContainer({{FourCC("AAAA"), {1, 2, 3}}, {FourCC("BBBB"), {}}});
  ASSERT_EQ(std::memcmp(bytes.data(), "DXBC", 4), 0);
  EXPECT_EQ(Le32(&bytes[20]), 1u);                // version
  EXPECT_EQ(Le32(&bytes[24]), bytes.size());       // total size
  EXPECT_EQ(Le32(&bytes[28]), 2u);                 // chunk count
  EXPECT_EQ(Le32(&bytes[32]), 40u);                // first chunk after the table
  EXPECT_EQ(Le32(&bytes[36]), 40u + 8 + 4);        // data padded to 4 bytes
  std::vector<ChunkView> chunks;
  ASSERT_EQ(ReadContainer(bytes.data(), bytes.size(), &chunks), ContainerError::None);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].fourcc, FourCC("AAAA"));
  // The stored size counts the padding, so 3 bytes written come back as 4.
  EXPECT_EQ(chunks[0].size, 4u);
  EXPECT_EQ(chunks[0].data[2], 3);
  EXPECT_EQ(chunks[1].size, 0u);
}

TEST(DxbcContainer, RefusesBrokenTables) {
  // 48 bytes: the table entry is at 32, the chunk starts at 36 and its size field is at 40, which
  // are the positions the cases below overwrite.
  const std::vector<uint8_t> good = WriteContainer({{FourCC("AAAA"), {1, 2, 3, 4}}});
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    ContainerError expected;
  } cases[] = {
      {"magic", 0, 0x43425844 ^ 1, ContainerError::BadMagic},
      {"total size", 24, 999, ContainerError::BadSize},
      {"chunk count", 28, 0x40000000, ContainerError::BadSize},
      {"chunk offset past the end", 32, 0x1000, ContainerError::BadChunk},
      {"chunk offset inside the table", 32, 8, ContainerError::BadChunk},
      {"chunk size past the end", 40, 0x7FFFFFF0, ContainerError::BadChunk},
  };
  // The checksum is not renewed after the change, so the size and chunk cases also require those
  // errors to be reported ahead of BadChecksum. The count 0x40000000 times 4 is 0 in 32 bits, so a
  // table size computed in that width would look harmless.
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    for (int i = 0; i < 4; ++i) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    EXPECT_EQ(ReadContainer(bad.data(), bad.size(), nullptr), c.expected) << c.what;
  }
  // One byte less than the fixed 32-byte header.
  EXPECT_EQ(ReadContainer(good.data(), 31, nullptr), ContainerError::TooShort);
  EXPECT_EQ(ReadContainer(nullptr, 0, nullptr), ContainerError::TooShort);
}

TEST(DxbcSignature, ElementsThenNames) {
  std::vector<uint8_t> s = WriteSignature({{"POSITION", 0, SystemValue::Undefined, kComponentFloat, 0, kXYZW, kXYZW},
                                           {"TEXCOORD", 3, SystemValue::Undefined, kComponentFloat, 1, kXY, kXY}});
  // The names end at byte 8 + 48 + 9 + 9 = 74, so the size needs padding to be a multiple of 4.
  ASSERT_EQ(s.size() % 4, 0u);
  EXPECT_EQ(Le32(&s[0]), 2u);
  EXPECT_EQ(Le32(&s[4]), 8u);
  // Elements are 24 bytes each and follow the 8-byte header; name offsets count from the start of
  // the signature.
  const uint8_t* second = &s[8 + 24];
  EXPECT_EQ(Le32(second + 0), 8u + 48 + 9);  // after "POSITION\0"
  EXPECT_EQ(Le32(second + 4), 3u);
  EXPECT_EQ(Le32(second + 12), kComponentFloat);
  EXPECT_EQ(Le32(second + 16), 1u);
  EXPECT_EQ(second[20], kXY);
  EXPECT_STREQ(reinterpret_cast<const char*>(&s[Le32(second)]), "TEXCOORD");
  EXPECT_STREQ(reinterpret_cast<const char*>(&s[Le32(&s[8])]), "POSITION");
}

TEST(DxbcProgram, SwizzlesAndOperandTokens) {
  // Two bits per component with the first letter lowest: 0 | 1 << 2 | 2 << 4 | 3 << 6 = 0xE4. A
  // single letter is repeated into all four places.
  EXPECT_EQ(Swizzle("xyzw"), 0xE4u);
  EXPECT_EQ(Swizzle("x"), 0x00u);
  EXPECT_EQ(Swizzle("w"), 0xFFu);
  EXPECT_EQ(Swizzle("yzyy"), 1u | 2u << 2 | 1u << 4 | 1u << 6);
  // r1.xy: four components, mask mode, temp, one immediate index.
  EXPECT_EQ(TempDst(1, kXY).words, (std::vector<uint32_t>{0x00100032, 1}));
  // cb0[2][0].x in the 5.1 form: three immediate indices.
  EXPECT_EQ(ConstantSrc(0, 2, 0, "x").words, (std::vector<uint32_t>{0x00308006, 0, 2, 0}));
  // t0[r1.x + 0]: the second index is an immediate plus a relative operand.
  const Operand r1x = TempComponent(1, 'x');
  // After the operand token come the first index, the immediate part of the second, and then the
  // two tokens of r1.x itself.
  EXPECT_EQ(ResourceSrc(0, 0, &r1x).words, (std::vector<uint32_t>{0x06207E46, 0, 0, 0x0010000A, 1}));
  const Operand n = Neg(TempSrc(2, "xyzw"));
  // Bit 31 announces the extra modifier token, which sits between the operand token and its index.
  EXPECT_EQ(n.words, (std::vector<uint32_t>{0x80100E46, 0x41, 2}));
  // Abs replaces the negation instead of adding to it, since |-x| equals |x|.
  EXPECT_EQ(Abs(n).words[1], 0x81u);
  EXPECT_EQ(ImmFloat(1.0f).words, (std::vector<uint32_t>{0x00004001, 0x3F800000}));
}

TEST(DxbcProgram, VersionLengthAndInstructionLengths) {
  Program p(D3D10_SB_VERTEX_SHADER);
  p.Temps(3);
  p.Mov(TempDst(0, kXYZW), ImmFloat(1, 2, 3, 4), true);
  p.Ret();
  const std::vector<uint32_t> t = p.Finish();
  // Version and length take 2 tokens, dcl_temps 2, mov 8 (opcode 1, destination 2, immediate 1 +
  // 4) and ret 1, which puts mov at t[4] and ret at t[12].
  ASSERT_EQ(t.size(), 2u + 2 + 8 + 1);
  EXPECT_EQ(t[0], 0x00010051u);  // vs_5_1
  EXPECT_EQ(t[1], t.size());
  EXPECT_EQ(t[2], 104u | 2u << 24);
  EXPECT_EQ(t[3], 3u);
  EXPECT_EQ(t[4], 54u | D3D10_SB_INSTRUCTION_SATURATE_MASK | 8u << 24);
  EXPECT_EQ(t[12], 62u | 1u << 24);
  EXPECT_EQ(Program(D3D10_SB_PIXEL_SHADER).Finish()[0], 0x00000051u);
}

// The declarations of the 5.1 ranges carry id, bounds and the space.
TEST(DxbcProgram, RangeDeclarations) {
  Program p(D3D10_SB_PIXEL_SHADER);
  p.ConstantBuffer(1, 4, 4, 16, 4);
  p.Resource(0, D3D10_SB_RESOURCE_DIMENSION_TEXTURE2D, D3D10_SB_RETURN_TYPE_FLOAT, 0, kUnboundedRange, 2);
  p.Sampler(0, 0, kUnboundedRange, 3);
  const std::vector<uint32_t> t = p.Finish();
  const std::vector<uint32_t> expected = {
      89u | 7u << 24, 0x00308E46, 1, 4, 4, 16, 4,                              // cb1[4:4][16], space 4
      88u | 3u << 11 | 7u << 24, 0x00307000, 0, 0, 0xFFFFFFFF, 0x5555, 2,      // t0[0:*], space 2
      90u | 6u << 24, 0x00306000, 0, 0, 0xFFFFFFFF, 3};                        // s0[0:*], space 3
  // Skips the version and length tokens. In the resource declaration 0x5555 is the float return
  // type, 5, once for each of four components.
  EXPECT_EQ(std::vector<uint32_t>(t.begin() + 2, t.end()), expected);
}

// The built-in shaders: ISGN, OSGN and SHEX, sealed, with programs of the
// right kind whose instruction lengths add up.
TEST(DxbcBuiltins, ContainersAreWholeAndWalkable) {
  for (const auto& [bytes, kind] : {std::pair{FullScreenTriangleVertexShader(), 1u},
                                    std::pair{DepthResolvePixelShader(), 0u}}) {
    std::vector<ChunkView> chunks;
    ASSERT_EQ(ReadContainer(bytes.data(), bytes.size(), &chunks), ContainerError::None);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].fourcc, FourCC("ISGN"));
    EXPECT_EQ(chunks[1].fourcc, FourCC("OSGN"));
    ASSERT_EQ(chunks[2].fourcc, FourCC("SHEX"));
    const std::vector<uint32_t> t = Words(chunks[2]);
    // Version, length and at least one instruction have to be there before they are indexed below.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0] >> 16, kind);
    EXPECT_EQ(t[1], t.size());
    size_t at = 2, last = 0;
    while (at < t.size()) {
      // Bit 31 of an opcode token is the extended flag, so the length is masked to 7 bits.
      const uint32_t length = (t[at] >> 24) & 0x7F;
      // A zero length would keep the walk on the same token forever.
      ASSERT_GT(length, 0u);
      last = at;
      at += length;
    }
    // An instruction that claims more tokens than remain would carry the walk past the end.
    EXPECT_EQ(at, t.size());
    EXPECT_EQ(t[last], 62u | 1u << 24);  // ends with ret
  }
}

}  // namespace
}  // namespace dxbc
