/*
 * Carries out the disk steps that install and undo are built from. Text and the journal reach
 * their final name by a move from a side file, so a stop halfway through writing leaves the
 * earlier file as it was. Successful moves, side-file writes and the journal's removal each run
 * the hook, which lets a test act between steps.
 */
#include "launcher/service/update/install/update_files.h"

#include <windows.h>

#include <fstream>

#include "launcher/service/update/release_file_digest.h"
#include "launcher/service/update/install/update_journal.h"
#include "runtime/log/text_convert.h"

void (*g_update_step_hook)() = nullptr;

namespace {
void Step() {
  if (g_update_step_hook) g_update_step_hook();
}
}  // namespace

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence LocalFree. Inserts are ignored because no arguments are
  // passed for them; a code without a text becomes "error N".
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring wide = n && buffer ? std::wstring(buffer, n) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r')) wide.pop_back();
  return WideToUtf8(wide);
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::string* reason) {
  const bool moved = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
  // Read at once, before the hook or another call can change it.
  const DWORD error = GetLastError();
  if (moved) Step();
  if (!moved && reason) *reason = SystemErrorText(error);
  return moved;
}

bool WriteTextReplacing(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path side = file;
  side += L".new";
  {
    // The inner block closes the stream before the move, which an open handle could block.
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered bytes may fail only when flushed, so the check comes after this.
    out.flush();
    if (!out) {
      out.close();
      DeleteFileW(side.c_str());
      return false;
    }
  }
  Step();
  return MoveReplacing(side, file);
}

bool FileExists(const std::filesystem::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteUpdateJournal(const std::filesystem::path& install_folder, const UpdateJournal& journal) {
  std::error_code ec;
  std::filesystem::create_directories(install_folder / L"update", ec);
  return WriteTextReplacing(install_folder / L"update" / kJournalName, FormatUpdateJournal(journal));
}

void RemoveUpdateJournal(const std::filesystem::path& install_folder) {
  if (DeleteFileW((install_folder / L"update" / kJournalName).c_str())) Step();
}

// "?" can't equal a hex digest, so it never passes for a known copy.
std::string JournalDigest(const std::filesystem::path& file) {
  const std::string digest = CachedFileSha256Hex(file);
  return digest.empty() ? "?" : digest;
}
