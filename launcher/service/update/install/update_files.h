// File operations of the self-update's install and undo: every move replaces
// an existing target and may copy between drives; text files are written
// under a side name and then moved over the old one. A test may set the step
// hook, which runs after every move and file write.
#pragma once
#include <filesystem>
#include <string>

extern void (*g_update_step_hook)();

// The system's message text for an error code, without its line end.
std::string SystemErrorText(unsigned long code);
// MoveFileExW with MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING; on
// failure `reason` (when given) gets the system's message text.
bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* reason = nullptr);
// Writes `text` whole to "{file}.new", then moves it over `file`.
bool WriteTextReplacing(const std::filesystem::path& file, const std::string& text);
bool FileExists(const std::filesystem::path& file);

struct UpdateJournal;
// The journal in install_folder\update: written under a side name, then moved
// in place; removing it is the operation's commit point.
bool WriteUpdateJournal(const std::filesystem::path& install_folder, const UpdateJournal& journal);
void RemoveUpdateJournal(const std::filesystem::path& install_folder);
// A digest for the journal: "?" when the file exists but can't be read.
std::string JournalDigest(const std::filesystem::path& file);
