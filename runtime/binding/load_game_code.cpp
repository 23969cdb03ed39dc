// Binding the generated game library: load code\game_code.dll, hand it the
// host table through GameCode with this build's binding constant, keep the
// s_code table it returns, and read and check code\shaders.bin beside it.
#include <windows.h>

#include <string>

#include "runtime/binding/call_original.h"
#include "runtime/binding/game_binding.h"
#include "runtime/binding/host_table.h"
#include "runtime/log/log.h"
#include "runtime/binding/shader_archive.h"
#include "runtime/startup_steps.h"

namespace {
using GameCodeFn = const void* const* (*)(uint64_t binding_constant, const void* const* host_table);

// The path has to be absolute because LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR requires a fully qualified
// DLL path.
std::wstring AbsoluteCodeFolder() {
  wchar_t buffer[4096];
  const DWORD n = GetFullPathNameW(L"code", 4096, buffer, nullptr);
  // On a buffer that is too small the call returns the needed length, so n >= 4096 means that
  // nothing usable was written.
  if (n == 0 || n >= 4096) return L"code";
  return std::wstring(buffer, n);
}

// Reads the whole file; false when it is missing, outside the size bounds or
// can't be read.
bool ReadArchiveFile(const std::wstring& path, std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // 32 bytes is the archive header alone; the upper bound is tested before the buffer is
  // allocated.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 32 &&
            static_cast<uint64_t>(size.QuadPart) <= kShaderArchiveMaxFile;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      // ReadFile takes a 32-bit count, so the file is read in pieces of at most 16 MiB: 40 MiB
      // takes at least three reads, of 16, 16 and 8.
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
      // A successful read of 0 bytes means the end of the file; counting it as a failure keeps a
      // file that shrank meanwhile from looping forever.
      ok = ReadFile(file, bytes.data() + done, want, &got, nullptr) && got > 0;
      done += got;
    }
  }
  CloseHandle(file);
  return ok;
}
}  // namespace

bool LoadGameCode() {
  const std::wstring folder = AbsoluteCodeFolder();
  HMODULE library = LoadLibraryExW((folder + L"\\game_code.dll").c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) {
    Log("the game's code (code\\game_code.dll) can't be loaded: error %lu. Galvoran makes it.",
        GetLastError());
    return false;
  }
  auto game_code = reinterpret_cast<GameCodeFn>(GetProcAddress(library, "GameCode"));
  const GameBinding& game = ThisGameBinding();
  // HostTable() is built here at the latest, which closes hook registration. A missing export and
  // a null answer from GameCode end in the same refusal below.
  g_s_code = game_code ? game_code(game.binding_constant, HostTable()) : nullptr;
  if (!g_s_code) {
    Log("the game's code was made for another version. Galvoran makes it again.");
    return false;
  }
  std::span<GuestModule> modules = GuestModules();
  for (size_t i = 0; i < modules.size(); ++i) {
    // The s_code table starts with one function list per module, in the order of the module
    // records; the game bodies follow them.
    modules[i].mappings = static_cast<const PPCFuncMapping*>(g_s_code[i]);
  }

  // The views made below point into this static buffer, so it must not be resized or freed while
  // they are in use.
  std::vector<uint8_t>& bytes = ShaderArchiveBytes();
  ShaderArchive views;
  // The check runs only on a completely read file, and fills the views only when it passes.
  if (!ReadArchiveFile(folder + L"\\shaders.bin", bytes) ||
      !CheckShaderArchive(bytes.data(), bytes.size(), &views)) {
    Log("the game's shaders (code\\shaders.bin) can't be read");
    return false;
  }
  // Published last, so the shared views are never set from a rejected archive. The library stays
  // loaded, because g_s_code and the module mappings point into it.
  SetShaderArchive(views);
  Log("game code at %p, %zu shaders", static_cast<void*>(library),
      static_cast<size_t>(views.entry_count));
  return true;
}
