// Draws of the game's own shaders on the renderer's device, with the
// stand-in DXBC shaders as translations and the registers and guest memory
// set directly: the picture read back, the uploads the draws make and the
// skips of bad vertex buffers.
#include "gpu/draw/game_draw.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gpu/command/command_processor.h"
#include "gpu/draw/active_shaders.h"
#include "gpu/draw/draw_counters.h"
#include "gpu/draw/execute_draw.h"
#include "gpu/draw/skip_draw.h"
#include "gpu/edram/edram_registers.h"
#include "gpu/frame_upload.h"
#include "gpu/pipelines/get_pipeline.h"
#include "gpu/renderer/frame_slots.h"
#include "gpu/renderer/renderer_state.h"
#include "gpu/targets/edram_surfaces.h"
#include "tests/support/log_capture.h"
#include "tests/support/pm4_stream.h"
#include "tests/support/renderer_fixture.h"
#include "tests/support/standin_shaders.h"

namespace {

constexpr uint32_t kTriangleList = 4, kTriangleFan = 5, kQuadList = 13;
constexpr uint32_t kGreen = 0xFF00FF00, kBlack = 0xFF000000;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

class GameDraws : public testkit::RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ResetShadersForTests();
    ResetPipelinesForTests();
    ResetSkippedDrawsForTests();
    ResetGameDrawsForTests();
    const testkit::DrawShaderPair pair = testkit::UseFetchingDrawShaders(entries_);
    vertex_ = pair.vertex;
    pixel_ = pair.pixel;
    ActiveShaderState& a = ActiveShaders();
    a.key[0] = 0xABC;
    a.key[1] = 0xDEF;

    testkit::SetPlainDrawRegisters();
    const float green[4] = {0, 1, 0, 1};
    for (uint32_t i = 0; i < 4; ++i) Reg(kRegPixelAluConstants + i, Bits(green[i]));
    memory_ = pm4test::AllocPhysical(0x40000);
    indices_ = pm4test::AllocPhysical(4096);
    colour_ = GetEdramSurface(0, false, 720);
    ASSERT_NE(colour_, nullptr);
  }
  void TearDown() override {
    Flush();  // the recorded draws use the pipelines
    pm4test::FreePhysical(memory_);
    pm4test::FreePhysical(indices_);
    ActiveShaders() = ActiveShaderState{};
    ResetPipelinesForTests();
    ResetGameDrawsForTests();
    RendererFixture::TearDown();
  }
  // Vertices (x, y) as big-endian float4 at the block's start, fetch
  // constant 0 over `dwords` dwords of them in endian mode 2.
  void Vertices(const std::vector<std::pair<float, float>>& xy, uint32_t dwords = 0) {
    std::vector<uint32_t> words;
    for (const auto& [x, y] : xy) words.insert(words.end(), {Bits(x), Bits(y), Bits(0), Bits(1)});
    pm4test::Put(memory_, words);
    FetchConstant(memory_.physical, dwords ? dwords : static_cast<uint32_t>(words.size()));
  }
  static void FetchConstant(uint32_t physical, uint32_t dwords) {
    Reg(kRegFetchConstants, physical | 3);
    Reg(kRegFetchConstants + 1, dwords << 2 | 2);
  }
  static DrawPacket Auto(uint32_t primitive, uint32_t count) {
    DrawPacket p;
    p.primitive_type = primitive;
    p.index_count = count;
    p.source_select = 2;
    return p;
  }
  DrawPacket Indexed16(uint32_t primitive, const std::vector<uint16_t>& list) {
    std::vector<uint32_t> words((list.size() + 1) / 2);
    for (size_t i = 0; i < list.size(); ++i) words[i / 2] |= uint32_t{list[i]} << (i % 2 ? 0 : 16);
    pm4test::Put(indices_, words);
    DrawPacket p;
    p.primitive_type = primitive;
    p.index_count = static_cast<uint32_t>(list.size());
    p.source_select = 0;
    p.index_base = indices_.physical;
    p.index_endian = 1;  // big-endian halves
    return p;
  }
  uint32_t Pixel(uint32_t x, uint32_t y) { return testkit::TexelAt(Read(*colour_->texture), 1280, x, y); }
  uint64_t Skipped(uint64_t reason) {
    auto it = SkippedDraws().find(reason);
    return it == SkippedDraws().end() ? 0 : it->second.count;
  }
  void Clear() {
    ClearEdram(EdramClear{0, 1280, 0, false, 0, 720, false, 0, {0, 0, 0, 1}});
  }

  std::vector<std::unique_ptr<ShaderCacheEntry>> entries_;
  std::shared_ptr<ShaderDesc> vertex_, pixel_;
  pm4test::PhysicalBlock memory_, indices_;
  EdramSurface* colour_ = nullptr;
};

TEST_F(GameDraws, TriangleAndQuadAreDrawnAndReadBack) {
  Clear();
  testkit::LogCapture log;
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, {-0.9f, 0.6f}, {-0.6f, 0.6f}, {-0.6f, 0.9f}, {-0.9f, 0.9f}});
  RunDraw(Auto(kTriangleList, 3));
  RunDraw(Indexed16(kQuadList, {3, 4, 5, 6}));
  EXPECT_TRUE(SkippedDraws().empty());
  EXPECT_EQ(::GameDraws().recorded, 2u);
  EXPECT_EQ(Pixel(640, 400), kGreen);
  EXPECT_EQ(Pixel(160, 90), kGreen) << "the quad";
  EXPECT_EQ(Pixel(20, 700), kBlack);
  EXPECT_EQ(Pixel(160, 200), kBlack);
  EXPECT_EQ(log.Count("host render: draw 0: prim 4, 3 vertices"), 1u);
  EXPECT_EQ(log.Count("host render: draw 1: prim 13, 4 vertices"), 1u);
  EXPECT_EQ(log.Count("host render: pipeline 1: vertex 0000000000001000 + pixel 0000000000002000, 1 inputs"), 1u);
  EXPECT_EQ(colour_->draw_stamp, 2u);
}

TEST_F(GameDraws, FanIsDrawnAsTrianglesAroundItsFirstVertex) {
  Clear();
  // A fan over a square: i0 in the centre-left... the square's four corners.
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, 0.4f}});
  RunDraw(Indexed16(kTriangleFan, {0, 1, 2, 3}));
  EXPECT_EQ(Pixel(640, 360), kGreen);
  EXPECT_EQ(Pixel(400, 250), kGreen) << "the second triangle, i0 i2 i3";
  EXPECT_EQ(Pixel(100, 100), kBlack);
}

TEST_F(GameDraws, IndexCountZeroRecordsNothing) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  RunDraw(Auto(kTriangleList, 0));
  EXPECT_EQ(::GameDraws().recorded, 0u);
  EXPECT_TRUE(SkippedDraws().empty());
}

TEST_F(GameDraws, BadVertexBuffersAreSkippedAsSix) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  struct Case {
    uint32_t physical, dwords;
  } cases[] = {
      {memory_.physical, 0},
      {memory_.physical, 0x400001},
      {memory_.physical, 0x40000 / 4 + 1},  // one dword past the mapped block
      {0x1FFF0000, 12},                      // nothing there
  };
  uint64_t expected = 0;
  for (const Case& c : cases) {
    FetchConstant(c.physical, c.dwords);
    RunDraw(Auto(kTriangleList, 3));
    EXPECT_EQ(Skipped(6), ++expected) << c.physical << " " << c.dwords;
  }
  EXPECT_EQ(::GameDraws().recorded, 0u);
}

// Buffers of 64 dwords or more are uploaded once a frame; smaller ones for
// every draw. Constants are shared by the frame's draws while unchanged.
TEST_F(GameDraws, UploadsAreSharedWithinAFrame) {
  std::vector<std::pair<float, float>> xy(50, {0, 0});
  xy[0] = {-0.5f, -0.5f};
  xy[1] = {0.5f, -0.5f};
  xy[2] = {0, 0.5f};
  struct Case {
    uint32_t dwords;
    uint64_t bytes_after_two;
  } cases[] = {{200, 800}, {40, 320}};
  for (const Case& c : cases) {
    ResetGameDrawsForTests();
    Vertices(xy, c.dwords);
    RunDraw(Auto(kTriangleList, 3));
    const uint64_t used_after_one = Renderer().upload.used;
    RunDraw(Auto(kTriangleList, 3));
    EXPECT_EQ(::GameDraws().vertex_bytes, c.bytes_after_two) << c.dwords;
    const uint64_t second = Renderer().upload.used - used_after_one;
    EXPECT_LT(second, 4096u) << "the constant groups are not uploaded again";
  }
  // A change of the pixel constants uploads that group again.
  const uint64_t before = Renderer().upload.used;
  ++TheCommandProcessor().constant_changes[1];
  RunDraw(Auto(kTriangleList, 3));
  EXPECT_GE(Renderer().upload.used - before, 4096u);
  // So does the next frame.
  const uint64_t bytes = ::GameDraws().vertex_bytes;
  ++Renderer().frame_number;
  Vertices(xy, 200);
  RunDraw(Auto(kTriangleList, 3));
  RunDraw(Auto(kTriangleList, 3));
  EXPECT_EQ(::GameDraws().vertex_bytes, bytes + 800) << "one upload in the new frame";
}

TEST_F(GameDraws, NoSurfaceIsReasonTenAndLogged) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  Reg(RB_SURFACE_INFO, 0);  // pitch 0: no surface
  testkit::LogCapture log;
  RunDraw(Auto(kTriangleList, 3));
  EXPECT_EQ(Skipped(10), 1u);
  EXPECT_EQ(log.Count("host render: no render target: mode 4 mask F surface 00000000"), 1u);
}

TEST_F(GameDraws, EmptyViewportIsReasonSeven) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  Reg(0x210F, 0);
  RunDraw(Auto(kTriangleList, 3));
  EXPECT_EQ(Skipped(7), 1u);
}

// Bit 31 of the scissor's top-left drops the window offset from the
// scissor; the vertices still move by it when the mode register says so.
TEST_F(GameDraws, WindowOffsetMovesTheViewportAndTheScissorUnlessDropped) {
  struct Case {
    uint32_t top_left;
    uint32_t at_700;
  } cases[] = {{0x80000000, kBlack}, {0, kGreen}};
  for (const Case& c : cases) {
    Clear();
    Vertices({{-1, -1}, {3, -1}, {-1, 3}});
    Reg(PA_SC_WINDOW_OFFSET, 200);
    Reg(PA_SU_SC_MODE_CNTL, 1u << 16);
    Reg(PA_SC_WINDOW_SCISSOR_TL, c.top_left);
    Reg(PA_SC_WINDOW_SCISSOR_BR, 640 | 720u << 16);
    RunDraw(Auto(kTriangleList, 3));
    EXPECT_EQ(Pixel(100, 360), kBlack) << "left of the moved viewport";
    EXPECT_EQ(Pixel(400, 360), kGreen);
    EXPECT_EQ(Pixel(700, 360), c.at_700) << c.top_left;
  }
}

// Indices past a 1000-vertex buffer, the largest 20000: two chunks of the
// buffer are uploaded and index 16384 + i reads vertex i.
TEST_F(GameDraws, FarIndicesReadTheBufferAgainInTheNextChunk) {
  Clear();
  std::vector<std::pair<float, float>> xy(1000, {0, 0});
  xy[0] = {-0.5f, -0.5f};
  xy[1] = {0.5f, -0.5f};
  xy[2] = {0, 0.5f};
  Vertices(xy);
  pm4test::Put(indices_, {16384, 16385, 16386, 20000, 20000, 20000});
  DrawPacket p;
  p.primitive_type = kTriangleList;
  p.index_count = 6;
  p.source_select = 0;
  p.index_base = indices_.physical;
  p.index_32bit = true;
  p.index_endian = 2;
  RunDraw(p);
  EXPECT_TRUE(SkippedDraws().empty());
  EXPECT_EQ(::GameDraws().vertex_bytes, 2u * 16000);
  EXPECT_EQ(Pixel(640, 400), kGreen);
  EXPECT_EQ(Pixel(20, 700), kBlack);
}

TEST_F(GameDraws, IndexSourceOneIsReasonEight) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  DrawPacket p = Indexed16(kTriangleList, {0, 1, 2});
  p.source_select = 1;
  RunDraw(p);
  EXPECT_EQ(Skipped(8), 1u);
}

// Indices past the buffer's end are read from its start again only while
// the largest index stays below 1,048,576; from there on the draw is reason 12.
TEST_F(GameDraws, FarIndexPastTheBufferFromOneMillionIsReasonTwelve) {
  struct Case {
    uint32_t largest;
    uint64_t skipped, recorded;
  } cases[] = {{1048575, 0, 1}, {1048576, 1, 1}, {2000000, 2, 1}};
  std::vector<std::pair<float, float>> xy(1000, {0, 0});
  Vertices(xy);
  for (const Case& c : cases) {
    pm4test::Put(indices_, {0, 1, c.largest});
    DrawPacket p;
    p.primitive_type = kTriangleList;
    p.index_count = 3;
    p.source_select = 0;
    p.index_base = indices_.physical;
    p.index_32bit = true;
    p.index_endian = 2;
    RunDraw(p);
    EXPECT_EQ(Skipped(12), c.skipped) << c.largest;
    EXPECT_EQ(::GameDraws().recorded, c.recorded) << c.largest;
  }
  EXPECT_EQ(SkippedDraws().size(), 1u) << "no other reason";
}

// A full upload buffer ends the draw without a skip reason, whichever
// upload finds it full (indices, vertices, constants), and says so once a
// frame.
TEST_F(GameDraws, FullUploadBufferEndsTheDrawQuietlyAndLogsOnceAFrame) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, {0.5f, 0.5f}});  // 16 dwords, uploaded per draw
  struct Case {
    const char* what;
    uint64_t room;  // bytes left in the upload buffer
    bool indexed;
  } cases[] = {{"indices", 0, true}, {"vertices", 0, false}, {"constants", 64, false}};
  testkit::LogCapture log;
  size_t frames = 0;
  for (const Case& c : cases) {
    // A new frame: the buffer empties and may say it is full again.
    ClearFrameCommandsBegun();
    ++Renderer().frame_number;
    BeginFrameCommands();
    ++frames;
    const uint64_t vertex_bytes = ::GameDraws().vertex_bytes;
    for (int draw = 0; draw < 2; ++draw) {
      Renderer().upload.used = kUploadBufferBytes - c.room;
      RunDraw(c.indexed ? Indexed16(kQuadList, {0, 1, 2, 3}) : Auto(kTriangleList, 3));
    }
    EXPECT_TRUE(SkippedDraws().empty()) << c.what;
    EXPECT_EQ(::GameDraws().recorded, 0u) << c.what;
    EXPECT_EQ(log.Count("host render: upload buffer full this frame"), frames) << c.what;
    if (c.room != 0) {
      EXPECT_EQ(::GameDraws().vertex_bytes, vertex_bytes + 2 * 64) << "the vertices fit";
    }
  }
  // With room again the same draw is recorded.
  Renderer().upload.used = 0;
  RunDraw(Auto(kTriangleList, 3));
  EXPECT_EQ(::GameDraws().recorded, 1u);
}

// The per-phase statistics of the periodic report: a recorded indexed draw
// spends cycles in every phase and counts its vertex bytes; a draw skipped
// at the viewport-enable check reaches none of the phases.
TEST_F(GameDraws, DrawsAddTheirPhasesToTheStatistics) {
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}, {0.5f, 0.5f}});
  TakeDrawCycles();
  RunDraw(Indexed16(kQuadList, {0, 1, 2, 3}));
  ASSERT_EQ(::GameDraws().recorded, 1u);
  const DrawCycles d = TakeDrawCycles();
  EXPECT_EQ(d.draw_count, 1u);
  EXPECT_EQ(d.vertex_bytes, 64u);
  EXPECT_GT(d.indices, 0u);
  EXPECT_GT(d.vertex_upload, 0u);
  EXPECT_GT(d.textures, 0u);
  EXPECT_GT(d.constants, 0u);
  EXPECT_GT(d.recording, 0u);
  EXPECT_GE(d.draws, d.indices + d.vertex_upload + d.textures + d.constants + d.recording);
  EXPECT_EQ(d.resolves, 0u);

  Reg(0x2206, 0x1F);
  RunDraw(Indexed16(kQuadList, {0, 1, 2, 3}));
  const DrawCycles skipped = TakeDrawCycles();
  EXPECT_EQ(Skipped(3), 1u);
  EXPECT_EQ(skipped.draw_count, 1u);
  EXPECT_GT(skipped.draws, 0u);
  EXPECT_EQ(skipped.indices + skipped.vertex_upload + skipped.textures + skipped.constants + skipped.recording, 0u);
  EXPECT_EQ(skipped.vertex_bytes, 0u);
  EXPECT_EQ(TakeDrawCycles().draw_count, 0u) << "taking starts again from zero";
}

// VOSK_SKIPSHADER=1A2B,ff (read once per process: its own CTest entry)
// skips every draw whose vertex or pixel shader has one of the keys.
TEST_F(GameDraws, ShaderKeysOfTheSkipListAreReasonEleven) {
  const char* keys = std::getenv("VOSK_SKIPSHADER");
  if (!keys || std::string(keys) != "1A2B,ff") GTEST_SKIP() << "runs with VOSK_SKIPSHADER=1A2B,ff";
  Vertices({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}});
  struct Case {
    uint64_t vertex, pixel;
    bool skipped;
  } cases[] = {{0x1000, 0x2000, false}, {0x1A2B, 0x2000, true}, {0x1000, 0xFF, true},
               {0xFF, 0x1A2B, true},    {0x1A2C, 0xFE, false},  {0x1A2B00, 0xFF00, false}};
  uint64_t skipped = 0, recorded = 0;
  for (const Case& c : cases) {
    vertex_->key = c.vertex;
    pixel_->key = c.pixel;
    RunDraw(Auto(kTriangleList, 3));
    skipped += c.skipped;
    recorded += !c.skipped;
    EXPECT_EQ(Skipped(11), skipped) << std::hex << c.vertex << " " << c.pixel;
    EXPECT_EQ(::GameDraws().recorded, recorded) << std::hex << c.vertex << " " << c.pixel;
  }
}

}  // namespace
