// The shader-creation hook on guest memory: where it finds the blob, what it
// registers, the size and offset checks, the missing-translation message, and
// the microcode loads that find what it registered.
#include "gpu/shader_cache/shader_hooks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gpu/shader_cache/shader_desc.h"
#include "gpu/xxh3.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/standin_shader_archive.h"
#include "tests/support/xenos_blob_writer.h"

namespace {

// OwnBody stands in for the game's function: it saves the r3 it was given and then overwrites it,
// so Call can check both that the hook passed r3 on and that the body's result survives.
int g_body_runs = 0;
uint64_t g_body_r3 = 0;
void OwnBody(PPCContext& c, uint8_t*) {
  ++g_body_runs;
  g_body_r3 = c.r3;
  c.r3 = 0xB0D1;
}

// Each test starts with an empty registry, an empty archive and a guest block that holds a blob of
// the largest accepted size, 0x100000 bytes, with 0x2000 bytes to spare.
class ShaderHook : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShaderRegistryForTests();
    g_body_runs = 0;
    block_ = pm4test::AllocPhysical(0x102000);
    SetShaderArchive(ShaderArchive{});
  }
  void TearDown() override {
    SetShaderArchive(ShaderArchive{});
    pm4test::FreePhysical(block_);
    ResetShaderRegistryForTests();
  }
  // The blob at the block's start (+ offset).
  uint32_t Place(const std::string& blob, uint32_t offset = 0) {
    // Offset plus blob size must stay within the block's 0x102000 bytes.
    std::memcpy(GuestToHost(block_.guest + offset), blob.data(), blob.size());
    return block_.guest + offset;
  }
  // Runs the hook with the other registers zero. Both checks run on each call, so they also cover
  // the calls that register nothing.
  void Call(uint64_t r3, uint64_t r4 = 0, uint64_t r5 = 0) {
    PPCContext c{};
    c.r3 = r3;
    c.r4 = r4;
    c.r5 = r5;
    ShaderCreationHook(c, GuestBase(), &OwnBody);
    EXPECT_EQ(c.r3, 0xB0D1u) << "the game's body answers";
    EXPECT_EQ(g_body_r3, r3) << "arguments unchanged";
  }
  // Counts microcode keys, so pixel and vertex shaders both show up here, unlike in the by-length
  // map.
  static size_t Registered() {
    AcquireSRWLockShared(&Shaders().lock);
    const size_t n = Shaders().by_key.size();
    ReleaseSRWLockShared(&Shaders().lock);
    return n;
  }
  // Rebuilds the registry key as the hook does, from host-order words, so a test can look a shader
  // up without its blob. Null means not registered. It takes no lock because the tests call the
  // hook on their own thread.
  static std::shared_ptr<ShaderDesc> ByMicrocode(const std::vector<uint32_t>& words) {
    auto it = Shaders().by_key.find(XXH3_64bits(words.data(), 4 * words.size()));
    return it == Shaders().by_key.end() ? nullptr : it->second;
  }
  // Nine words make three three-word instructions. A fetch is given as usage, usage index and
  // instruction, and a sampler record as first register and count; 14 with count 4 deliberately
  // runs past the limit of 16.
  static testkit::XenosBlobFields Vertex() {
    testkit::XenosBlobFields s;
    s.vertex = true;
    s.microcode = {0x10, 0x20, 0x30, 0x11111111, 0x22222222, 0x33333333, 0x40, 0x50, 0x60};
    s.fetches = {{0, 0, 1}, {5, 0, 2}};
    s.samplers = {{14, 4}};
    return s;
  }

  pm4test::PhysicalBlock block_;
};

TEST_F(ShaderHook, BlobInR4WithASmallR3IsRegistered) {
  const std::string blob = testkit::MakeXenosShaderBlob(Vertex());
  const uint32_t at = Place(blob);
  testkit::LogCapture log;
  // r3 is skipped because 3 is below 0x10000, and the search ends at r4 before r5 is looked at.
  Call(3, at, 0x20000000);
  EXPECT_EQ(g_body_runs, 1);
  std::shared_ptr<ShaderDesc> d = ByMicrocode(Vertex().microcode);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->pixel);
  // The record's own key covers the blob's bytes as they lie in guest memory, unlike the map key,
  // which covers the byte-swapped microcode.
  EXPECT_EQ(d->key, XXH3_64bits(blob.data(), blob.size()));
  EXPECT_EQ(d->microcode, Vertex().microcode);
  ASSERT_EQ(d->vertex_fetches.size(), 2u);
  EXPECT_EQ(d->vertex_fetches[1].usage, 5u);
  // The record would reach register 18 and is cut at 16, which leaves 14 and 15. Vertex samplers
  // start at bit 16, so these are bits 30 and 31.
  EXPECT_EQ(d->texture_mask, (1u << 30) | (1u << 31));
  EXPECT_EQ(d->cache_entry, nullptr);
  // The by-length map is keyed by the count of microcode words, here 9, not by bytes.
  EXPECT_EQ(Shaders().vertex_by_length.count(9), 1u);
  char line[128];
  std::snprintf(line, sizeof line, "host render: vertex shader %016llX has no translation in the shader cache",
                static_cast<unsigned long long>(d->key));
  EXPECT_EQ(log.Count(line), 1u);
}

TEST_F(ShaderHook, TranslationIsFoundInTheArchive) {
  testkit::XenosBlobFields fields;
  fields.microcode = {7, 8, 9};
  const std::string blob = testkit::MakeXenosShaderBlob(fields);
  const uint64_t key = XXH3_64bits(blob.data(), blob.size());
  // Neighbours one below and one above the key show that an exact match is needed. The three
  // translations differ in length, so the size of 2 checked below identifies the middle one.
  const std::string archive = testkit::MakeShaderArchive({{key - 1, "a"}, {key, "bb"}, {key + 1, "ccc"}});
  ShaderArchive views;
  ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views));
  SetShaderArchive(views);
  testkit::LogCapture log;
  Call(Place(blob));
  std::shared_ptr<ShaderDesc> d = ByMicrocode(fields.microcode);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->pixel);
  ASSERT_NE(d->cache_entry, nullptr);
  EXPECT_EQ(d->cache_entry->key, key);
  EXPECT_EQ(d->cache_entry->size, 2u);
  EXPECT_TRUE(d->microcode.empty()) << "pixel shaders keep no microcode";
  EXPECT_EQ(Shaders().vertex_by_length.size(), 0u);
  EXPECT_EQ(log.Count("has no translation"), 0u);
}

TEST_F(ShaderHook, SizeLimitsAndWhereTheBlobIs) {
  struct Case {
    const char* what;
    uint32_t data_size;  // header is 32 bytes
    bool registered;
  } cases[] = {
      {"sum exactly 0x100000", 0x100000 - 32, true},
      {"sum 0x100001", 0x100001 - 32, false},
  };
  for (const Case& c : cases) {
    // Without the reset, the record of the first case would still be counted in the second, which
    // expects none.
    ResetShaderRegistryForTests();
    testkit::XenosBlobFields fields;
    fields.microcode = {1, 2, 3};
    std::string blob = testkit::MakeXenosShaderBlob(fields);
    blob.resize(32 + c.data_size, '\0');
    // Rewrites the big-endian data size at +8 to match the padding. With the 32-byte header the
    // first case sums to exactly 0x100000, the largest size the hook accepts.
    for (int i = 0; i < 4; ++i) blob[8 + i] = static_cast<char>(c.data_size >> (8 * (3 - i)));
    Call(Place(blob));
    EXPECT_EQ(Registered(), c.registered ? 1u : 0u) << c.what;
  }
  ResetShaderRegistryForTests();
  Call(0x8000, 0, 0);  // below 0x10000
  const uint32_t at = Place(testkit::MakeXenosShaderBlob(Vertex()));
  // One byte in, the candidate begins with 0x2A instead of 0x10; r4 and r5 are 0 and fall below
  // the address limit.
  Call(at + 1);  // no magic there
  EXPECT_EQ(Registered(), 0u);
  Call(0, 0, at);
  EXPECT_EQ(Registered(), 1u) << "r5 is the last candidate";
  // Two calls from the size cases and three after them; resetting the registry leaves this counter
  // alone.
  EXPECT_EQ(g_body_runs, 5);
}

// Offsets inside the blob that point past its end: nothing is registered and
// the game's body still runs.
TEST_F(ShaderHook, OffsetsPastTheBlobRegisterNothing) {
  std::string blob = testkit::MakeXenosShaderBlob(Vertex());
  const uint32_t info_at = 0x00FFFFF0;  // the shader-info block, far past the end
  // Only the big-endian offset at +24 changes. The size fields still agree, so the blob gets as
  // far as the reader's range check on that offset.
  for (int i = 0; i < 4; ++i) blob[24 + i] = static_cast<char>(info_at >> (8 * (3 - i)));
  Call(Place(blob));
  EXPECT_EQ(Registered(), 0u);
  EXPECT_EQ(g_body_runs, 1);
}

// The second call stops at the microcode lookup, so it neither logs again nor adds a second
// by-length entry.
TEST_F(ShaderHook, SameShaderTwiceSaysNoTranslationOnce) {
  const uint32_t at = Place(testkit::MakeXenosShaderBlob(Vertex()));
  testkit::LogCapture log;
  Call(at);
  std::shared_ptr<ShaderDesc> first = ByMicrocode(Vertex().microcode);
  Call(at);
  EXPECT_EQ(log.Count("has no translation in the shader cache"), 1u);
  // Compares pointers, so an equal but newly made record would fail here.
  EXPECT_EQ(ByMicrocode(Vertex().microcode), first);
  EXPECT_EQ(Shaders().vertex_by_length.size(), 1u);
  EXPECT_EQ(g_body_runs, 2);
}

// The stand-in game's blobs, created through the hook, find their
// translations in the stand-in shaders.bin (same bytes, same keys).
TEST_F(ShaderHook, StandinBlobsFindTheirTranslations) {
  const std::string archive = testkit::MakeStandinShaderArchive();
  ShaderArchive views;
  ASSERT_TRUE(CheckShaderArchive(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), &views));
  SetShaderArchive(views);
  testkit::LogCapture log;
  uint32_t offset = 0;
  for (const testkit::StandinShader& s : testkit::StandinShaders()) {
    const std::string blob = testkit::MakeXenosShaderBlob(s.blob);
    Call(Place(blob, offset));
    // Gives each blob its own guest address, so a later one does not overwrite an earlier one as
    // long as blobs stay within 4096 bytes.
    offset += 4096;
    std::shared_ptr<ShaderDesc> d = ByMicrocode(s.blob.microcode);
    ASSERT_NE(d, nullptr) << s.name;
    ASSERT_NE(d->cache_entry, nullptr) << s.name;
    // Comparing sizes checks that the entry belongs to this shader, beyond some entry having been
    // found.
    EXPECT_EQ(d->cache_entry->size, s.translation.size()) << s.name;
    EXPECT_EQ(d->pixel, !s.blob.vertex) << s.name;
  }
  EXPECT_EQ(log.Count("has no translation"), 0u);
}

}  // namespace
