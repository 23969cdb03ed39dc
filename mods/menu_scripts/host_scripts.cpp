/*
 * Assembles two menu scripts as bytecode for the game's script interpreter. Each build function
 * allocates a guest block first, because the builder is constructed on its address, then emits the
 * code and lets Finish copy it in or give the block back. The highlight script swaps the menu's
 * renders for an arena picture or a school logo depending on the highlighted item; the keyboard
 * script opens a text popup. In the emitted calls the arguments come first, then their count, then
 * the object and the method name.
 */
#include "mods/menu_scripts/host_scripts.h"

#include <cstring>

#include "mods/menu_scripts/script_builder.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

// Suffix 1 is for mcArena, 2 for mcArenaMask, which shares y1, and 3 for mcSchoolLogo, a square of
// side s3.
struct PartPlaces {
  uint32_t x1, y1, w1, h1, x2, w2, h2, x3, y3, s3;
};
// The arena picture is its mask plus a 4-pixel border on each side, in the
// mask's proportions (h1 = h2 x 256 / 229).
constexpr PartPlaces kCursorPlaces{748, 182, 472, 291, 752, 464, 261, 819, 147, 330};
// 312 plus two borders of 4 gives 320, and 176 x 256 / 229 is 196.7, cut to 196.
constexpr PartPlaces kPlayerCreatorPlaces{788, 232, 320, 196, 792, 312, 176, 803, 170, 290};

// The block for a script of `builder`: copied in when it fits.
uint32_t Finish(const ScriptBuilder& b, uint32_t block, uint32_t block_bytes, const char* too_long) {
  // Both failures free the block here, so a caller that gets 0 has nothing to release.
  if (!b.ok()) {
    RuntimeHeapFree(block);
    return 0;
  }
  if (b.size() > block_bytes) {
    Log("%s", too_long);
    RuntimeHeapFree(block);
    return 0;
  }
  std::memcpy(GuestToHost(block), b.bytes().data(), b.size());
  return block;
}

// Branches to l when reg 0 has the part m.
void IfPresent(ScriptBuilder& b, const char* m, ScriptBuilder::Label& l) {
  // A part that doesn't exist reads as undefined, so the branch is taken on "not equal to
  // undefined".
  b.Reg(0);
  b.Get(m);
  b.Bytes({op::kPushUndefined, op::kEquals, op::kNot});
  b.If(l);
}

struct Rect {
  uint32_t x, y, w, h;
};

// The first one counts the properties of the object being made, {LogoLibrary: library}; the second
// counts the arguments of SetExtraInfo.
void LogoLibrary(ScriptBuilder& b, uint8_t library, const char* m) {
  b.Text("LogoLibrary");
  b.Bytes({op::kPushByte, library, op::kPushOne, op::kMakeObject, op::kPushOne});
  b.Reg(0);
  b.Get(m);
  b.Invoke("SetExtraInfo");
}

// The operand is two bytes, high byte first (0x1234 gives 0x12, 0x34), so only the low 16 bits of
// value are kept.
void SetValue(ScriptBuilder& b, uint32_t value, const char* m) {
  b.Bytes({op::kPushShort, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), op::kPushOne});
  b.Reg(0);
  b.Get(m);
  b.Invoke("SetValue");
}

// The part m with its picture library and picture value.
void PicturePart(ScriptBuilder& b, const char* m, uint32_t depth, Rect r, uint8_t library, uint32_t value) {
  b.EmitCustomPart(m, depth, r.x, r.y, r.w, r.h);
  LogoLibrary(b, library, m);
  SetValue(b, value, m);
}

// The part `shown` alone: the other part and the renders hidden.
void ShowOnly(ScriptBuilder& b, const char* shown, const char* hidden) {
  b.EmitHideIfPresent(hidden);
  b.EmitSetVisible(shown, 1);
  b.EmitRendersVisible(0);
}

// Item key 12 leads to the arena, 80 to 82 to the logo. For other keys the code falls through: if
// neither part was made yet there is nothing to undo and it goes to end, otherwise reset hides
// them and brings the renders back. Pushing true before If makes an unconditional jump.
void HighlightBody(ScriptBuilder& b, bool cursor, const PartPlaces& p) {
  ScriptBuilder::Label arena, logo, reset, end, a2, l2;
  b.EmitItemKeyIs(12, arena, cursor);
  for (uint32_t key : {80u, 81u, 82u}) b.EmitItemKeyIs(key, logo, cursor);

  IfPresent(b, "mcArena", reset);
  IfPresent(b, "mcSchoolLogo", reset);
  b.Byte(op::kPushTrue);
  b.If(end);

  b.Place(reset);
  b.EmitHideIfPresent("mcArena");
  b.EmitHideIfPresent("mcSchoolLogo");
  b.EmitRendersVisible(1);
  b.Byte(op::kPushTrue);
  b.If(end);

  b.Place(arena);
  // The parts are made at the first highlight and reused later. The mask is made together with
  // mcArena, so testing mcArena covers both.
  IfPresent(b, "mcArena", a2);
  PicturePart(b, "mcArena", 900, {p.x1, p.y1, p.w1, p.h1}, 0x0B, kArenaPictureValue);
  b.EmitCustomPart("mcArenaMask", 901, p.x2, p.y1, p.w2, p.h2);
  b.Reg(0);
  b.Get("mcArenaMask");
  b.Byte(op::kPushOne);
  b.Reg(0);
  b.Get("mcArena");
  b.Invoke("setMask");

  b.Place(a2);
  ShowOnly(b, "mcArena", "mcSchoolLogo");
  b.Byte(op::kPushTrue);
  b.If(end);

  b.Place(logo);
  IfPresent(b, "mcSchoolLogo", l2);
  PicturePart(b, "mcSchoolLogo", 902, {p.x3, p.y3, p.s3, p.s3}, 0x00, kLogoPictureValue);

  b.Place(l2);
  ShowOnly(b, "mcSchoolLogo", "mcArena");

  b.Place(end);
}

}  // namespace

// A non-zero continuation selects the cursor script, which ends by jumping there and ignores slot.
// Zero selects the player creator script, which returns true and needs slot; that is checked
// before anything is allocated.
uint32_t BuildHighlightScript(uint32_t continuation, uint32_t* slot, uint32_t block_bytes) {
  const bool cursor = continuation != 0;
  if (!cursor && slot == nullptr) return 0;
  const uint32_t block = RuntimeHeapAlloc(block_bytes, 16);
  if (block == 0) return 0;
  ScriptBuilder b(block);
  size_t slot_at = 0;
  if (cursor) {
    ScriptBuilder::Label e1, f;
    b.Reg(1);
    b.Get("mPrimaryDataDisplay");
    b.Store(0);
    b.Byte(op::kDrop);
    b.EmitParentWalk(e1, f);
    b.Place(e1);
    b.Byte(op::kPushZero);
    b.Reg(1);
    b.Call("GetVoskArt");
    b.Store(0);
    b.Byte(op::kDrop);
    // Both labels of this second walk are f, so the body follows whichever one it takes.
    b.EmitParentWalk(f, f);
    b.Place(f);
  } else {
    // The original HandleInput call needs reg 2 as its argument, so it must come before reg 2 is
    // overwritten below.
    b.Reg(2);
    b.Byte(op::kPushOne);
    b.Reg(1);
    b.Invoke("HandleInput");
    b.Byte(op::kAfterHandleInput);
    b.Store(0);
    b.Byte(op::kDrop);
    b.Byte(op::kPushShort);
    // Remembers where the two operand bytes of the push lie; they start as 0, and their guest
    // address is handed out through slot.
    slot_at = b.size();
    b.Bytes({0x00, 0x00});
    b.Store(2);
    b.Byte(op::kDrop);
  }
  HighlightBody(b, cursor, cursor ? kCursorPlaces : kPlayerCreatorPlaces);
  if (cursor) {
    b.GotoAddress(continuation);
  } else {
    b.Bytes({op::kPushTrue, op::kReturn});
  }
  const uint32_t script = Finish(b, block, block_bytes, "game mods: the highlight script is too long");
  // Set only once the script is in place, so a failed build leaves *slot unchanged.
  if (script != 0 && !cursor) *slot = block + static_cast<uint32_t>(slot_at);
  return script;
}

// Both early exits jump to kSettingsScriptExit bytes past match; only the path that opens the
// popup returns true itself.
uint32_t BuildKeyboardScript(uint32_t match, uint32_t block_bytes) {
  const uint32_t block = RuntimeHeapAlloc(block_bytes, 16);
  if (block == 0) return 0;
  ScriptBuilder b(block);
  ScriptBuilder::Label out;
  // Only the action key opens the keyboard.
  b.Reg(2);
  b.Get("KeyCode");
  b.Var("ion");
  b.Get("enum");
  b.Get("Input");
  b.Get("CODE_ACTION");
  b.Bytes({op::kEquals, op::kNot});
  b.If(out);
  // The item's text details; nothing to type without room for a character.
  b.EmitPushInt(kShowNameItem);
  b.Byte(op::kPushOne);
  b.EmitFeatureAdapter();
  b.Call("GetInputTextDetails");
  b.Store(0);
  b.Byte(op::kDrop);
  // Tests 0 < maxCharacters and leaves when it is false: 0 exits, 12 goes on.
  b.Byte(op::kPushZero);
  b.Reg(0);
  b.Get("maxCharacters");
  b.Bytes({op::kLess, op::kNot});
  b.If(out);
  // The keyboard popup.
  b.Text("InputText");
  // Argument counts for the three chained calls, the last call's first: GetGame and
  // GetPopupManager take the zeros, MakeKPop takes the one and "InputText".
  b.Bytes({op::kPushOne, op::kPushZero, op::kPushZero});
  b.Reg(1);
  b.Call("GetGame");
  b.Call("GetPopupManager");
  b.Call("MakeKPop");
  // The popup replaces the input in reg 2, which is no longer needed after the key test.
  b.Store(2);
  b.Byte(op::kDrop);
  const std::pair<const char*, const char*> details[] = {{"popupTitle", "SetTitle"},
                                                         {"defaultValue", "SetDefaultKeyboardText"},
                                                         {"maxCharacters", "SetMaxCharacters"}};
  for (auto [member, method] : details) {
    b.Reg(0);
    b.Get(member);
    b.Byte(op::kPushOne);
    b.Reg(2);
    b.Invoke(method);
  }
  b.Bytes({op::kPushTrue, op::kPushOne});
  b.Reg(2);
  b.Invoke("SetDefaultCaps");
  // Closing it hands the text to the game's setting through our hook.
  b.Text("ShowNameInitials");
  // Create receives the adapter and its GameAdjustInputTextSetting. "ShowNameInitials" stays
  // beneath them on the stack and becomes the second argument of SetCloseCallback, after the new
  // delegate.
  b.EmitFeatureAdapter();
  b.Get("GameAdjustInputTextSetting");
  b.EmitFeatureAdapter();
  b.Bytes({op::kPushByte, 0x02});
  b.Var("cafe");
  b.Get("utility");
  b.Get("Delegate");
  b.Call("Create");
  b.Bytes({op::kPushByte, 0x02});
  b.Reg(2);
  b.Invoke("SetCloseCallback");
  b.Byte(op::kPushZero);
  b.Reg(2);
  b.Invoke("Open");
  b.Bytes({op::kPushTrue, op::kReturn});
  b.Place(out);
  b.GotoAddress(match + kSettingsScriptExit);
  return Finish(b, block, block_bytes, "game mods: the keyboard script is too long");
}

}  // namespace mods
