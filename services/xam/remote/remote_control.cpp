/*
 * Connects a command file to the pads and the renderer. A background thread polls the file and
 * runs its lines on one process-wide channel, while the public functions query whichever channel
 * ActiveChannel picks. The first such query starts the reader, unless a test channel is set.
 */
#include "services/xam/remote/remote_control.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "runtime/memory/guest_memory.h"
#include "services/xam/input/input_devices.h"
#include "services/xam/remote/remote_command_file.h"
#include "services/xam/remote/remote_commands.h"

namespace {

constexpr DWORD kPollMs = 20;

const uint8_t* HostGuestBase() { return GuestBase(); }

RemoteChannel& ProcessChannel() {
  // Never deleted, since the reader thread has no end and may still use it while the process
  // exits.
  static RemoteChannel* channel = new RemoteChannel(&HostGuestBase);
  return *channel;
}

std::atomic<RemoteChannel*> g_test_channel{nullptr};

DWORD WINAPI RemoteReader(void* parameter) {
  RemoteCommandFile* file = static_cast<RemoteCommandFile*>(parameter);
  file->Empty();
  for (;;) {
    Sleep(kPollMs);
    for (const std::string& line : file->Poll()) {
      // Must be the same clock that RemotePadState passes, because hold deadlines are compared
      // with it.
      ProcessChannel().RunLine(line, Devices().TickMs());
    }
  }
}

// The channel in use: the test's, or the process's when VOSK_REMOTE is set.
RemoteChannel* ActiveChannel() {
  if (RemoteChannel* test = g_test_channel.load(std::memory_order_acquire)) return test;
  // Evaluated once: a failed start or an unset variable is remembered, so setting VOSK_REMOTE
  // later has no effect.
  static const bool started = StartRemoteReader();
  return started ? &ProcessChannel() : nullptr;
}

}  // namespace

bool StartRemoteReader() {
  const char* path = std::getenv("VOSK_REMOTE");
  if (!path) return false;
  ProcessChannel();
  auto* file = new RemoteCommandFile(path);  // lives as long as the reader
  HANDLE thread = CreateThread(nullptr, 0, &RemoteReader, file, 0, nullptr);
  if (!thread) {
    // The thread never ran, so ownership of the file is still here.
    delete file;
    return false;
  }
  // Closing the handle doesn't stop the thread.
  CloseHandle(thread);
  return true;
}

bool RemoteEnabled() { return ActiveChannel() != nullptr; }

XINPUT_GAMEPAD RemotePadState() {
  RemoteChannel* channel = ActiveChannel();
  return channel ? channel->PadState(Devices().TickMs()) : XINPUT_GAMEPAD{};
}

bool TakeRemoteMeshRequest() {
  RemoteChannel* channel = ActiveChannel();
  return channel && channel->TakeMeshRequest();
}

uint32_t TakeRemoteFrameLog() {
  RemoteChannel* channel = ActiveChannel();
  return channel ? channel->TakeFrameLog() : 0;
}

std::string TakeRemoteScreenshot() {
  RemoteChannel* channel = ActiveChannel();
  return channel ? channel->TakeScreenshot() : std::string();
}

void SetRemoteChannelForTests(RemoteChannel* channel) {
  g_test_channel.store(channel, std::memory_order_release);
}
