/*
 * Brings up one playback voice in steps that each need the one before: COM, a check for a default
 * output device, the engine, the mastering voice, then the source voice. A single HRESULT carries
 * the first failure past the remaining steps to one log line. The queue functions work on the
 * returned voice alone and need a non-null one.
 */
#include "audio/output/xaudio_voice.h"

#include <windows.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <xaudio2.h>

#include "audio/output/render_frame.h"
#include "runtime/log/log.h"

namespace {
// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT; the mingw libraries don't carry it.
constexpr GUID kSubtypeIeeeFloat = {0x00000003, 0x0000, 0x0010,
                                    {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr UINT32 kAnyProcessor = 1;
constexpr DWORD kXAudio2Version = 0x0A000010;  // the Windows 10 version the engine is asked for
constexpr DWORD kSearchSystem32 = 0x800;      // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr AUDIO_STREAM_CATEGORY kGameEffects = static_cast<AUDIO_STREAM_CATEGORY>(6);
constexpr UINT32 kNoSamplesPlayed = 0x100;  // XAUDIO2_VOICE_NOSAMPLESPLAYED

using CreateWithVersionInfoFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, UINT32, DWORD);
using CreateFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, UINT32);

// Error 126 (0x7E) becomes 0x8007007E. Even error 0 gives a failure value, 0x80070000, so a caller
// can't mistake it for success. Call it before anything else can change the thread's last error.
HRESULT LastErrorAsHresult() {
  return static_cast<HRESULT>(0x80070000u | (GetLastError() & 0xFFFFu));
}

// Wine's XAudio2 crashes inside CreateMasteringVoice when there is no output
// device at all; the device enumerator answers cleanly first.
HRESULT DefaultRenderDevice() {
  IMMDeviceEnumerator* devices = nullptr;
  HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  IMMDevice* device = nullptr;
  hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, &device);
  // Only the answer counts; the device itself isn't kept.
  if (device) device->Release();
  devices->Release();
  return hr;
}

// Prefers the entry point that takes a version and falls back to the plain one. The library handle
// is not freed, because the engine's code runs from it.
HRESULT CreateEngine(IXAudio2** engine) {
  HMODULE library = LoadLibraryExW(L"xaudio2_9.dll", nullptr, kSearchSystem32);
  if (!library) return LastErrorAsHresult();
  if (auto with_version = reinterpret_cast<CreateWithVersionInfoFn>(
          reinterpret_cast<void*>(GetProcAddress(library, "XAudio2CreateWithVersionInfo")))) {
    return with_version(engine, 0, kAnyProcessor, kXAudio2Version);
  }
  if (auto create = reinterpret_cast<CreateFn>(
          reinterpret_cast<void*>(GetProcAddress(library, "XAudio2Create")))) {
    return create(engine, 0, kAnyProcessor);
  }
  return LastErrorAsHresult();
}

// Describes one block: six 4-byte floats make a 24-byte sample frame, and 48000 * 24 is 1152000
// bytes per second.
WAVEFORMATEXTENSIBLE BlockFormat() {
  WAVEFORMATEXTENSIBLE f{};
  f.Format.wFormatTag = 0xFFFE;  // WAVE_FORMAT_EXTENSIBLE
  f.Format.nChannels = kBlockChannels;
  f.Format.nSamplesPerSec = 48000;
  f.Format.nAvgBytesPerSec = 48000 * 24;
  f.Format.nBlockAlign = 24;
  f.Format.wBitsPerSample = 32;
  // The bytes that follow the basic format: 2 for the valid bits, 4 for the channel mask, 16 for
  // the subformat.
  f.Format.cbSize = 22;
  f.Samples.wValidBitsPerSample = 32;
  // Six bits are set, matching nChannels; interleaved samples follow the bits from lowest to
  // highest.
  f.dwChannelMask = 0x60F;  // front left, front right, centre, low frequency, side left, side right
  f.SubFormat = kSubtypeIeeeFloat;
  return f;
}
}  // namespace

IXAudio2SourceVoice* OpenXAudioVoice() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // already initialised is fine
  HRESULT hr = DefaultRenderDevice();
  IXAudio2* engine = nullptr;
  IXAudio2MasteringVoice* master = nullptr;
  if (SUCCEEDED(hr)) hr = CreateEngine(&engine);
  if (SUCCEEDED(hr)) {
    hr = engine->CreateMasteringVoice(&master, XAUDIO2_DEFAULT_CHANNELS, XAUDIO2_DEFAULT_SAMPLERATE,
                                      0, nullptr, nullptr, kGameEffects);
  }
  if (FAILED(hr)) {
    Log("audio: no output device (XAudio2 error %08X); running silent", static_cast<unsigned>(hr));
    return nullptr;
  }
  const WAVEFORMATEXTENSIBLE format = BlockFormat();
  IXAudio2SourceVoice* voice = nullptr;
  // With no send list the voice plays into the mastering voice, which therefore has to exist
  // first.
  hr = engine->CreateSourceVoice(&voice, &format.Format, 0, 2.0f, nullptr, nullptr, nullptr);
  if (FAILED(hr)) {
    Log("audio: can't create a 5.1 voice (XAudio2 error %08X); running silent",
        static_cast<unsigned>(hr));
    return nullptr;
  }
  voice->Start(0, 0);
  XAUDIO2_VOICE_DETAILS details{};
  master->GetVoiceDetails(&details);
  Log("audio: XAudio2 output, %u channels at %u Hz on the device",
      static_cast<unsigned>(details.InputChannels), static_cast<unsigned>(details.InputSampleRate));
  return voice;  // engine and voices live as long as the process
}

uint32_t VoiceQueuedBuffers(IXAudio2SourceVoice* voice) {
  XAUDIO2_VOICE_STATE state{};
  voice->GetState(&state, kNoSamplesPlayed);
  return state.BuffersQueued;
}

// The descriptor may live on the stack because XAudio2 copies it, but not the samples: the block
// must stay unchanged until the voice has finished with it.
void VoiceQueueBlock(IXAudio2SourceVoice* voice, const float* block) {
  XAUDIO2_BUFFER buffer{};
  buffer.AudioBytes = static_cast<UINT32>(kRenderFrameBytes);
  buffer.pAudioData = reinterpret_cast<const BYTE*>(block);
  voice->SubmitSourceBuffer(&buffer, nullptr);  // a refused block is simply not heard
}
