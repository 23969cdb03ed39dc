// The journal of an install or an undo: written before the first move,
// removed as the commit point. A journal found at start-up means the
// operation was cut off; its moves are then undone.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct JournalFile {
  std::string name;
  std::string before;  // digest of the copy in place before the operation; "-": none, "?": unreadable
  std::string after;   // digest of the copy the operation puts in place
};

struct UpdateJournal {
  std::string operation;      // "install" or "undo"
  std::string from_version;   // version.txt before the operation
  std::string to_version;     // the version being put in place
  std::string backup_folder;  // name of the folder in backup that holds the earlier copies
  std::vector<JournalFile> files;
};

// The journal's file name inside the update folder: "~" is in no version.
inline constexpr wchar_t kJournalName[] = L"~journal.txt";

std::string FormatUpdateJournal(const UpdateJournal& journal);
// False when the text is no complete journal (a complete one ends in "end").
bool ParseUpdateJournal(std::string_view text, UpdateJournal* journal);
