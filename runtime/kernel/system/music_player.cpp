/*
 * Answers music-player messages by number, one at a time under a mutex. Arguments are big-endian
 * words of a guest parameter block; a message that returns something finds the target address in
 * such a word. The volume and the three playback words stored by one message stay for the life of
 * the process and are handed back by another.
 */
#include "runtime/kernel/system/music_player.h"

#include <mutex>
#include <set>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

namespace {

struct XmpState {
  uint32_t playback[3] = {0, 0, 0};
  uint32_t volume = 0x3F800000;  // the float 1.0
  std::set<uint32_t> unknown_logged;
};

std::mutex g_xmp_mutex;
XmpState g_xmp;

// Word n lies at byte 4 * n, and one outside valid guest memory reads as 0. StoreAt skips address
// 0, so a missing output pointer is harmless.
uint32_t Word(uint32_t block, uint32_t n) {
  return GuestRangeValid(block + 4ull * n, 4) ? LoadBE32(GuestToHost(block + 4 * n)) : 0;
}

void StoreAt(uint32_t address, uint32_t value) {
  if (address && GuestRangeValid(address, 4)) StoreBE32(GuestToHost(address), value);
}

constexpr uint32_t kFail = 0x80004005;
constexpr uint32_t kNotFound = 0x80070490;

}  // namespace

uint32_t HandleXmpMessage(uint32_t message, uint32_t p, uint32_t lr) {
  std::lock_guard<std::mutex> lock(g_xmp_mutex);
  switch (message) {
    case 0x70002:
      Log("xmp: game asked to play a title playlist (not supported), lr %08X", lr);
      return kFail;
    case 0x70003: case 0x70004: case 0x70005: case 0x7001A: case 0x70025:
      return 0;
    case 0x70006: case 0x70007:
      return kNotFound;
    case 0x70008:
      for (uint32_t i = 0; i < 3; ++i) g_xmp.playback[i] = p ? Word(p, i + 1) : 0;
      return 0;
    case 0x70009:
      if (p) StoreAt(Word(p, 1), 0);
      return 0;
    case 0x7000B:
      if (p) StoreAt(Word(p, 1), g_xmp.volume);
      return 0;
    case 0x7000C:
      g_xmp.volume = p ? Word(p, 1) : 0;
      return 0;
    case 0x7001B:
      if (p) {
        StoreAt(Word(p, 1), 0);
        StoreAt(Word(p, 2), 0);
      }
      return 0;
    case 0x70029:
      if (p) {
        for (uint32_t i = 0; i < 3; ++i) StoreAt(Word(p, i + 1), g_xmp.playback[i]);
      }
      return 0;
    default:
      // insert reports true only for a new number, so each unknown message is logged once however
      // often it comes.
      if (g_xmp.unknown_logged.insert(message).second) {
        Log("xmp: unhandled message %08X, lr %08X", message, lr);
      }
      return kFail;
  }
}
