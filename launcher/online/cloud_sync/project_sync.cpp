// The owner's project archive, Documents\PelvaneBall.zip, kept in the cloud
// as it is under the key "project/PelvaneBall".
#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/relay_request.h"
#include "launcher/shell/folders/data_folders.h"

namespace fs = std::filesystem;

namespace {

const char kProjectKey[] = "project/PelvaneBall";
// 8 MiB, or 8388608 bytes; an archive of exactly this size is still sent.
constexpr size_t kMaxProject = 0x800000;

// LAUNCHER_DOCUMENTS when set (even empty), else the user's Documents.
fs::path DocumentsFolder() {
  // With no buffer the call returns the length with its closing null, so a four-character value
  // gives 5 here and 4 on the second call. A variable that is set but empty gives an empty path
  // and doesn't fall through to the user's Documents.
  const DWORD needed = GetEnvironmentVariableA("LAUNCHER_DOCUMENTS", nullptr, 0);
  if (needed > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
    std::string value(needed, '\0');
    const DWORD got = GetEnvironmentVariableA("LAUNCHER_DOCUMENTS", value.data(), needed);
    value.resize(got < needed ? got : 0);
    return fs::path(value);
  }
  PWSTR folder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder);
  fs::path path = SUCCEEDED(hr) && folder ? fs::path(folder) : fs::path();
  // The shell's string has to be freed whether or not the call worked; freeing null does nothing.
  CoTaskMemFree(folder);
  return path;
}

// The hash of the list line "... HASH ... project/PelvaneBall" (longer than
// 70 characters, the hash at offset 5); empty without one.
std::string ListedProjectHash(const std::string& answer) {
  // The leading space makes the key match as a whole word, so a longer key that merely ends the
  // same way isn't taken.
  const std::string tail = std::string(" ") + kProjectKey;
  std::string hash;
  size_t start = 0;
  while (start <= answer.size()) {
    size_t end = answer.find('\n', start);
    if (end == std::string::npos) end = answer.size();
    const std::string line = answer.substr(start, end - start);
    start = end + 1;
    // The length test comes first: it keeps the subtraction from wrapping on a short line and
    // ensures that offsets 5 to 68 exist. When several lines match, the last one wins.
    if (line.size() > 70 && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) hash = line.substr(5, 64);
  }
  return hash;
}

}  // namespace

// Compares three hashes: the archive here, the cloud's copy, and the base, which is the one both
// sides last agreed on. With base A, local B and cloud A sends; local A and cloud B fetches; local
// B and cloud C puts the cloud's copy beside the archive.
void CloudSyncProject(const std::string& token) {
  const fs::path documents = DocumentsFolder();
  const fs::path archive = documents / L"PelvaneBall.zip";
  const fs::path other = documents / L"PelvaneBall (other device).zip";
  const fs::path base_file = DataFolder() / L"pelvaneball.txt";
  const std::string data = ReadFileBytes(archive);
  const std::string local = data.empty() ? std::string() : Sha256Hex(data);
  // The file holds the hash and a line end, which is cut off. A missing file gives an empty base,
  // so an archive that differs from the cloud's then counts as changed here.
  const std::string base = ReadFileBytes(base_file).substr(0, 64);

  std::string answer;
  uint32_t status = RelayRequest("GET", "/cloud", {}, &answer, CloudRequestHeaders(token, {}, {}), kRelayAnswerCap);
  if (status != 200 || documents.empty()) {
    CloudSetProjectStatus("PelvaneBall: the cloud can't be reached now");
    return;
  }
  std::string cloud = ListedProjectHash(answer);
  if (local.empty() && cloud.empty()) {
    CloudSetProjectStatus("There is no PelvaneBall yet");
    return;
  }

  // Sends only when the cloud has no copy or still has the base. A missing archive is not sent as
  // a deletion; it is fetched again below.
  if (!local.empty() && (cloud.empty() || (cloud != local && cloud == base))) {
    if (data.size() > kMaxProject) {
      CloudSetProjectStatus("PelvaneBall is too big to send");
      return;
    }
    const std::string extra = "X-Base: " + (cloud.empty() ? std::string("-") : cloud) + "\r\nX-Hash: " + local + "\r\n";
    answer.clear();  // the answer is appended to
    status = RelayRequest("PUT", "/cloud/save", data, &answer, CloudRequestHeaders(token, kProjectKey, extra),
                          kRelayAnswerCap);
    if (status != 201) {
      CloudSetProjectStatus("PelvaneBall couldn't be sent (" + std::to_string(status) + ")");
      return;
    }
    cloud = local;
  } else if (cloud != local) {
    answer.clear();
    status = RelayRequest("GET", "/cloud/save", {}, &answer, CloudRequestHeaders(token, kProjectKey, {}),
                          kCloudSaveAnswerCap);
    // The hash is checked before anything touches the disk, so a mismatch can be reported with
    // status 200.
    if (status != 200 || Sha256Hex(answer) != cloud) {
      CloudSetProjectStatus("PelvaneBall couldn't be fetched (" + std::to_string(status) + ")");
      return;
    }
    // Both sides changed: the cloud's copy goes beside this PC's.
    const bool conflict = !local.empty() && local != base;
    const fs::path target = conflict ? other : archive;
    fs::path side = target;
    side += L".new";
    // Written under a side name and then moved over the target, so a failed write leaves the
    // existing archive as it was.
    if (!WriteFileBytes(side, answer) ||
        !MoveFileExW(side.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      DeleteFileW(side.c_str());
      CloudSetProjectStatus("PelvaneBall couldn't be written to " + PathToUtf8(documents));
      return;
    }
    // Returns without recording a base. Were the cloud's hash recorded, the next pass would find
    // the cloud at its base and send this PC's archive over the other device's.
    if (conflict) {
      CloudSetProjectStatus("Another device made a new PelvaneBall too: see " + PathToUtf8(other));
      return;
    }
  }
  // Also reached when both hashes already matched, which gives a PC without a base file its first
  // base.
  WriteFileBytes(base_file, cloud + "\n");
  CloudSetProjectStatus("PelvaneBall is up to date: " + PathToUtf8(archive));
}
