// The script builder's byte code (words aligned by guest address, labels,
// pushed texts) and the host scripts it makes: the highlight script in its
// two variants and the settings page's keyboard.
#include "mods/menu_scripts/script_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mods/menu_scripts/host_scripts.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

using mods::ScriptBuilder;
using Bytes = std::vector<uint8_t>;

int32_t WordAt(const Bytes& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

class Builder : public ::testing::Test {
 protected:
  void SetUp() override { testkit::GuestScratch(16); }  // the guest address space
};

TEST_F(Builder, PushesIntegersInOneOrTwoBytes) {
  struct Case {
    uint32_t n;
    Bytes bytes;
  } cases[] = {{900, {0xB6, 0x03, 0x84}}, {88, {0xB5, 0x58}}, {127, {0xB5, 0x7F}}, {128, {0xB6, 0x00, 0x80}},
               {0x7A7E, {0xB6, 0x7A, 0x7E}}};
  for (const Case& c : cases) {
    ScriptBuilder b(0x20000000);
    b.EmitPushInt(c.n);
    EXPECT_EQ(b.bytes(), c.bytes) << c.n;
  }
}

TEST_F(Builder, WordsStandAtTheNextMultipleOfFourOfTheGuestAddress) {
  // The block ends in 2: one opcode byte leaves the address at ...3.
  ScriptBuilder b(0x20000102);
  b.Byte(0x87);
  EXPECT_EQ(b.EmitWord(0x11223344), 2u);
  EXPECT_EQ(b.bytes(), (Bytes{0x87, 0x00, 0x11, 0x22, 0x33, 0x44}));
  // At an aligned address no padding comes first.
  ScriptBuilder aligned(0x20000100);
  aligned.Store(5);
  EXPECT_EQ(aligned.bytes(), (Bytes{0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}));
}

TEST_F(Builder, LabelsReachTheirByteFromTheEndOfTheBranchWord) {
  ScriptBuilder b(0x20000101);
  ScriptBuilder::Label back, ahead;
  b.Byte(0x17);
  b.Place(back);  // position 1
  b.If(ahead);    // 0x9D at 1, word at 3
  b.Byte(0x59);
  b.Goto(back);   // 0x99 at 8, word at 11
  b.Byte(0x5A);
  b.Place(ahead);  // position 16
  b.Byte(0x3E);
  const Bytes& s = b.bytes();
  ASSERT_EQ(s.size(), 17u);
  EXPECT_EQ(s[1], 0x9D);
  EXPECT_EQ(s[8], 0x99);
  EXPECT_EQ(3 + 4 + WordAt(s, 3), 16) << "forward";
  EXPECT_EQ(s[16], 0x3E);
  EXPECT_EQ(11 + 4 + WordAt(s, 11), 1) << "backward";
  // A branch to a fixed guest address counts from its word's end too.
  ScriptBuilder g(0x20000200);
  g.GotoAddress(0x20000100);
  EXPECT_EQ(0x20000200 + 8 + WordAt(g.bytes(), 4), 0x20000100);
}

TEST_F(Builder, EachPushedTextLivesInABlockOfItsOwn) {
  ScriptBuilder b(0x20000000);
  b.Get("mcArena");
  b.Text("mcArena");
  b.Call("GetGame");
  const Bytes& s = b.bytes();
  // Get: opcode, padding, word, 0x4E; Text; Call: its word, 0x52.
  ASSERT_EQ(s.size(), 25u);
  EXPECT_EQ(s[0], 0xA1);
  EXPECT_EQ(s[8], 0x4E);
  const uint32_t first = static_cast<uint32_t>(WordAt(s, 4)), second = static_cast<uint32_t>(WordAt(s, 12));
  EXPECT_EQ(testkit::ReadGuestCString(first), "mcArena");
  EXPECT_EQ(testkit::ReadGuestCString(second), "mcArena");
  EXPECT_NE(first, second);
  EXPECT_EQ(first % 16, 0u);
  EXPECT_EQ(testkit::ReadGuestCString(static_cast<uint32_t>(WordAt(s, 20))), "GetGame");
  EXPECT_EQ(s[24], 0x52);
  EXPECT_TRUE(b.ok());
}

TEST_F(Builder, ATextWithoutRoomSpoilsTheScript) {
  ScriptBuilder b(0x20000000, [](std::string_view) -> uint32_t { return 0; });
  b.Text("x");
  EXPECT_FALSE(b.ok());
}

TEST_F(Builder, SetVisiblePushesTrueOrFalse) {
  for (int v : {0, 1}) {
    ScriptBuilder b(0x20000000);
    b.EmitSetVisible("mcArena", v);
    const Bytes& s = b.bytes();
    // reg 0 (0-1), Get(m) (word at 4, 0x4E at 8), Text("_visible") (word at 12), flag, set member
    ASSERT_EQ(s.size(), 18u);
    EXPECT_EQ(s[0], 0xB9);
    EXPECT_EQ(s[1], 0x00);
    EXPECT_EQ(testkit::ReadGuestCString(static_cast<uint32_t>(WordAt(s, 4))), "mcArena");
    EXPECT_EQ(testkit::ReadGuestCString(static_cast<uint32_t>(WordAt(s, 12))), "_visible");
    EXPECT_EQ(s[16], v ? 0x73 : 0x74);
    EXPECT_EQ(s[17], 0x4F);
  }
}

// The texts a script pushes, in order.
std::vector<std::string> PushedTexts(uint32_t script, size_t size) {
  std::vector<std::string> texts;
  const uint8_t* p = GuestToHost(script);
  for (size_t i = 0; i < size; ++i) {
    if (p[i] != 0xA1) continue;
    const uint32_t at = (script + static_cast<uint32_t>(i) + 1 + 3) & ~3u;
    const uint32_t text = LoadBE32(GuestToHost(at));
    if (text < 0x20000000 || text >= 0x40000000) continue;  // not a text push
    texts.push_back(testkit::ReadGuestCString(text));
    i = at - script + 3;
  }
  return texts;
}

size_t Count(const std::vector<std::string>& texts, const std::string& t) {
  size_t n = 0;
  for (const std::string& x : texts) n += x == t;
  return n;
}

TEST_F(Builder, ThePlayerCreatorScriptReturnsAndPublishesItsSettingOperand) {
  uint32_t slot = 0;
  const uint32_t script = mods::BuildHighlightScript(0, &slot);
  ASSERT_NE(script, 0u);
  // The prefix: reg 2, push 1, reg 1, Invoke("HandleInput"), 0x70, Store(0), drop, then the operand.
  const uint8_t* p = GuestToHost(script);
  EXPECT_EQ(p[0], 0xB9);
  EXPECT_EQ(p[1], 0x02);
  EXPECT_EQ(p[2], 0x5A);
  EXPECT_EQ(testkit::ReadGuestCString(LoadBE32(p + 8)), "HandleInput");
  EXPECT_EQ(p[12], 0x5D);
  EXPECT_EQ(p[13], 0x70);
  ASSERT_GT(slot, script);
  EXPECT_EQ(GuestToHost(slot)[-1], 0xB6);
  EXPECT_EQ(LoadBE16(GuestToHost(slot)), 0u);
  // The script's last bytes: push true, return (the block is zero after it).
  size_t end = mods::kHighlightBlockBytes;
  while (end > 0 && p[end - 1] == 0) --end;
  ASSERT_GE(end, 2u);
  EXPECT_EQ(p[end - 2], 0x73);
  EXPECT_EQ(p[end - 1], 0x3E);
  const std::vector<std::string> texts = PushedTexts(script, end);
  EXPECT_EQ(Count(texts, "Item"), 0u) << "the key is reg 2 itself";
  EXPECT_EQ(Count(texts, "vosk.art.dynamo.part.CustomSingle.CustomSingleGeneric"), 3u);
  EXPECT_EQ(Count(texts, "attachMovie"), 3u);
  EXPECT_EQ(Count(texts, "setMask"), 1u);
}

// The index of the first occurrence of `needle` in the script.
size_t Find(const uint8_t* p, size_t size, const Bytes& needle) {
  for (size_t i = 0; i + needle.size() <= size; ++i)
    if (std::equal(needle.begin(), needle.end(), p + i)) return i;
  return size;
}

TEST_F(Builder, TheCursorScriptBranchesToItsContinuation) {
  const uint32_t continuation = 0xA0012345;
  const uint32_t script = mods::BuildHighlightScript(continuation, nullptr);
  ASSERT_NE(script, 0u);
  const uint8_t* p = GuestToHost(script);
  size_t end = mods::kHighlightBlockBytes;
  while (end > 0 && p[end - 1] == 0) --end;
  // The last word is the branch: its opcode before the padding.
  ASSERT_GE(end, 8u);
  ASSERT_EQ((script + end) % 4, 0u);
  size_t opcode = end - 5;
  while (p[opcode] == 0) --opcode;
  EXPECT_EQ(p[opcode], 0x99);
  EXPECT_EQ(script + end + static_cast<uint32_t>(static_cast<int32_t>(LoadBE32(p + end - 4))), continuation);
  const std::vector<std::string> texts = PushedTexts(script, end);
  EXPECT_EQ(texts.front(), "mPrimaryDataDisplay");
  EXPECT_EQ(Count(texts, "Item"), 4u) << "four key tests";
  EXPECT_EQ(Count(texts, "GetVoskArt"), 1u);
  // The placeholder pictures, and the parts' places of the cursor variant.
  EXPECT_LT(Find(p, end, {0xB6, 0x7A, 0x7E}), end);
  EXPECT_LT(Find(p, end, {0xB6, 0x7A, 0x7F}), end);
  EXPECT_LT(Find(p, end, {0xB6, 0x02, 0xEC, 0x4F}), end) << "x 748";
  EXPECT_LT(Find(p, end, {0xB6, 0x00, 0xB6, 0x4F}), end) << "y 182";
  EXPECT_LT(Find(p, end, {0xB6, 0x03, 0x84}), end) << "depth 900";
}

TEST_F(Builder, TheKeyboardScriptLeavesForTheReplacedBranchTarget) {
  const uint32_t match = 0xA0001000;
  const uint32_t block = mods::BuildKeyboardScript(match);
  ASSERT_NE(block, 0u);
  const uint8_t* p = GuestToHost(block);
  size_t end = mods::kKeyboardBlockBytes;
  while (end > 0 && p[end - 1] == 0) --end;
  ASSERT_EQ((block + end) % 4, 0u);
  EXPECT_EQ(block + end + static_cast<uint32_t>(static_cast<int32_t>(LoadBE32(p + end - 4))), match + 62);
  const std::vector<std::string> texts = PushedTexts(block, end);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "KeyCode");
  EXPECT_EQ(Count(texts, "ShowNameInitials"), 1u);
  EXPECT_EQ(Count(texts, "MakeKPop"), 1u);
  EXPECT_LT(Find(p, end, {0xB5, 0x58, 0x5A}), end) << "item 88";
  // The keyboard's opening ends in push true, return before the way out.
  EXPECT_LT(Find(p, end, {0x73, 0x3E}), end);
}

TEST_F(Builder, ScriptsThatDoNotFitTheirBlockAnswerZero) {
  testkit::LogCapture log;
  uint32_t slot = 0x1234;
  EXPECT_EQ(mods::BuildHighlightScript(0, &slot, 256), 0u);
  EXPECT_EQ(slot, 0x1234u);
  EXPECT_EQ(mods::BuildHighlightScript(0xA0000000, nullptr, 256), 0u);
  EXPECT_EQ(log.Count("game mods: the highlight script is too long"), 2u);
  EXPECT_EQ(mods::BuildKeyboardScript(0xA0000000, 64), 0u);
  EXPECT_EQ(log.Count("game mods: the keyboard script is too long"), 1u);
}

}  // namespace
