// The network library online end to end: vosk12.exe runs the online_echo
// scenario with this copy at 127.0.0.2 and the servers at 127.0.0.3, where
// the test's own echo socket answers.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <thread>

#include "tests/standin_game/standin_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_demo.h"

namespace {

// A UDP socket at 127.0.0.3 that sends every datagram back to its source.
class EchoPeer {
 public:
  EchoPeer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.3", &at.sin_addr);
    bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // The address was bound with port 0, which lets the system pick a free port; getsockname reads
    // back which one, so that the test can hand it to the game.
    int length = sizeof at;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] {
      char buffer[2048];
      for (;;) {
        sockaddr_in from{};
        int from_length = sizeof from;
        const int n = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &from_length);
        // A receive can fail because the destructor closed the socket or for a passing reason,
        // such as an earlier answer that could not be delivered. Only the first ends the loop, and
        // stop_ tells them apart.
        if (n < 0) {
          if (stop_) return;
          continue;
        }
        // Counted before the answer is sent, so once the game has its echo the count already
        // includes it.
        ++echoed_;
        sendto(socket_, buffer, n, 0, reinterpret_cast<sockaddr*>(&from), from_length);
      }
    });
  }
  ~EchoPeer() {
    // The order matters: the flag is up before the close makes the blocked recvfrom fail, so the
    // thread sees it and returns. Without the close, join would wait for a datagram that may not
    // come.
    stop_ = true;
    closesocket(socket_);
    thread_.join();
  }
  uint16_t port() const { return port_; }
  int echoed() const { return echoed_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> echoed_{0};
  std::thread thread_;
};

TEST(OnlineEcho, AGameSocketIsAnsweredThroughThePollThread) {
  EchoPeer peer;
  // Port 0 means the socket never got an address, and the game would have nobody to send to.
  ASSERT_NE(peer.port(), 0);
  testkit::TempFolder work;
  testkit::WriteDemoGame("vosk12", work.path());
  testkit::ProgramOptions options;
  options.working_folder = work.path();
  options.set_env = {{L"VOSK_NOWINDOW", L"1"},
                     {L"GV_STANDIN_SCENARIO", L"online_echo"},
                     {L"VOSK_ONLINE", L"1"},
                     {L"VOSK_NET_IP", L"127.0.0.2"},
                     {L"VOSK_TULSK_HOST", L"127.0.0.3"},
                     {L"GV_NET_PEER_UDP", std::to_wstring(peer.port())}};
  const testkit::ProgramResult r = testkit::RunProgram(testkit::BuildBinFolder() / L"vosk12.exe", options);
  ASSERT_TRUE(r.started);
  ASSERT_FALSE(r.timed_out) << r.output;
  EXPECT_EQ(r.exit_code, standin::kOnlineEchoAnswer) << std::hex << r.exit_code << "\n" << r.output;
  EXPECT_NE(r.output.find("] net: DNS 'tulsk.example' -> 127.0.0.3"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("] net: bind 100 to 127.0.0.2:0 -> 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("] net: overlapped receives pending on socket 256 (1 buffers, 64 bytes"), std::string::npos)
      << r.output;
  // The game's process has ended by now, so the count is final: exactly one datagram reached the
  // peer.
  EXPECT_EQ(peer.echoed(), 1);
}

}  // namespace
