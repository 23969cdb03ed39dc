// Pictures of shown frames: for the frame numbers of VOSK_FRAMEDUMP and for
// remote screenshots, the front texture is copied into a 1280x720 readback
// buffer before the present, and written as a BMP once the frame's fence has
// passed. "gpu" thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/gfx/device.h"

// VOSK_FRAMEDUMP: decimal numbers, each followed by one separator of any kind.
std::vector<uint32_t> ParseFrameList(const char* text);

// Reads the settings and makes the readback buffer on the first call.
void ReadFrameCaptureSettings();

// Before the present, with a front texture: copies its shown part when this
// frame is wanted. Answers whether the frame is captured.
bool CaptureFrame(gfx::CommandList& list, gfx::Texture* front, uint32_t width, uint32_t height, uint32_t frame);

// After the frame's fence: writes "userdata/frame_<frame>.bmp" (or the
// screenshot's name) and logs "host render: frame %u saved to %s".
void SaveCapturedFrame(uint32_t frame);
