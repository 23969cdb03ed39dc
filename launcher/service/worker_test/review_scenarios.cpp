// Player reviews against a test relay, one process per scenario: the lists,
// the fetch flag, the publish state and the play-time table live once per
// process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "launcher/online/account.h"
#include "launcher/online/relay/relay_text.h"
#include "launcher/service/play_time_store.h"
#include "launcher/service/reviews.h"
#include "launcher/service/worker_test/scenario_relay.h"
#include "launcher/shell/library/card_text.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/run_program.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;

bool ValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

class Reviews : public ::testing::Test {
 protected:
  void SetUp() override {
    SCENARIO_NEEDS_RELAY(relay_);
    relay_.Reset();
    fs::create_directories(data_);
    // 3700 s: 61 minutes of game A (read once, at the first PlayMinutes).
    testkit::WriteWholeFile(data_ / L"playtime.txt", "vosk12=3700\r\n");
  }

  static RequestState WaitForAccount() {
    testkit::WaitUntil([] { return AccountState() != RequestState::Busy; }, 60000);
    return AccountState();
  }
  static RequestState WaitForPublish() {
    testkit::WaitUntil([] { return ReviewState() != RequestState::Busy; }, 60000);
    return ReviewState();
  }
  // Waits until more than `before` fetches have ended.
  static bool WaitForFetches(int before) {
    return testkit::WaitUntil([&] { return FinishedReviewFetches() > before; }, 60000);
  }
  // One whole fetch of both games.
  static void Fetch() {
    const int before = FinishedReviewFetches();
    FetchReviews();
    ASSERT_TRUE(WaitForFetches(before));
  }
  // No fetch was started since `before` fetches had ended.
  static bool NoFetchSince(int before) { return !ReviewsFetchRunning() && FinishedReviewFetches() == before; }

  void SignUpKai() {
    SignUp("kai@example.com", "kaidoe", "Secret1!");
    ASSERT_EQ(WaitForAccount(), RequestState::Done) << AccountMessage();
    ResetAccountState();
    ASSERT_TRUE(IsSignedIn());
  }
  // The list answer of one game until the next reset.
  void Script(const std::string& game, int status, const std::string& body) const {
    relay_.Control("POST", "/_test/reviews_answer",
                   "game: " + game + "\nstatus: " + std::to_string(status) + "\nbody_hex: " + scenario::Hex(body) +
                       "\n");
  }
  int Gets(const std::string& game) const { return relay_.Count("/reviews?game=" + game); }

  testkit::TempFolder temp_;
  fs::path data_ = temp_.path() / L"data";
  scenario::Relay relay_;
  ScopedEnv data_env_{L"LAUNCHER_DATA", data_.wstring()};
  ScopedEnv address_{L"LAUNCHER_RELAY", std::wstring(WidenAscii(relay_.address()))};
};

TEST_F(Reviews, FetchKeepsEachGameApart) {
  const ReviewList before = GameReviews("vosk12");
  EXPECT_FALSE(before.loaded);
  EXPECT_FALSE(before.failed);
  EXPECT_EQ(before.count, 0);

  // A header with count 0 is a loaded, empty list; a capital R fails only
  // the game whose answer has it.
  Script("vosk12", 200, "reviews 0 0\n");
  Script("dravik12", 200, "Reviews 1 4\nreview 4 Player 60 1 player kai\n");
  Fetch();
  EXPECT_EQ(relay_.Log(), "GET /reviews?game=vosk12\nGET /reviews?game=dravik12\n");
  ReviewList a = GameReviews("vosk12");
  EXPECT_TRUE(a.loaded);
  EXPECT_FALSE(a.failed);
  EXPECT_TRUE(a.reviews.empty());
  EXPECT_EQ(ReviewsText(a.count, a.average, a.loaded, a.failed), "No reviews yet");
  ReviewList b = GameReviews("dravik12");
  EXPECT_FALSE(b.loaded);
  EXPECT_TRUE(b.failed);
  EXPECT_TRUE(b.reviews.empty());

  Script("vosk12", 200,
         "reviews 2 4.5\n> not yet\nreview 5 Veteran 90 7 player Zdena Novak\n> one\n> two\n"
         "review 6 Player 1 9 player six\n> three\nreview 4 Player 61 8 owner kai\n");
  Script("dravik12", 200, "reviews 0 0\n");
  Fetch();
  a = GameReviews("vosk12");
  ASSERT_TRUE(a.loaded);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.average, 4.5);
  ASSERT_EQ(a.reviews.size(), 2u);
  EXPECT_EQ(a.reviews[0].username, "Zdena Novak");
  EXPECT_EQ(a.reviews[0].text, "one\ntwo\nthree");
  EXPECT_EQ(a.reviews[0].minutes_played, 90);
  EXPECT_EQ(a.reviews[0].label, "Veteran");
  EXPECT_FALSE(a.reviews[0].owner);
  EXPECT_TRUE(a.reviews[1].owner);
  EXPECT_EQ(a.reviews[1].number, 8);
  EXPECT_TRUE(GameReviews("dravik12").loaded);
  EXPECT_FALSE(GameReviews("dravik12").failed);

  // A failed fetch after a good one keeps the list and sets failed; the
  // other game is fetched all the same.
  struct Failure {
    const char* kind;
    const char* extra;
  };
  for (const Failure& f : {Failure{"status", "status: 500\nbody: reviews 0 0\n"}, Failure{"garbage", ""},
                           Failure{"close", ""}, Failure{"cut", ""}, Failure{"status", "status: 201\n"}}) {
    relay_.Fault("/reviews", f.kind, f.extra);  // the first request: game A's
    Fetch();
    a = GameReviews("vosk12");
    EXPECT_TRUE(a.failed) << f.kind << " " << f.extra;
    EXPECT_TRUE(a.loaded) << f.kind;
    EXPECT_EQ(a.count, 2) << f.kind;
    EXPECT_EQ(a.reviews.size(), 2u) << f.kind;
    EXPECT_FALSE(GameReviews("dravik12").failed) << f.kind;
  }
  // The next good answer clears the flag.
  Fetch();
  EXPECT_FALSE(GameReviews("vosk12").failed);

  // A fetch asked for while one runs is dropped, not queued.
  relay_.Fault("/reviews", "delay", "ms: 1500\n");
  const int gets_a = Gets("vosk12");
  const int gets_b = Gets("dravik12");
  const int fetches = FinishedReviewFetches();
  FetchReviews();
  FetchReviews();
  EXPECT_TRUE(ReviewsFetchRunning());
  ASSERT_TRUE(WaitForFetches(fetches));
  EXPECT_TRUE(NoFetchSince(fetches + 1));
  EXPECT_EQ(Gets("vosk12"), gets_a + 1);
  EXPECT_EQ(Gets("dravik12"), gets_b + 1);
}

TEST_F(Reviews, PublishAnswers) {
  SignUpKai();
  const std::string long_body(200, 'x');
  struct Case {
    const char* kind;
    std::string extra;
    std::string message;
  };
  const Case cases[] = {
      {"status", "status: 404\nbody: no such path\n", "Reviews aren't open yet."},
      {"status", "status: 503\n", "Reviews aren't open yet."},
      {"status", "status: 429\nbody: slow down\n", "Too many at once. Try again in a minute."},
      {"status", "status: 418\nbody: teap\n", "It wasn't accepted: teap"},
      {"status", "status: 418\n", "It wasn't accepted: 418"},
      {"status", "status: 500\nbody: " + long_body + "\n", "It wasn't accepted: " + std::string(120, 'x')},
      {"garbage", "", "No answer. Are you online?"},
      {"close", "", "No answer. Are you online?"},
  };
  int sent = 0;
  for (const Case& c : cases) {
    relay_.Fault("/review", c.kind, c.extra);
    ResetReviewState();
    const int fetches = FinishedReviewFetches();
    PublishReview("vosk12", 4, "Good game");
    EXPECT_EQ(WaitForPublish(), RequestState::Failed) << c.extra;
    EXPECT_EQ(ReviewMessage(), c.message) << c.kind << " " << c.extra;
    EXPECT_EQ(relay_.Count("/review"), ++sent);
    EXPECT_TRUE(IsSignedIn());
    EXPECT_TRUE(NoFetchSince(fetches)) << c.extra;
  }

  // While a publish is Busy another sends nothing and a reset changes
  // nothing; the message keeps the last outcome until the answer comes.
  relay_.Fault("/review", "delay", "ms: 1500\n");
  ResetReviewState();
  EXPECT_EQ(ReviewState(), RequestState::Idle);
  const int fetches = FinishedReviewFetches();
  PublishReview("vosk12", 5, "Great game");
  EXPECT_EQ(ReviewState(), RequestState::Busy);
  PublishReview("vosk12", 2, "Another");
  ResetReviewState();
  EXPECT_EQ(ReviewState(), RequestState::Busy);
  EXPECT_EQ(ReviewMessage(), "No answer. Are you online?");
  EXPECT_EQ(WaitForPublish(), RequestState::Done);
  EXPECT_EQ(ReviewMessage(), "");
  EXPECT_EQ(relay_.Count("/review"), ++sent);
  // 201 fetches the lists again, which now hold the review.
  ASSERT_TRUE(WaitForFetches(fetches));
  const ReviewList a = GameReviews("vosk12");
  ASSERT_EQ(a.reviews.size(), 1u);
  EXPECT_EQ(a.reviews[0].stars, 5);
  EXPECT_EQ(a.reviews[0].username, "kaidoe");
  EXPECT_EQ(a.reviews[0].minutes_played, 61);
  EXPECT_EQ(a.reviews[0].text, "Great game");
  ResetReviewState();
  EXPECT_EQ(ReviewState(), RequestState::Idle);

  // 401 signs the user out.
  relay_.Fault("/review", "status", "status: 401\nbody: signed out\n");
  PublishReview("vosk12", 3, "Again");
  EXPECT_EQ(WaitForPublish(), RequestState::Failed);
  EXPECT_EQ(ReviewMessage(), "You're signed out. Sign in again to publish it.");
  EXPECT_FALSE(IsSignedIn());
  EXPECT_EQ(SessionToken(), "");
  EXPECT_FALSE(fs::exists(data_ / L"session.bin"));
}

TEST_F(Reviews, PublishBodyIsExactAndAnonymised) {
  SignUpKai();
  const std::string token = SessionToken();
  ASSERT_EQ(token.size(), 64u);
  ScopedEnv home(L"USERPROFILE", L"C:\\Users\\Zdenka");
  ScopedEnv local(L"LOCALAPPDATA", L"C:\\Users\\Zdenka\\AppData\\Local");
  ScopedEnv roaming(L"APPDATA", L"C:\\Users\\Zdenka\\AppData\\Roaming");
  ScopedEnv name(L"USERNAME", L"Zdenka");
  ScopedEnv user(L"USER", std::nullopt);
  ScopedEnv pc(L"COMPUTERNAME", std::nullopt);
  ScopedEnv host(L"HOSTNAME", std::nullopt);
  ScopedEnv domain(L"USERDOMAIN", std::nullopt);

  // 3000 bytes whose 2000th byte lies inside the home folder; after
  // anonymising, the cut falls inside a three-byte character.
  const std::string head = "Zdenka wrote this. " + std::string(1971, 'a');  // 1990 bytes
  std::string text = head + "C:\\Users\\Zdenka\\ ";
  while (text.size() < 3000) text += "\xe2\x82\xac";  // the euro sign
  ASSERT_EQ(text.size(), 3000u);
  const std::string kept = "<user> wrote this. " + std::string(1971, 'a') + "<home>\\ ";
  ASSERT_EQ(kept.size(), 1998u);

  PublishReview("vosk12", 4, text);
  ASSERT_EQ(WaitForPublish(), RequestState::Done) << ReviewMessage();
  const std::string body = relay_.LastBody("/review");
  EXPECT_EQ(body, "kind: review\ngame: vosk12\nstars: 4\nminutes: 61\ntoken: " + token +
                      "\nlauncher: 0.7.7\n\n" + kept);
  const std::string sent_text = body.substr(body.find("\n\n") + 2);
  EXPECT_LE(sent_text.size(), 2000u);
  EXPECT_TRUE(ValidUtf8(sent_text));
  EXPECT_EQ(sent_text.find("Zden"), std::string::npos);
}

TEST_F(Reviews, RemovalAnswers) {
  SignUpKai();
  const std::string token = SessionToken();
  PublishReview("dravik12", 3, "Mine");
  ASSERT_EQ(WaitForPublish(), RequestState::Done) << ReviewMessage();
  ASSERT_TRUE(WaitForFetches(0));
  ASSERT_EQ(GameReviews("dravik12").reviews.size(), 1u);
  const int number = GameReviews("dravik12").reviews[0].number;
  const std::string expected_body =
      "token: " + token + "\ngame: dravik12\nnumber: " + std::to_string(number) + "\n";

  auto remove = [&](int which) {
    const int before = FinishedReviewRemovals();
    RemoveReview("dravik12", which);
    return testkit::WaitUntil([&] { return FinishedReviewRemovals() > before; }, 60000);
  };

  // 500: nothing changes, nothing is fetched.
  relay_.Fault("/review/remove", "status", "status: 500\n");
  int fetches = FinishedReviewFetches();
  ASSERT_TRUE(remove(number));
  EXPECT_EQ(relay_.LastBody("/review/remove"), expected_body);
  EXPECT_TRUE(NoFetchSince(fetches));
  EXPECT_TRUE(IsSignedIn());
  EXPECT_EQ(GameReviews("dravik12").reviews.size(), 1u);

  // 200: the relay took it away; the lists are fetched again.
  ASSERT_TRUE(remove(number));
  ASSERT_TRUE(WaitForFetches(fetches));
  EXPECT_TRUE(GameReviews("dravik12").reviews.empty());
  EXPECT_TRUE(GameReviews("dravik12").loaded);

  // 404: the relay no longer has it; fetched again all the same.
  fetches = FinishedReviewFetches();
  ASSERT_TRUE(remove(number));
  EXPECT_EQ(relay_.LastBody("/review/remove"), expected_body);
  ASSERT_TRUE(WaitForFetches(fetches));

  // Removals aren't limited: two at once both go out.
  const int sent = relay_.Count("/review/remove");
  relay_.Fault("/review/remove", "delay", "ms: 1000\n", 2);
  const int removals = FinishedReviewRemovals();
  RemoveReview("dravik12", 900);
  RemoveReview("dravik12", 901);
  ASSERT_TRUE(testkit::WaitUntil([&] { return FinishedReviewRemovals() >= removals + 2; }, 60000));
  EXPECT_EQ(relay_.Count("/review/remove"), sent + 2);

  // 401 signs the user out.
  relay_.Fault("/review/remove", "status", "status: 401\n");
  ASSERT_TRUE(remove(number));
  EXPECT_FALSE(IsSignedIn());
}

// playtime.txt values that aren't finite seconds count as 0 and are written
// back as 0; a huge one is held to the int and uint64 ranges.
TEST(PlayTime, UnreadableValuesCountAsNothing) {
  if (!std::getenv("GV_PLAY_TIME_SCENARIO")) GTEST_SKIP() << "run by its CTest entry only";
  testkit::TempFolder temp;
  ScopedEnv data(L"LAUNCHER_DATA", temp.path().wstring());
  testkit::WriteWholeFile(temp.path() / L"playtime.txt",
                          "vosk12=1e999\r\ndravik12=nan\r\nhuge=1e300\r\nbelow=-90\r\n");
  EXPECT_EQ(PlayMinutes("vosk12"), 0);
  EXPECT_EQ(PlayMinutes("dravik12"), 0);
  EXPECT_EQ(PlayMinutes("below"), 0);
  EXPECT_EQ(PlayMinutes("huge"), 2147483647);
  AddPlayTime("tester", 90);
  EXPECT_EQ(testkit::ReadWholeFile(temp.path() / L"playtime.txt"),
            "below=0\r\ndravik12=0\r\nhuge=18446744073709551615\r\ntester=90\r\nvosk12=0\r\n");
  AddPlayTime("vosk12", 120);
  EXPECT_EQ(PlayMinutes("vosk12"), 2);
}

}  // namespace
