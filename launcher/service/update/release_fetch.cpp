/*
 * Fetches one release file into memory, a file on disk or both, from a local folder if the
 * environment names one and otherwise from the release host. Both sources pass their bytes in
 * pieces to a FetchTarget, which applies the size cap and does the writing. The target is opened
 * only once the source has the file, so a 404 doesn't truncate a file already on disk. The result
 * is 200 for success, another HTTP status as received, 0 when no answer was obtained and -1 when
 * the target couldn't be written.
 */
#include "launcher/service/update/release_fetch.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "launcher/service/update/release_source.h"
#include "launcher/service/update/update_state.h"
#include "launcher/shell/folders/environment.h"
#include "runtime/log/text_convert.h"

namespace {

constexpr DWORD kPieceBytes = 65536;
constexpr int kResolveMs = 10000, kConnectMs = 10000, kSendMs = 30000, kReceiveMs = 60000;

// Where the bytes of one answer go, with the cap on how many are taken.
class FetchTarget {
 public:
  // Takes one byte beyond the cap, so an answer that is too long can be told from one that just
  // fits: with a cap of 100, taken() ends at 101 for the former. UINT64_MAX stays as it is, since
  // adding 1 would wrap to 0. Both pointers are borrowed and may be null.
  FetchTarget(std::vector<uint8_t>* memory, const std::filesystem::path* file, uint64_t max_bytes)
      : memory_(memory), file_(file), limit_(max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1) {}

  bool Open() {
    if (!file_) return true;
    out_.open(*file_, std::ios::binary | std::ios::trunc);
    return bool(out_);
  }
  // Takes what fits under the cap; false when the file's stream failed.
  bool Append(const uint8_t* bytes, uint64_t count) {
    // With a limit of 101, 90 taken and 20 offered, 11 are kept. taken_ never passes limit_, so
    // the subtraction can't wrap.
    count = std::min(count, limit_ - taken_);
    taken_ += count;
    if (memory_) memory_->insert(memory_->end(), bytes, bytes + count);
    if (file_) out_.write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
    return !file_ || bool(out_);
  }
  bool Full() const { return taken_ >= limit_; }
  uint64_t taken() const { return taken_; }
  bool Close() {
    if (!file_) return true;
    // Closing flushes what the stream still buffers, so a full disk may show only here.
    out_.close();
    return !out_.fail();
  }

 private:
  std::vector<uint8_t>* memory_;
  const std::filesystem::path* file_;
  uint64_t limit_;
  uint64_t taken_ = 0;
  std::ofstream out_;
};

int FetchFromFolder(const std::filesystem::path& folder, const std::string& name, FetchTarget& target) {
  const std::filesystem::path source = folder / Utf8ToWide(name);
  std::error_code ec;
  // The error_code overload doesn't throw; a lacking file or a directory gives the same 404 a host
  // would.
  if (!std::filesystem::is_regular_file(source, ec)) return 404;
  std::ifstream in(source, std::ios::binary);
  if (!in) return 404;
  if (!target.Open()) return -1;
  std::vector<char> piece(kPieceBytes);
  // The last, short read sets the stream's fail state but still delivers bytes, so gcount decides
  // inside the loop. A file of 70000 bytes comes as 65536 and then 4464.
  while (!target.Full() && in) {
    in.read(piece.data(), std::streamsize(piece.size()));
    if (in.gcount() <= 0) break;
    if (!target.Append(reinterpret_cast<const uint8_t*>(piece.data()), uint64_t(in.gcount()))) {
      target.Close();
      return -1;
    }
  }
  if (!target.Close()) return -1;
  return 200;
}

// Closes whatever was opened on each early return, children before their parents.
struct HttpHandles {
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  ~HttpHandles() {
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
  }
};

int FetchFromHost(const std::string& version, const std::string& name, FetchTarget& target,
                  uint64_t expected_size) {
  // An empty version gives "/releases/latest/download/NAME", and "0.8.0" gives
  // "/releases/download/v0.8.0/NAME".
  const std::string address = ReleaseBase() + "/releases/" +
                              (version.empty() ? "latest/download/" + name
                                               : "download/v" + version + "/" + name);
  const std::wstring wide(address.begin(), address.end());  // the address is ASCII

  wchar_t host[256];
  wchar_t path[2048];
  URL_COMPONENTS parts = {};
  // WinHTTP requires the structure's size. The lengths tell it how much each buffer holds; a part
  // that doesn't fit makes the call fail.
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return 0;

  HttpHandles http;
  http.session = WinHttpOpen(L"OstrelLauncher", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0);
  if (!http.session) return 0;
  WinHttpSetTimeouts(http.session, kResolveMs, kConnectMs, kSendMs, kReceiveMs);
  http.connection = WinHttpConnect(http.session, host, parts.nPort, 0);
  if (!http.connection) return 0;
  http.request = WinHttpOpenRequest(http.connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE);
  if (!http.request) return 0;
  // The session's receive time-out doesn't bound the wait for the answer's
  // headers under Wine; this option on the request does.
  DWORD receive_ms = kReceiveMs;
  WinHttpSetOption(http.request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receive_ms, sizeof(receive_ms));
  if (!WinHttpSendRequest(http.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(http.request, nullptr)) {
    return 0;
  }
  DWORD status = 0;
  DWORD status_size = sizeof(status);
  if (!WinHttpQueryHeaders(http.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  // WinHTTP follows redirects by itself by default, so this is normally the status of the final
  // answer.
  if (status != 200) return int(status);

  if (!target.Open()) return -1;
  std::vector<uint8_t> piece(kPieceBytes);
  bool written = true;
  while (written && !target.Full()) {
    DWORD got = 0;
    // A successful read of zero bytes marks the end of the body.
    if (!WinHttpReadData(http.request, piece.data(), kPieceBytes, &got) || got == 0) break;
    written = target.Append(piece.data(), got);
    // An expected size of 0 means unknown: no progress is reported and the division is avoided.
    if (expected_size != 0) SetUpdateProgress(float(double(target.taken()) / double(expected_size)));
  }
  // Close stands first so that it also runs after a failed write.
  if (!target.Close() || !written) return -1;
  return 200;
}

}  // namespace

int FetchReleaseFile(const std::string& version, const std::string& name, std::vector<uint8_t>* memory,
                     const std::filesystem::path* file, uint64_t expected_size, uint64_t max_bytes) {
  FetchTarget target(memory, file, max_bytes);
  // A variable that is set but empty counts as unset. The folder holds a single release, so the
  // version plays no part there, and no progress is reported.
  if (std::optional<std::string> folder = EnvText("LAUNCHER_UPDATE_DIR"); folder && !folder->empty()) {
    return FetchFromFolder(Utf8ToWide(*folder), name, target);
  }
  return FetchFromHost(version, name, target, expected_size);
}
