/*
 * Assembles menu byte code by appending to one buffer, from single operands up to whole sequences
 * such as key tests, parent walks and attached parts. A branch to a label not yet placed leaves a
 * zero word whose position waits in the label until Place fills it, so a label in use has to be
 * placed before the bytes are copied. A text without room only clears ok_ while emission goes on,
 * so ok() has to be asked at the end.
 */
#include "mods/menu_scripts/script_builder.h"

#include "mods/tdb/guest_string.h"

namespace mods {

uint32_t PlaceScriptText(std::string_view text) { return tdb::MakeGuestString(text); }

size_t ScriptBuilder::EmitWord(uint32_t v) {
  while (here() % 4 != 0) bytes_.push_back(0);
  const size_t at = bytes_.size();
  Bytes({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
         static_cast<uint8_t>(v)});
  return at;
}

void ScriptBuilder::Text(std::string_view s) {
  const uint32_t text = place_text_(s);
  if (text == 0) ok_ = false;
  Byte(op::kPushText);
  EmitWord(text);
}

// n has to fit 16 bits, as higher bits are not emitted; 128 already takes the long form, B6 00 80.
void ScriptBuilder::EmitPushInt(uint32_t n) {
  if (n < 128) {
    Bytes({op::kPushByte, static_cast<uint8_t>(n)});
  } else {
    Bytes({op::kPushShort, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)});
  }
}

void ScriptBuilder::Fill(size_t word, size_t target) {
  // Counted from the word's end: word 3 and target 16 give 9, word 11 and target 1 give -14,
  // stored as 0xFFFFFFF2.
  const uint32_t d = static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(word + 4));
  bytes_[word] = static_cast<uint8_t>(d >> 24);
  bytes_[word + 1] = static_cast<uint8_t>(d >> 16);
  bytes_[word + 2] = static_cast<uint8_t>(d >> 8);
  bytes_[word + 3] = static_cast<uint8_t>(d);
}

void ScriptBuilder::Branch(uint8_t opcode, Label& l) {
  Byte(opcode);
  const size_t word = EmitWord(0);
  if (l.placed) Fill(word, l.position);
  else l.pending.push_back(word);
}

void ScriptBuilder::GotoAddress(uint32_t target) {
  Byte(op::kBranch);
  const size_t word = EmitWord(0);
  const uint32_t end = address_ + static_cast<uint32_t>(word + 4);
  const uint32_t d = target - end;
  for (int i = 0; i < 4; ++i) bytes_[word + i] = static_cast<uint8_t>(d >> (24 - 8 * i));
}

void ScriptBuilder::Place(Label& l) {
  l.position = bytes_.size();
  l.placed = true;
  for (size_t word : l.pending) Fill(word, l.position);
  l.pending.clear();
}

void ScriptBuilder::EmitSetVisible(std::string_view m, int v) {
  Reg(0);
  Get(m);
  Text("_visible");
  // kPushTrue is one below kPushFalse: 0x74 - 1 = 0x73.
  Byte(static_cast<uint8_t>(op::kPushFalse - (v ? 1 : 0)));
  Byte(op::kSetMember);
}

void ScriptBuilder::EmitHideIfPresent(std::string_view m) {
  Label skip;
  Reg(0);
  Get(m);
  Bytes({op::kPushUndefined, op::kEquals});
  If(skip);
  EmitSetVisible(m, 0);
  Place(skip);
}

void ScriptBuilder::EmitRendersVisible(int v) {
  for (std::string_view m : {"mcRender", "mcCustomRender"}) {
    Label skip;
    Reg(0);
    Get(m);
    Bytes({op::kPushUndefined, op::kEquals});
    If(skip);
    EmitSetVisible(m, v);
    Place(skip);
  }
}

void ScriptBuilder::EmitItemKeyIs(uint32_t n, Label& l, bool cursor_variant) {
  Reg(2);
  if (cursor_variant) {
    Get("Item");
    Get("key");
  }
  EmitPushInt(n);
  Byte(op::kEquals);
  If(l);
}

void ScriptBuilder::EmitFeatureAdapter() {
  // Both argument counts go first: the upper zero serves GetGame, the lower one
  // GetCreateFeatureAdapter, which is called on GetGame's result.
  Bytes({op::kPushZero, op::kPushZero});
  Reg(1);
  Call("GetGame");
  Call("GetCreateFeatureAdapter");
}

void ScriptBuilder::EmitParentWalk(Label& x, Label& f) {
  Label top;
  Place(top);
  Reg(0);
  Bytes({op::kPushUndefined, op::kEquals});
  If(x);
  for (std::string_view render : {"mcRender", "mcCustomRender"}) {
    Reg(0);
    Get(render);
    Bytes({op::kPushUndefined, op::kEquals, op::kNot});
    If(f);
  }
  // Storing leaves the parent on the stack, so it is dropped; otherwise each round would leave one
  // value behind.
  Reg(0);
  Get("_parent");
  Store(0);
  Byte(op::kDrop);
  Goto(top);
}

void ScriptBuilder::EmitCustomPart(std::string_view m, uint32_t depth, uint32_t x, uint32_t y, uint32_t w,
                                   uint32_t h) {
  // Arguments are pushed last to first, then their count, the object and the method name.
  EmitPushInt(depth);
  Text(m);
  Text("vosk.art.dynamo.part.CustomSingle.CustomSingleGeneric");
  Bytes({op::kPushByte, 0x03});
  Reg(0);
  Invoke("attachMovie");

  Text("Data");
  Byte(op::kPushZero);
  Var("widget");
  Get("struct");
  Text("DataItem");
  Bytes({op::kConstruct, op::kPushOne, op::kMakeObject, op::kPushOne});
  Reg(0);
  Get(m);
  Invoke("Init");

  for (auto [member, value] : {std::pair<std::string_view, uint32_t>{"_x", x}, {"_y", y}}) {
    Reg(0);
    Get(m);
    Text(member);
    EmitPushInt(value);
    Byte(op::kSetMember);
  }
  for (auto [method, value] : {std::pair<std::string_view, uint32_t>{"SetWidth", w}, {"SetHeight", h}}) {
    EmitPushInt(value);
    Byte(op::kPushOne);
    Reg(0);
    Get(m);
    Invoke(method);
  }
}

}  // namespace mods
