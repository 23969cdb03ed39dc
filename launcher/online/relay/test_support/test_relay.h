// The tests' side of a test relay (tests/support/relay_server.py) that CTest
// started for the test program: its address, and its control paths.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/online/relay/http_request.h"
#include "launcher/online/relay/relay_text.h"

namespace testrelay {

class TestRelay {
 public:
  // The relay whose port CTest wrote to relay\NAME.port in the working folder.
  explicit TestRelay(const std::string& name) {
    std::ifstream in(std::filesystem::path(L"relay") / (name + ".port"));
    int port = 0;
    in >> port;
    port_ = port;
    address_ = "http://127.0.0.1:" + std::to_string(port);
  }
  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& address() const { return address_; }

  // A control request; the answer body, with the status in *status.
  std::string Control(const std::string& method, const std::string& path, const std::string& body = {},
                      uint32_t* status = nullptr) const {
    std::string answer;
    uint32_t got = HttpRequest(address_, WidenAscii(method), WidenAscii(path), body, &answer, {}, 0x4000000);
    if (status) *status = got;
    return answer;
  }
  void Reset() const { Control("POST", "/_test/reset", "x: y\n"); }
  // Queues a fault for the next count requests of path: kind "status" (with
  // status and body), "slow", "hang", "garbage", "cut", "close", "delay" (ms),
  // "big" (size bytes).
  void Fault(const std::string& path, const std::string& kind, const std::string& extra = {},
             int count = 1) const {
    Control("POST", "/_test/fault",
            "path: " + path + "\nkind: " + kind + "\ncount: " + std::to_string(count) + "\n" + extra);
  }
  void SetRole(const std::string& email, const std::string& role) const {
    Control("POST", "/_test/accounts", "email: " + email + "\nrole: " + role + "\n");
  }
  // "METHOD PATH" lines of every request the relay answered, in order.
  std::string Log() const { return Control("GET", "/_test/log"); }
  std::string LastBody(const std::string& path) const { return Control("GET", "/_test/last_body?path=" + path); }
  // "Name: value" lines of the last request to path, in the order received.
  std::string LastHeaders(const std::string& path) const {
    return Control("GET", "/_test/last_headers?path=" + path);
  }
  // "account: e-mail username role key tokens" lines.
  std::string Accounts() const { return Control("GET", "/_test/accounts"); }

 private:
  int port_ = 0;
  std::string address_;
};

// Sets an environment variable of this process for the life of the object
// (nullptr removes it), putting back the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t buffer[4096];
    DWORD got = GetEnvironmentVariableW(name, buffer, 4096);
    had_ = got > 0 && got < 4096;
    if (had_) old_.assign(buffer, got);
    SetEnvironmentVariableW(name, value);
  }
  ~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::wstring name_;
  std::wstring old_;
  bool had_ = false;
};

}  // namespace testrelay
