/*
 * Saves chosen frames of the game's picture as BMP files. ReadFrameCaptureSettings comes first and
 * makes the readback buffer, CaptureFrame records a copy of the front texture into it, and
 * SaveCapturedFrame turns the buffer into a file. The GPU must have finished the recorded copy
 * before the save. There is one buffer and one name, so each capture has to be saved before the
 * next is recorded.
 */
#include "gpu/video/frame_capture.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gpu/bmp_writer.h"
#include "gpu/renderer/video_device.h"
#include "runtime/log/log.h"
#include "services/xam/remote/remote_control.h"

namespace {

constexpr uint32_t kCaptureWidth = 1280, kCaptureHeight = 720;
// 1280 * 720 * 4 = 3,686,400 bytes, whatever the size of the front texture.
constexpr uint64_t kCaptureBytes = uint64_t{kCaptureWidth} * kCaptureHeight * 4;

struct CaptureState {
  bool settings_read = false;
  std::vector<uint32_t> frames;
  std::unique_ptr<gfx::Buffer> readback;
  std::string pending_name;  // a remote screenshot waiting for a frame with a front texture
  std::string name;          // of the frame being captured
  uint32_t width = 0, height = 0;
};

CaptureState& State() {
  static auto* state = new CaptureState();
  return *state;
}

// A screenshot name comes from the remote-control channel: it names a file in
// "userdata" and nothing else, so only letters, digits, '-', '_' and inner
// dots are kept (others become '_').
std::string SafeShotName(const std::string& name) {
  std::string safe;
  // "../a b" becomes "_._a_b": a dot is kept only once something precedes it. An empty name stays
  // empty, which CaptureFrame takes as no request.
  for (char c : name.substr(0, 64)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || (c == '.' && !safe.empty());
    safe += plain ? c : '_';
  }
  return safe;
}

}  // namespace

// Any single character separates numbers, so "10,20x30" gives 10, 20, 30. Two commas in a row end
// the list: "5,,7" gives only 5.
std::vector<uint32_t> ParseFrameList(const char* text) {
  std::vector<uint32_t> frames;
  if (!text) return frames;
  const char* p = text;
  while (*p) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 10);
    if (end == p) break;  // not a number: the list ends
    frames.push_back(static_cast<uint32_t>(value));
    p = end;
    if (*p) ++p;  // one separator
  }
  return frames;
}

void ReadFrameCaptureSettings() {
  CaptureState& s = State();
  if (s.settings_read) return;
  // Set before the buffer is made, so the device must exist at the first call; a later call does
  // not try again.
  s.settings_read = true;
  s.frames = ParseFrameList(std::getenv("VOSK_FRAMEDUMP"));
  if (s.frames.empty() && !RemoteEnabled()) return;
  if (gfx::Device* device = GetRenderDevice()) {
    s.readback = device->CreateBuffer(kCaptureBytes, gfx::HeapKind::Readback);
    if (!BufferIsValid(s.readback.get())) s.readback.reset();
  }
}

bool CaptureFrame(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height, uint32_t frame) {
  CaptureState& s = State();
  // Tested before the remote request is taken, so a frame without a front texture does not use it
  // up.
  if (!front) return false;
  if (s.pending_name.empty()) s.pending_name = SafeShotName(TakeRemoteScreenshot());
  const bool listed = std::find(s.frames.begin(), s.frames.end(), frame) != s.frames.end();
  if (s.pending_name.empty() && !listed) return false;
  if (!s.readback) {
    Log("host render: frame %u not saved: no readback buffer", frame);
    s.pending_name.clear();
    return false;
  }
  // For a frame that is only listed the name is empty, and the file is then named after the frame
  // number.
  s.name = std::move(s.pending_name);
  s.pending_name.clear();
  // Larger pictures are cropped, not scaled: of 1920x1080 the top left 1280x720 is kept.
  s.width = std::min(width, kCaptureWidth);
  s.height = std::min(height, kCaptureHeight);
  const D3D12_RESOURCE_STATES before = front->layout();
  list.Barriers(gfx::Stage::Copy, {}, {{front, D3D12_RESOURCE_STATE_COPY_SOURCE}});
  gfx::Footprint footprint;
  footprint.format = DXGI_FORMAT_R8G8B8A8_UNORM;
  footprint.width = s.width;
  footprint.height = s.height;
  // Fixed at 5120 bytes, so SaveCapturedFrame finds the rows whatever the width; it is also a
  // multiple of 256, as D3D12 demands.
  footprint.row_pitch = kCaptureWidth * 4;
  gfx::Box box{0, 0, 0, s.width, s.height, 1};
  list.CopyTextureRegion(gfx::CopyLocation::Of(s.readback.get(), footprint), 0, 0, 0, gfx::CopyLocation::Of(front),
                         &box);
  // Returns the texture to the state it came in, which the caller's later commands may rely on.
  list.Barriers(gfx::Stage::Graphics, {}, {{front, before}});
  return true;
}

void SaveCapturedFrame(uint32_t frame) {
  CaptureState& s = State();
  uint8_t* mapped = s.readback ? static_cast<uint8_t*>(s.readback->MapBuffer()) : nullptr;
  if (!mapped) return;
  std::vector<uint32_t> pixels(size_t{kCaptureWidth} * kCaptureHeight, 0);
  // Only the shown part was copied; the rest of the picture stays black
  // instead of showing an earlier frame's pixels.
  for (uint32_t y = 0; y < s.height; ++y) {
    const uint8_t* row = mapped + size_t{y} * kCaptureWidth * 4;
    for (uint32_t x = 0; x < s.width; ++x) {
      uint32_t v;
      std::memcpy(&v, row + 4 * x, 4);
      // Exchanges red and blue for the BMP's order and keeps green and alpha: 0xFF112233 becomes
      // 0xFF332211.
      pixels[size_t{y} * kCaptureWidth + x] = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
    }
  }
  s.readback->UnmapBuffer();
  const std::string path = s.name.empty() ? "userdata/frame_" + std::to_string(frame) + ".bmp"
                                          : "userdata/" + s.name + ".bmp";
  // The result is ignored because the folder usually exists already; a real failure shows when the
  // file is written.
  CreateDirectoryW(L"userdata", nullptr);
  // Widening char by char is enough because the path holds only ASCII.
  if (WriteBmpFile(std::wstring(path.begin(), path.end()), kCaptureWidth, kCaptureHeight, pixels.data()))
    Log("host render: frame %u saved to %s", frame, path.c_str());
}
