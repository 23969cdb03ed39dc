/*
 * Drives the keyboard through a headless ImGui run: an Entry owns a buffer and one text entry and
 * clicks keys by their labels, and the tests compare the buffer, the open popup or the item ids
 * with what is expected. The gamepad mode is global state in the keyboard code and outlives a
 * test, so tests that depend on it set it with Note first.
 */
#include "launcher/shell/ui/on_screen_keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/ui/osk_text.h"
#include "launcher/shell/ui/test_support/headless_ui.h"

namespace {

void Note(Uint32 type, int axis_value = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_CONTROLLERAXISMOTION) e.caxis.value = static_cast<Sint16>(axis_value);
  OskNoteEvent(e);
}

// A window with one entry on a buffer of the given size.
class Entry {
 public:
  // The frame callback captures this, so an Entry has to stay where it was built. The buffer
  // starts all NUL, which makes it an empty string.
  explicit Entry(size_t size, bool multi_line = false, ImGuiInputTextFlags flags = 0)
      : buffer_(size, '\0'), ui_(state_, 1280, 800) {
    ui_.SetFrame([this, multi_line, flags] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(1280, 800));
      ImGui::Begin("entry", nullptr, ImGuiWindowFlags_NoSavedSettings);
      if (multi_line) {
        TextBox("What happened", buffer_.data(), buffer_.size(), ImVec2(0, 200), flags);
      } else {
        TextField("Name", buffer_.data(), buffer_.size(), 0, flags);
      }
      ImGui::End();
    });
    ui_.Frames(2);
  }
  HeadlessUi& ui() { return ui_; }
  const HeadlessUi& ui() const { return ui_; }
  std::string text() const { return buffer_.data(); }
  // Copies without a bound: text and its terminator have to fit the size given to the constructor.
  void Set(const char* text) { std::strcpy(buffer_.data(), text); }
  // Presses a key of the keyboard by its visible label, or a command key
  // by the id after its "###".
  void Press(const std::string& key) {
    for (const RecordedItem& item : ui_.Items()) {
      const std::string& l = item.label;
      // A plain key matches its whole label, such as "b###key"; only a key that starts with ### is
      // matched as a suffix, so "###shift" finds the button in any shift state.
      if (l == key + "###key" || (l.size() > key.size() && l.compare(l.size() - key.size(), key.size(), key) == 0 &&
                                  key.rfind("###", 0) == 0)) {
        ASSERT_TRUE(ui_.Click(l)) << key;
        ui_.Frame();  // the layout a press chose is drawn from the next frame on
        return;
      }
    }
    // Labels without an id part, such as "Y  space", get here and are clicked by their full text.
    ASSERT_TRUE(ui_.Click(key)) << key;
    ui_.Frame();
  }
  // Dear ImGui names a BeginPopup window "##Popup_" and its id.
  bool KeyboardOpen() const { return ui_.OpenPopup().rfind("##Popup_", 0) == 0; }
  void Open() {
    ASSERT_TRUE(ui_.Click("##open"));
    ui_.Frames(2);  // the popup takes its automatic height in its first frames
    ASSERT_TRUE(KeyboardOpen()) << ui_.OpenPopup();
  }

 private:
  // Declared before ui_, which is constructed with it.
  LauncherState state_;
  std::vector<char> buffer_;
  HeadlessUi ui_;
};

TEST(OnScreenKeyboard, ShiftAndSymbols) {
  const struct {
    std::vector<std::string> keys;
    const char* typed;
  } cases[] = {
      {{"###shift", "A", "b"}, "Ab"},                                 // shift once, then lower case
      {{"###shift", "###shift", "A", "B", "###shift", "c"}, "ABc"},   // lock until pressed again
      {{"###sym", "!", "###shift", "A", "b"}, "!Ab"},                 // shift in symbols: letters again
      {{"###shift", "###sym", "!", "?", "###sym", "A", "b"}, "!?Ab"}, // a symbol keeps shift once
      {{"1", "###shift", "2", "a"}, "12a"},                           // any key of the letters ends it
      {{"a", "Y  space", "X  delete", "b"}, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Keeps gamepad mode from an earlier test out of these cases, where the keyboard is opened by
    // its button.
    Note(SDL_KEYDOWN);
    Entry entry(64);
    entry.Open();
    for (const std::string& key : c.keys) entry.Press(key);
    EXPECT_EQ(entry.text(), c.typed);
  }
}

TEST(OnScreenKeyboard, FullBufferIgnoresKeysAndTypedCharacters) {
  // Size 4 holds "abc" and the terminator exactly, so one more byte would need 5.
  Entry entry(4);
  entry.Set("abc");
  entry.Open();
  entry.Press("d");
  entry.Press("Y  space");
  entry.ui().Type("xy");
  EXPECT_EQ(entry.text(), "abc");
  entry.Press("X  delete");
  entry.ui().Type("\xC3\xA9");  // two bytes: no room beside the terminator
  EXPECT_EQ(entry.text(), "ab");
  // The refused character left nothing behind: 2 + 1 + 1 = 4 still fits.
  entry.ui().Type("z");
  EXPECT_EQ(entry.text(), "abz");
}

TEST(OnScreenKeyboard, DeleteRemovesAWholeCharacter) {
  Entry entry(16);
  entry.Set("a\xC3\xA9");
  entry.Open();
  entry.Press("X  delete");
  EXPECT_EQ(entry.text(), "a");
  entry.ui().Type("\xE2\x82\xAC");  // a typed euro sign: three bytes
  EXPECT_EQ(entry.text(), "a\xE2\x82\xAC");
  entry.ui().Key(ImGuiKey_Backspace);
  EXPECT_EQ(entry.text(), "a");
  entry.Press("X  delete");
  // The buffer is already empty here, and deleting again has to leave it so.
  entry.Press("X  delete");
  EXPECT_EQ(entry.text(), "");
}

TEST(OnScreenKeyboard, TextEditing) {
  char buffer[8] = "x\xC3\xA9";
  DeleteLastCharacter(buffer);
  EXPECT_STREQ(buffer, "x");
  // The size passed is 3, not the array's 8: 1 + 2 + 1 = 4 is refused whole, while one byte makes
  // exactly 3.
  EXPECT_FALSE(AppendToBuffer(buffer, 3, "ab", 2));
  EXPECT_STREQ(buffer, "x");
  EXPECT_TRUE(AppendToBuffer(buffer, 3, "a", 1));
  EXPECT_STREQ(buffer, "xa");
  // Five bytes but four characters, since the accented letter takes two.
  EXPECT_EQ(MaskedText("p\xC3\xA9 1"), "****");
  EXPECT_EQ(MaskedText(""), "");
}

TEST(OnScreenKeyboard, GamepadModeFollowsTheLastDecidingInput) {
  const struct {
    Uint32 type;
    int value;
    bool gamepad;
  } steps[] = {
      {SDL_KEYDOWN, 0, false},          {SDL_CONTROLLERAXISMOTION, 16000, false},
      {SDL_CONTROLLERAXISMOTION, -16000, false}, {SDL_CONTROLLERAXISMOTION, 16001, true},
      {SDL_MOUSEBUTTONDOWN, 0, false},  {SDL_CONTROLLERAXISMOTION, -16001, true},
      {SDL_MOUSEMOTION, 0, true},       {SDL_KEYUP, 0, true},
      {SDL_MOUSEBUTTONDOWN, 0, false},  {SDL_CONTROLLERBUTTONDOWN, 0, true},
  };
  // Each step starts from the mode the one before it left, so events that decide nothing have to
  // keep it.
  for (const auto& s : steps) {
    Note(s.type, s.value);
    EXPECT_EQ(OskGamepadInUse(), s.gamepad) << s.type << " " << s.value;
  }
}

TEST(OnScreenKeyboard, MouseEditsInPlaceAndTheGamepadOpensTheKeyboard) {
  Note(SDL_MOUSEBUTTONDOWN);
  {
    Entry entry(32);
    ASSERT_TRUE(entry.ui().Click("##text"));
    entry.ui().Type("hi");
    EXPECT_EQ(entry.text(), "hi");
    EXPECT_EQ(entry.ui().OpenPopup(), "");
  }
  Note(SDL_CONTROLLERBUTTONDOWN);
  Entry entry(32);
  // The same click as above now opens the keyboard, because the entry becomes active while gamepad
  // mode is on.
  ASSERT_TRUE(entry.ui().Click("##text"));
  entry.ui().Frames(2);
  EXPECT_TRUE(entry.KeyboardOpen());
  // The first key of the second row has the focus.
  EXPECT_EQ(entry.ui().FocusedLabel(), "q###key");
  Note(SDL_KEYDOWN);
}

TEST(OnScreenKeyboard, KeyboardNavigationIsOffWhileTheKeyboardIsOpen) {
  Entry entry(32);
  const auto nav = [] { return (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0; };
  EXPECT_TRUE(nav());
  entry.Open();
  // The flag set while one frame is built takes effect in the next, hence the extra frame.
  entry.ui().Frame();
  EXPECT_FALSE(nav());
  entry.Press("Start  done");
  EXPECT_EQ(entry.ui().OpenPopup(), "");
  entry.ui().Frame();
  EXPECT_TRUE(nav());
}

TEST(OnScreenKeyboard, AKeyKeepsItsIdWhenTheLayoutChanges) {
  Entry entry(32);
  entry.Open();
  // q and ! share row 1, column 0 of their layouts, and the id comes from that place.
  const RecordedItem* q = entry.ui().Find("q");
  ASSERT_NE(q, nullptr);
  const ImGuiID id = q->id;
  entry.Press("###sym");
  const RecordedItem* bang = entry.ui().Find("!");
  ASSERT_NE(bang, nullptr);
  EXPECT_EQ(bang->id, id);
  entry.Press("###shift");
  EXPECT_EQ(entry.ui().Find("Q")->id, id);
  // The number sign is a key of its own, drawn in full.
  entry.Press("###sym");
  EXPECT_TRUE(entry.ui().Shows("#")) << entry.ui().Text();
}

TEST(OnScreenKeyboard, MultiLineHasALineKeyAndEnterBreaksTheLine) {
  Entry entry(32, true);
  entry.Open();
  entry.Press("a");
  entry.Press("line");
  entry.ui().Key(ImGuiKey_Enter);
  entry.Press("b");
  // One line break comes from the line key and one from Enter.
  EXPECT_EQ(entry.text(), "a\n\nb");
  EXPECT_TRUE(entry.KeyboardOpen());

  Entry one_line(32);
  one_line.Open();
  one_line.ui().Key(ImGuiKey_Enter);
  EXPECT_EQ(one_line.ui().OpenPopup(), "");
  EXPECT_EQ(one_line.ui().Find("line"), nullptr);
}

}  // namespace
