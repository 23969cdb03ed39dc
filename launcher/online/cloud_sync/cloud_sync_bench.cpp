// A pass over 1000 saves (3 files, 60 KB a save) against the test relay,
// which this benchmark starts (start /unix python3): a pass in agreement
// beside a plain copy of the same files, and a first pass uploading them all
// beside zstd level 9 of the same bundles with one PUT each on one WinHTTP
// session and connection.
#include <windows.h>
// After windows.h.
#include <winhttp.h>
#include <zstd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "launcher/online/account_store.h"
#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/http_request.h"
#include "launcher/online/relay/relay_text.h"
#include "services/profile_format/profile_file.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kXuid = 0xE000CCCC00000003ULL;
constexpr int kSaves = 1000;
// Three files of 20480 bytes make 61440 bytes a save, so the 1000 saves hold 61,440,000 bytes.
constexpr size_t kFileSize = 20 * 1024;
const char kUser[] = "bench";

std::string Key(int i) {
  char key[64];
  // The number is padded to four digits, so the keys sort in the order they are made, save0000 to
  // save0999.
  snprintf(key, sizeof(key), "5A55094E/00000001/save%04d", i);
  return key;
}

// The setting the benchmarks share: a temporary folder with a profile and the saves, and a running
// relay. The relay's address goes into the environment only after StartRelay has learned the port.
// A port of 0 means the relay didn't start, and the benchmarks that need it skip themselves.
struct World {
  testkit::TempFolder root;
  int port = 0;
  std::string address;
  std::string token;
  std::wstring unix_port_file;

  World() {
    SetEnvironmentVariableW(L"LAUNCHER_DATA", (root.path() / L"launcher").c_str());
    fs::create_directories(root.path() / L"launcher");
    LocalProfile profile;
    profile.xuid = kXuid;
    WriteNewProfile(root.path() / L"profiles", profile);
    // A fixed seed gives the same bytes on each run, so the compression work stays comparable
    // between runs.
    uint32_t seed = 1;
    for (int i = 0; i < kSaves; ++i) {
      for (int f = 0; f < 3; ++f) {
        std::string data(kFileSize, '\0');
        // Save-like bytes: few distinct values, so zstd has work to do.
        for (char& c : data) {
          seed = seed * 1664525u + 1013904223u;
          // The top four bits give 0 to 15, that is the letters 'a' to 'p'.
          c = static_cast<char>((seed >> 28) + 'a');
        }
        const fs::path file = SaveFolderPath(kXuid, Key(i)) / (L"file" + std::to_wstring(f) + L".bin");
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, data);
      }
    }
    StartRelay();
    SetEnvironmentVariableW(L"LAUNCHER_RELAY", WidenAscii(address).c_str());
  }
  ~World() {
    // Without a port no relay was reached, so there is nothing to ask to quit.
    if (port) Control("POST", "/_test/quit", "x: y\n");
  }

  void StartRelay() {
    // The relay runs as a Unix process and gets a Unix path; the process id keeps the port files
    // of two runs apart.
    const std::string linux_file = "/tmp/gv-cloud-bench-" + std::to_string(GetCurrentProcessId()) + ".port";
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring start = std::wstring(system) + L"\\start.exe";
    std::wstring command = L"start.exe /unix /usr/bin/python3 " + WidenAscii(GV_RELAY_SERVER) +
                           L" --idle 60 --port-file " + WidenAscii(linux_file);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // literal. On failure port stays 0.
    if (!CreateProcessW(start.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      return;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Wine maps Z: to the Unix root by default, so this is the same file the relay was told to
    // write.
    const fs::path port_file = L"Z:" + WidenAscii(linux_file);
    // Up to 200 tries 50 ms apart wait about 10 seconds. A missing or empty file leaves port at 0
    // and the loop goes on.
    for (int i = 0; i < 200 && port == 0; ++i) {
      std::ifstream in(port_file);
      in >> port;
      if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    address = "http://127.0.0.1:" + std::to_string(port);
  }

  std::string Control(const std::string& method, const std::string& path, const std::string& body) const {
    std::string answer;
    // The status is dropped; callers see only the answer's text.
    HttpRequest(address, WidenAscii(method), WidenAscii(path), body, &answer, {}, 0x400000);
    return answer;
  }
  // A new account without cloud saves, and a state file without bases.
  void FreshAccount() {
    Control("POST", "/_test/reset", "x: y\n");
    token = LineValue(Control("POST", "/account/signup",
                              "email: b@example.com\nusername: bench\nkey: " + std::string(64, 'k') + "\n"),
                      "token: ");
    // The token and the name change under one lock, so no other holder of it sees one without the
    // other.
    std::lock_guard<std::mutex> lock(AccountMutex());
    AccountStoreLocked().token = token;
    AccountStoreLocked().username = kUser;
    // The switch must be on (2): a pass reads it again after each recorded save and ends early on
    // another value. Without bases, saves the cloud doesn't list are uploaded.
    CloudWriteState(kUser, CloudState{2, {}});
  }
};

World& TheWorld() {
  // Built at the first call, which each benchmark makes before its loop, so the setup isn't timed;
  // destroyed at exit, which stops the relay.
  static World world;
  return world;
}

bool Pass() {
  bool again = false;
  // A pass that asks to run again has left a save undone, so its time wouldn't cover the full work
  // and it counts as failed.
  return CloudSyncPass(kUser, TheWorld().token, again) && !again;
}

void BM_PlainCopyOfTheSaves(benchmark::State& state) {
  World& w = TheWorld();
  int round = 0;
  for (auto _ : state) {
    // Each round copies into a new folder, and removing it is kept out of the time.
    const fs::path target = w.root.path() / (L"copy" + std::to_wstring(round++));
    fs::copy(w.root.path() / L"content", target, fs::copy_options::recursive);
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
  }
}

void BM_PassInAgreement(benchmark::State& state) {
  World& w = TheWorld();
  if (w.port == 0) return state.SkipWithError("the test relay didn't start");
  w.FreshAccount();
  // This untimed pass uploads the saves and records their bases. The timed ones then find equal
  // hashes on both sides and take the Record action, which still writes the state file once per
  // save.
  if (!Pass()) return state.SkipWithError("the first pass failed");
  for (auto _ : state) {
    if (!Pass()) state.SkipWithError("a pass failed");
  }
}

void BM_FirstPassUploadingAll(benchmark::State& state) {
  World& w = TheWorld();
  if (w.port == 0) return state.SkipWithError("the test relay didn't start");
  for (auto _ : state) {
    state.PauseTiming();
    // Needed in each round: with the account of the round before, the saves would already be in
    // agreement and nothing would be uploaded.
    w.FreshAccount();
    state.ResumeTiming();
    if (!Pass()) state.SkipWithError("a pass failed");
  }
}

// The same uploads by hand: bundle, zstd level 9, one PUT each.
void BM_CompressAndPutOnOneConnection(benchmark::State& state) {
  World& w = TheWorld();
  if (w.port == 0) return state.SkipWithError("the test relay didn't start");
  for (auto _ : state) {
    state.PauseTiming();
    w.FreshAccount();
    state.ResumeTiming();
    // Opened inside the timed part, so the cost of one session and one connection counts, shared
    // by the 1000 requests.
    HINTERNET session = WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(w.port), 0);
    int stored = 0;
    for (int i = 0; i < kSaves; ++i) {
      const std::string bundle = BuildSaveBundle(kXuid, Key(i));
      // The bound is the largest size zstd can need for this input, so the one call can't run out
      // of room; the string is then cut to the packed size.
      std::string packed(ZSTD_compressBound(bundle.size()), '\0');
      packed.resize(ZSTD_compress(packed.data(), packed.size(), bundle.data(), bundle.size(), 9));
      // "-" as X-Base is what a pass sends for a key the cloud doesn't list. The hash is that of
      // the bundle before compression.
      const std::wstring headers = WidenAscii(
          CloudRequestHeaders(w.token, Key(i), "X-Base: -\r\nX-Hash: " + Sha256Hex(bundle) + "\r\n"));
      HINTERNET request = WinHttpOpenRequest(connection, L"PUT", L"/cloud/save", nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
      DWORD status = 0;
      DWORD size = sizeof(status);
      // The steps run in order and stop at the first failure; status then stays 0 and the save
      // isn't counted as stored.
      if (WinHttpSendRequest(request, headers.c_str(), static_cast<DWORD>(headers.size()), packed.data(),
                             static_cast<DWORD>(packed.size()), static_cast<DWORD>(packed.size()), 0) &&
          WinHttpReceiveResponse(request, nullptr) &&
          WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                              nullptr)) {
        char sink[256];
        DWORD read = 0;
        // The answer is read to its end so that WinHTTP can use the connection again for the next
        // request.
        while (WinHttpReadData(request, sink, sizeof(sink), &read) && read > 0) {
        }
      }
      // 201 is also the only status the pass's own upload takes as success.
      stored += status == 201;
      WinHttpCloseHandle(request);
    }
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    if (stored != kSaves) state.SkipWithError("an upload failed");
  }
}

// The count is fixed at two because one round already handles 1000 saves; otherwise the library
// would choose the count itself.
BENCHMARK(BM_PlainCopyOfTheSaves)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PassInAgreement)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FirstPassUploadingAll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CompressAndPutOnOneConnection)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
