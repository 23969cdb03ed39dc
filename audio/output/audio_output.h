// The process's sound output: started lazily by the first render-driver
// client thread, never retried after a failure and never torn down. Blocks
// go through a ring of 32 static buffers that the voice plays in place; a
// buffer is rewritten only while fewer than 32 are queued, so never while
// the voice still holds it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "audio/output/output_statistics.h"
#include "audio/output/render_frame.h"
#include "audio/output/wav_dump.h"

struct IXAudio2SourceVoice;

constexpr uint32_t kRingBuffers = 32;
// Voice buffers that the host never lets the game run ahead of.
constexpr uint32_t kMostQueuedBuffers = kRingBuffers;

struct AudioOutputSettings {
  float volume = 1.0f;
  std::wstring dump_path;  // empty: no dump
};
// VOSK_VOLUME and VOSK_AUDIODUMP.
AudioOutputSettings AudioOutputSettingsFromEnvironment();

class AudioOutput {
 public:
  // True while a voice exists; the first call makes the one attempt.
  bool Start(const AudioOutputSettings& settings);
  bool attempted();
  // The voice's queued buffers, 0 without a voice; takes no lock.
  uint32_t Queued() const;
  // Converts and queues one frame (6144 bytes of guest memory); nothing
  // happens without a voice.
  void Submit(const uint8_t* frame);

  // For tests: the counters, the window so far and the last buffer handed
  // to the voice (after the volume).
  struct Snapshot {
    uint32_t frames_submitted = 0;
    uint32_t next_buffer = 0;
    uint32_t dump_bytes = 0;
    WindowStatistics window;
    float previous_block_peak = 0;
  };
  Snapshot ReadSnapshot();
  const float* LastQueuedBlock();

 private:
  std::mutex mutex_;
  bool attempted_ = false;
  std::atomic<IXAudio2SourceVoice*> voice_{nullptr};
  float volume_ = 1.0f;
  WavDump dump_;
  alignas(64) float ring_[kRingBuffers][kBlockFloats] = {};
  uint32_t next_buffer_ = 0;
  uint32_t frames_submitted_ = 0;
  OutputStatistics statistics_;
};

// The one output of the process.
AudioOutput& TheAudioOutput();
bool StartAudioOutput();
uint32_t QueuedAudioBuffers();
void SubmitAudioFrame(const uint8_t* frame);
