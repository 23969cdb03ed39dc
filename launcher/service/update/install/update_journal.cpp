/*
 * Turns an UpdateJournal into lines of text and back. Parsing goes line by line into a local
 * journal, which is moved to the caller only after the whole text has passed, so a refused text
 * leaves the caller's journal as it was.
 */
#include "launcher/service/update/install/update_journal.h"

namespace {

// "key value": the value is the rest of the line, so names may hold blanks.
bool TakeField(std::string_view line, std::string_view key, std::string* value) {
  // The length test comes first so that line[key.size()] is in range. The blank is part of the
  // match: "from 0.7.7" yields "0.7.7", while "fromage" fails.
  if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') return false;
  *value = std::string(line.substr(key.size() + 1));
  return true;
}

}  // namespace

std::string FormatUpdateJournal(const UpdateJournal& journal) {
  std::string text = "operation " + journal.operation + "\nfrom " + journal.from_version + "\nto " +
                     journal.to_version + "\nbackup " + journal.backup_folder + "\n";
  for (const JournalFile& file : journal.files) {
    // The name goes last because it may hold blanks; the parser splits at the first two only.
    text += "file " + file.before + " " + file.after + " " + file.name + "\n";
  }
  return text + "end\n";
}

bool ParseUpdateJournal(std::string_view text, UpdateJournal* journal) {
  UpdateJournal parsed;
  bool ended = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return false;  // a journal always ends in a line end
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::string value;
    if (line == "end") {
      ended = true;
    } else if (TakeField(line, "operation", &parsed.operation) || TakeField(line, "from", &parsed.from_version) ||
               TakeField(line, "to", &parsed.to_version) || TakeField(line, "backup", &parsed.backup_folder)) {
    } else if (TakeField(line, "file", &value)) {
      // For "- ? new file.dat", a is 1 and b is 3, giving before "-", after "?" and the name "new
      // file.dat".
      const size_t a = value.find(' ');
      const size_t b = a == std::string::npos ? a : value.find(' ', a + 1);
      // Fewer than two blanks, or nothing behind the second, means a field is lacking.
      if (b == std::string::npos || b + 1 >= value.size()) return false;
      parsed.files.push_back({value.substr(b + 1), value.substr(0, a), value.substr(a + 1, b - a - 1)});
    } else {
      return false;
    }
  }
  if (!ended || (parsed.operation != "install" && parsed.operation != "undo")) return false;
  *journal = std::move(parsed);
  return true;
}
