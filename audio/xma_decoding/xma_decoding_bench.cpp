// One stereo 48 kHz context fed continuously with the test writer's packets
// and decoded by the worker threads into its ring, which the benchmark
// drains the way the game does, against a bare FFmpeg send/receive loop over
// the same packets. Items are samples per channel; "x_real_time" is items/s
// over 48000. Goal: at least 0.7x the bare loop and 100x real time.
//
// The ring is 31 output blocks of 256 bytes, the largest the record's 5-bit
// size field allows (a fair choice for a throughput figure); it holds 3
// stereo decoder blocks (1536 samples), so every 1536 samples take one
// hand-over between the game's thread and a worker. The game's side of it:
// watch the write offset in the record, then read offset := write offset
// (XMASetOutputBufferReadOffset), output valid again, used-up input buffers
// valid again, and XMAEnableContext, which moves the workers' work counter on
// (the ring is then empty and input valid; no other import wakes them). The
// context step on one thread shows the decoding path without the hand-over.
#include <benchmark/benchmark.h>
#include <immintrin.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "audio/xma/xma_decoder.h"
#include "audio/xma_decoding/test_support/xma_fixture.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/xma2_writer.h"

namespace {
constexpr uint32_t kPacketsPerBuffer = 16;
constexpr uint32_t kRingBlocks = 31;  // the largest output ring a record can name
constexpr double kRate = 48000;

std::vector<uint8_t> StereoPacket() {
  testkit::Xma2Stream stream;
  stream.rate = 48000;
  stream.channels = 2;
  return testkit::MakeXma2Packet(stream, 16);
}

struct Game {
  PPCFunc* create = FindGuestImport("XMACreateContext");
  PPCFunc* init = FindGuestImport("XMAInitializeContext");
  PPCFunc* enable = FindGuestImport("XMAEnableContext");
  PPCFunc* input0_valid = FindGuestImport("XMASetInputBuffer0Valid");
  PPCFunc* input1_valid = FindGuestImport("XMASetInputBuffer1Valid");
  PPCFunc* write_offset = FindGuestImport("XMAGetOutputBufferWriteOffset");
  PPCFunc* read_offset = FindGuestImport("XMASetOutputBufferReadOffset");
  PPCFunc* output_valid = FindGuestImport("XMASetOutputBufferValid");
  uint32_t record = 0;
  PPCContext ctx = testkit::MakeGuestContext();  // one guest stack for all the calls

  uint32_t Call(PPCFunc* f, uint32_t r4 = 0) {
    ctx.r3 = record;
    ctx.r4 = r4;
    f(ctx, GuestBase());
    return static_cast<uint32_t>(ctx.r3);
  }
};

// The context, made once: both input buffers hold the same 16 packets.
Game& TheGame() {
  static Game* game = [] {
    auto* g = new Game();
    testkit::GuestScratch(16);
    const std::vector<uint8_t> packet = StereoPacket();
    uint32_t inputs[2];
    for (uint32_t& input : inputs) {
      input = PhysicalHeapAlloc(kPacketsPerBuffer * 2048, 256, 4);
      for (uint32_t p = 0; p < kPacketsPerBuffer; ++p) {
        std::copy(packet.begin(), packet.end(), GuestToHost(input + 2048 * p));
      }
    }
    const uint32_t ring = PhysicalHeapAlloc(kRingBlocks * 256, 256, 4);
    const uint32_t out = testkit::GuestScratch(4);
    g->record = out;
    g->Call(g->create);
    g->record = LoadBE32(GuestToHost(out));
    const uint32_t init = testkit::GuestScratch(56);
    const uint32_t words[14] = {inputs[0], kPacketsPerBuffer, inputs[1], kPacketsPerBuffer, 0, ring,
                                kRingBlocks, 0, 0, 1, 3, 0, 0, 0};
    for (int k = 0; k < 14; ++k) StoreBE32(GuestToHost(init + 4 * k), words[k]);
    g->Call(g->init, init);
    g->Call(g->input0_valid);
    g->Call(g->input1_valid);
    g->Call(g->output_valid);
    g->Call(g->enable);
    return g;
  }();
  return *game;
}

void BM_WorkerDecodesIntoRing(benchmark::State& state) {
  Game& g = TheGame();
  if (!g.record) return state.SkipWithError("no context");
  uint32_t read = g.Call(g.write_offset);  // start from what is already there
  g.Call(g.read_offset, read);
  int64_t samples = 0;
  for (auto _ : state) {
    // At least one packet's worth of samples (8192) per iteration, in whole
    // rings of 1536: items count the samples drained.
    for (int64_t wanted = samples + 8192; samples < wanted;) {
      // Watched in the record itself, as the game may: polling through the
      // import would hold the Context's lock, which the workers only try.
      const uint32_t write = LoadBE32(GuestToHost(g.record)) >> 27;
      if (write == read) {  // the worker hasn't written yet
        _mm_pause();
        continue;
      }
      const uint32_t blocks = (write + kRingBlocks - read) % kRingBlocks;
      samples += blocks * 256 / 4;  // stereo: 4 bytes a sample
      read = write;
      g.Call(g.read_offset, read);
      g.Call(g.output_valid);
      // The game refills used-up buffers (their valid bits, W0 bits 20 and 21).
      const uint32_t w0 = LoadBE32(GuestToHost(g.record));
      if (!(w0 & 1u << 20)) g.Call(g.input0_valid);
      if (!(w0 & 1u << 21)) g.Call(g.input1_valid);
      g.Call(g.enable);
    }
  }
  state.SetItemsProcessed(samples);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
  // The input never runs out: no end of input, no resumption.
  state.counters["out_of_input"] = xma::XmaDecodingStatistics().times_out_of_input.load();
  state.counters["late_decoders"] = xma::XmaDecodingStatistics().decoders_opened_late.load();
}
BENCHMARK(BM_WorkerDecodesIntoRing)->UseRealTime();

// The same context step on the benchmark's own thread, the ring drained
// after each turn: the decoding path without the hand-over between threads.
void BM_ContextStepOnOneThread(benchmark::State& state) {
  testkit::XmaFixture f(2, 3, kRingBlocks);
  const testkit::Packets packets = testkit::RepeatPacket(StereoPacket(), kPacketsPerBuffer);
  f.SetInput(0, packets);
  f.SetInput(1, packets);
  int64_t samples = 0;
  for (auto _ : state) {
    for (int64_t wanted = samples + 8192; samples < wanted;) {
      f.Step();
      samples += static_cast<int64_t>(f.TakeOutput().size() / 2);
      if (!f.Record().Get(xma::kInput0Valid)) f.Record().Set(xma::kInput0Valid, 1);
      if (!f.Record().Get(xma::kInput1Valid)) f.Record().Set(xma::kInput1Valid, 1);
    }
  }
  state.SetItemsProcessed(samples);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContextStepOnOneThread)->UseRealTime();

void BM_BareFfmpegLoop(benchmark::State& state) {
  xma::Decoder d;
  if (!xma::OpenXmaDecoder(d, 0, 48000, 2)) return state.SkipWithError("no decoder");
  const std::vector<uint8_t> packet = StereoPacket();
  int64_t samples = 0;
  for (auto _ : state) {
    av_packet_unref(d.packet);
    av_new_packet(d.packet, 2048);
    std::copy(packet.begin(), packet.end(), d.packet->data);
    avcodec_send_packet(d.codec, d.packet);
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
      samples += d.frame->nb_samples;
      av_frame_unref(d.frame);
    }
  }
  xma::CloseXmaDecoder(d);
  state.SetItemsProcessed(samples);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareFfmpegLoop)->UseRealTime();

}  // namespace
