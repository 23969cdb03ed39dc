/*
 * Turns a thread context into a list of frames and then into log lines. CollectFrames unwinds
 * function by function and only stores addresses; LogFrames writes them afterwards through
 * CrashLog, which may wait for the log. Keeping the two apart lets a caller collect while threads
 * are suspended and log once they run again. Module names are also looked up in the logging half.
 */
#include "runtime/crash/stack_walk.h"

#include <cstdio>
#include <cstring>

#include "runtime/crash/crash_log.h"

namespace {

// A return address is read only from committed, readable memory, so a walk
// over a damaged or moving stack stops instead of faulting.
bool Readable(uint64_t address, size_t size) {
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) != sizeof info) {
    return false;
  }
  if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  const uint64_t end = reinterpret_cast<uint64_t>(info.BaseAddress) + info.RegionSize;
  // The bytes must end inside this one region; a read that crosses into the next is refused.
  return address + size <= end;
}

// The file name (without its folder) of the module at base, UTF-8.
void ModuleFileName(HMODULE module, char* out, size_t out_size) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  // A result of MAX_PATH means the path was cut, so its tail is not the file name.
  if (n == 0 || n >= MAX_PATH) {
    snprintf(out, out_size, "?");
    return;
  }
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  if (!WideCharToMultiByte(CP_UTF8, 0, name, -1, out, static_cast<int>(out_size), nullptr,
                           nullptr)) {
    snprintf(out, out_size, "?");
  }
}

void LogFrame(int index, uint64_t ip, uint64_t unwind_base, uint64_t main_base) {
  // With base 140000000, ip 140001234 is logged as RVA 1234. A base of 0 goes on to the module
  // lookup below.
  if (unwind_base != 0 && unwind_base == main_base) {
    CrashLog("  frame %2d: RVA %llX", index, static_cast<unsigned long long>(ip - main_base));
    return;
  }
  HMODULE module = nullptr;
  // The lookup leaves the module's reference count alone, so there is nothing to release.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(ip), &module) &&
      module) {
    char name[MAX_PATH];
    ModuleFileName(module, name, sizeof name);
    CrashLog("  frame %2d: %s+%llX", index, name,
             static_cast<unsigned long long>(ip - reinterpret_cast<uint64_t>(module)));
    return;
  }
  CrashLog("  frame %2d: ?+%llX", index, static_cast<unsigned long long>(ip));
}

}  // namespace

uint64_t MainModuleBase() { return reinterpret_cast<uint64_t>(GetModuleHandleW(nullptr)); }

void CollectFrames(CONTEXT context, uint32_t max_frames, StackFrames* out) {
  out->count = 0;
  if (max_frames > StackFrames::kMax) max_frames = StackFrames::kMax;
  while (context.Rip != 0 && out->count < max_frames) {
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
    // Stored before the stack is checked, so the frame is kept even when the walk ends at it.
    out->address[out->count] = context.Rip;
    out->unwind_base[out->count] = image_base;
    ++out->count;
    // Both ways of unwinding read the stack from its pointer upward.
    if (!Readable(context.Rsp, 8)) break;
    if (entry) {
      void* handler_data = nullptr;
      DWORD64 establisher = 0;
      // Changes context to the caller's registers, which the next round reads.
      RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, entry, &context,
                       &handler_data, &establisher, nullptr);
    } else {
      // A leaf function: the return address is on top of the stack.
      std::memcpy(&context.Rip, reinterpret_cast<const void*>(context.Rsp), 8);
      context.Rsp += 8;
    }
  }
}

void LogFrames(const StackFrames& frames, uint64_t main_base) {
  for (uint32_t i = 0; i < frames.count; ++i) {
    LogFrame(static_cast<int>(i), frames.address[i], frames.unwind_base[i], main_base);
  }
}

void WalkStack(CONTEXT context, uint64_t main_base, uint32_t max_frames) {
  StackFrames frames;
  CollectFrames(context, max_frames, &frames);
  LogFrames(frames, main_base);
}
