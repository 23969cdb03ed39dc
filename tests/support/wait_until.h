// Waiting in tests for something another thread does: polls every 5 ms and
// gives up after the timeout (generous: ctest runs tests side by side).
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace testkit {

inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace testkit
