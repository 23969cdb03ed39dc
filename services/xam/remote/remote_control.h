// Remote control of a host program through the command file named by
// VOSK_REMOTE (see remote_commands.h for the commands). While the channel
// is on, pad 0 takes its input only from it and pads 1 to 3 are absent.
// The frame end takes the renderer's requests once per frame.
#pragma once
#include <cstdint>
#include <string>

#include "services/xam/input/input_gamepad.h"

class RemoteChannel;

// Whether the channel is on; the first call of any function here starts
// the reader thread when VOSK_REMOTE is set (once per process).
bool RemoteEnabled();
// Starts the reader on a detached host thread when VOSK_REMOTE is set.
bool StartRemoteReader();
// The held pad; zero when the channel is off or the hold is over.
XINPUT_GAMEPAD RemotePadState();
bool TakeRemoteMeshRequest();
uint32_t TakeRemoteFrameLog();
std::string TakeRemoteScreenshot();

// Tests: a channel that counts as switched on; null returns to VOSK_REMOTE.
void SetRemoteChannelForTests(RemoteChannel* channel);
