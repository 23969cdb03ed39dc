// Microcode loads find the shaders the creation hook registered: a vertex
// microcode whose fetch instructions the game's library patched matches by
// the fallback, then directly under its own key.
#include <gtest/gtest.h>

#include <cstring>

#include "gpu/draw/active_shaders.h"
#include "gpu/shader_cache/shader_hooks.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/xenos_blob_writer.h"

namespace {

void OwnBody(PPCContext&, uint8_t*) {}

TEST(LoadShader, PatchedMicrocodeMatchesByTheFallbackThenDirectly) {
  ResetShadersForTests();
  SetShaderArchive(ShaderArchive{});
  testkit::XenosBlobFields fields;
  fields.vertex = true;
  fields.microcode = {0x10, 0x20, 0x30, 0x11111111, 0x22222222, 0x33333333, 0x40, 0x50, 0x60};
  fields.fetches = {{0, 0, 1}};
  const std::string blob = testkit::MakeXenosShaderBlob(fields);
  const pm4test::PhysicalBlock block = pm4test::AllocPhysical(4096);
  std::memcpy(GuestToHost(block.guest), blob.data(), blob.size());
  PPCContext c{};
  c.r3 = block.guest;
  ShaderCreationHook(c, GuestBase(), &OwnBody);
  auto& by_key = Shaders().by_key;
  auto created = by_key.find(MicrocodeKey(fields.microcode.data(), 9));
  ASSERT_NE(created, by_key.end());

  std::vector<uint32_t> patched = fields.microcode;
  patched[3] = 0xAAAA;  // instruction 1: the fetch the library patched
  patched[4] = 0xBBBB;
  SelectShader(0, patched.data(), 9);
  EXPECT_EQ(ActiveShaders().vertex, created->second);
  ASSERT_EQ(by_key.count(MicrocodeKey(patched.data(), 9)), 1u) << "remembered under the patched key";
  // Direct hit: the stored microcode no longer matters.
  created->second->microcode.assign(9, 0);
  SelectShader(0, patched.data(), 9);
  EXPECT_EQ(ActiveShaders().vertex, created->second);
  // An unpatched blank fetch in place of another instruction also matches.
  std::vector<uint32_t> blank = fields.microcode;
  created->second->microcode = fields.microcode;
  blank[6] = 0xC8000000;
  blank[7] = 0x00000000;
  blank[8] = 0x02000000;
  SelectShader(0, blank.data(), 9);
  EXPECT_EQ(ActiveShaders().vertex, created->second);
  pm4test::FreePhysical(block);
  ResetShadersForTests();
}

}  // namespace
