/*
 * Takes the game's mix one block at a time and hands it to an XAudio2 voice. After a successful
 * Start, Submit notes the arrival, converts the block into the next ring buffer, feeds the
 * optional dump, applies the volume and queues it. The mutex guards the state these steps share,
 * while Queued reads just the atomic voice pointer.
 */
#include "audio/output/audio_output.h"

#include <windows.h>

#include <cstdlib>

#include "audio/output/stereo_downmix.h"
#include "audio/output/volume_setting.h"
#include "audio/output/xaudio_voice.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"

AudioOutputSettings AudioOutputSettingsFromEnvironment() {
  AudioOutputSettings settings;
  settings.volume = ParseVolume(std::getenv("VOSK_VOLUME"));
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(L"VOSK_AUDIODUMP", path, MAX_PATH * 4);
  // The call answers 0 for an unset variable and the size it needs when the buffer is too small,
  // so only a smaller count is the length of a path.
  if (n > 0 && n < MAX_PATH * 4) settings.dump_path.assign(path, n);
  return settings;
}

bool AudioOutput::Start(const AudioOutputSettings& settings) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (voice_.load(std::memory_order_acquire)) return true;
  if (attempted_) return false;
  attempted_ = true;
  volume_ = settings.volume;
  // A dump file that doesn't open is silently left out.
  if (!settings.dump_path.empty()) dump_.Open(settings.dump_path.c_str());
  IXAudio2SourceVoice* voice = OpenXAudioVoice();
  if (!voice) return false;
  // Pairs with the acquire load in Queued, which holds no lock: a thread that sees the pointer
  // also sees the voice set up behind it.
  voice_.store(voice, std::memory_order_release);
  return true;
}

bool AudioOutput::attempted() {
  std::lock_guard<std::mutex> hold(mutex_);
  return attempted_;
}

uint32_t AudioOutput::Queued() const {
  IXAudio2SourceVoice* voice = voice_.load(std::memory_order_acquire);
  return voice ? VoiceQueuedBuffers(voice) : 0;
}

void AudioOutput::Submit(const uint8_t* frame) {
  std::lock_guard<std::mutex> hold(mutex_);
  IXAudio2SourceVoice* voice = voice_.load(std::memory_order_relaxed);
  if (!voice) return;
  const uint32_t queued = VoiceQueuedBuffers(voice);
  const int64_t now = NowNs();
  statistics_.NoteArrival(queued, now);
  // With 32 queued, the next ring slot still belongs to the voice, so the block is dropped before
  // the ring moves.
  if (queued >= kMostQueuedBuffers) {
    statistics_.NoteDropped();
    return;
  }
  float* block = ring_[next_buffer_];
  next_buffer_ = (next_buffer_ + 1) % kRingBuffers;

  BlockPeaks peaks;
  peaks.window = statistics_.peak_level();
  ConvertRenderFrame(frame, block, peaks);
  statistics_.peak_level() = peaks.window;
  // frames_submitted_ doesn't count this block yet, so a hole in the second block is logged as
  // frame 1.
  const std::string hole = statistics_.NoteConverted(peaks.block, now, frames_submitted_, queued);
  if (!hole.empty()) Log("%s", hole.c_str());

  if (dump_.is_open()) {
    uint8_t stereo[kStereoBlockBytes];
    DownmixToStereoPcm16(block, stereo);
    dump_.Append(stereo, sizeof stereo);
  }
  // Has to follow the dump, because it scales the ring buffer in place.
  if (volume_ != 1.0f) ApplyVolume(block, volume_);
  VoiceQueueBlock(voice, block);
  ++frames_submitted_;

  const std::string line = statistics_.NoteSubmitted(frames_submitted_);
  if (!line.empty()) {
    Log("%s", line.c_str());
    dump_.RewriteHeader();
  }
}

AudioOutput::Snapshot AudioOutput::ReadSnapshot() {
  std::lock_guard<std::mutex> hold(mutex_);
  Snapshot s;
  s.frames_submitted = frames_submitted_;
  s.next_buffer = next_buffer_;
  s.dump_bytes = dump_.data_bytes();
  s.window = statistics_.window();
  s.previous_block_peak = statistics_.previous_block_peak();
  return s;
}

const float* AudioOutput::LastQueuedBlock() {
  std::lock_guard<std::mutex> hold(mutex_);
  return ring_[(next_buffer_ + kRingBuffers - 1) % kRingBuffers];
}

AudioOutput& TheAudioOutput() {
  static AudioOutput output;
  return output;
}

bool StartAudioOutput() {
  AudioOutput& output = TheAudioOutput();
  // Two threads can both find no attempt here; Start checks again under its lock, so only one
  // makes it.
  if (output.attempted()) return output.Start({});  // answers from the state alone
  return output.Start(AudioOutputSettingsFromEnvironment());
}

uint32_t QueuedAudioBuffers() { return TheAudioOutput().Queued(); }

void SubmitAudioFrame(const uint8_t* frame) { TheAudioOutput().Submit(frame); }
