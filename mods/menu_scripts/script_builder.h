// Host-written scripts in the game's menu byte code. A script is built for
// the guest block it will be copied to: word operands stand at the next
// guest address that is a multiple of 4 (zero bytes before them), branch
// offsets count from the end of their word, and every text a script pushes
// is copied into a runtime-heap block of its own that is never freed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

// The opcodes the host scripts use.
namespace op {
constexpr uint8_t kNot = 0x12, kDrop = 0x17, kGetVariable = 0x1C, kReturn = 0x3E, kMakeObject = 0x43;
constexpr uint8_t kLess = 0x48, kEquals = 0x49, kGetMember = 0x4E, kSetMember = 0x4F;
constexpr uint8_t kCallMethod = 0x52, kConstruct = 0x53, kPushZero = 0x59, kPushOne = 0x5A;
constexpr uint8_t kInvokeMethod = 0x5D, kAfterHandleInput = 0x70, kPushTrue = 0x73, kPushFalse = 0x74;
constexpr uint8_t kPushUndefined = 0x76, kStore = 0x87, kBranch = 0x99, kBranchIfTrue = 0x9D;
constexpr uint8_t kPushText = 0xA1, kPushByte = 0xB5, kPushShort = 0xB6, kPushRegister = 0xB9;
}  // namespace op

// Places a text in guest memory for a script: the guest address of a zeroed
// block of its length + 1 bytes holding it, 0 when there is no room.
using ScriptTextPlacer = uint32_t (*)(std::string_view text);
// The runtime heap (alignment 16).
uint32_t PlaceScriptText(std::string_view text);

class ScriptBuilder {
 public:
  // A branch target; its branches are filled in when it is placed.
  struct Label {
    size_t position = 0;
    bool placed = false;
    std::vector<size_t> pending;  // word positions waiting for the target
  };

  explicit ScriptBuilder(uint32_t guest_address, ScriptTextPlacer place_text = &PlaceScriptText)
      : address_(guest_address), place_text_(place_text) {}

  uint32_t address() const { return address_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  // False once a text could not be placed: the script is not usable.
  bool ok() const { return ok_; }
  // The guest address the next byte will have.
  uint32_t here() const { return address_ + static_cast<uint32_t>(bytes_.size()); }

  void Byte(uint8_t b) { bytes_.push_back(b); }
  void Bytes(std::initializer_list<uint8_t> bs) { bytes_.insert(bytes_.end(), bs); }
  // Zero bytes up to a multiple of 4 of the guest address, then v big-endian;
  // answers the word's position.
  size_t EmitWord(uint32_t v);
  void Text(std::string_view s);
  void Get(std::string_view s) { Text(s), Byte(op::kGetMember); }
  void Var(std::string_view s) { Text(s), Byte(op::kGetVariable); }
  void Call(std::string_view s) { Text(s), Byte(op::kCallMethod); }
  void Invoke(std::string_view s) { Text(s), Byte(op::kInvokeMethod); }
  void Reg(uint8_t r) { Bytes({op::kPushRegister, r}); }
  void EmitPushInt(uint32_t n);
  void Store(uint32_t r) { Byte(op::kStore), EmitWord(r); }
  void If(Label& l) { Branch(op::kBranchIfTrue, l); }
  void Goto(Label& l) { Branch(op::kBranch, l); }
  // An unconditional branch to a fixed guest address.
  void GotoAddress(uint32_t target);
  void Place(Label& l);

  // reg 0 . m . _visible = v
  void EmitSetVisible(std::string_view m, int v);
  // When reg 0 . m exists, it is hidden.
  void EmitHideIfPresent(std::string_view m);
  // Both renders of reg 0 that exist get the visibility v.
  void EmitRendersVisible(int v);
  // Branches to l when the item key equals n (the cursor variant reads it
  // from reg 2 . Item . key, the player creator's from reg 2 itself).
  void EmitItemKeyIs(uint32_t n, Label& l, bool cursor_variant);
  // Pushes the game's feature adapter.
  void EmitFeatureAdapter();
  // From reg 0 up the parents: to x when reg 0 is undefined, to f at the
  // first that has a render.
  void EmitParentWalk(Label& x, Label& f);
  // Attaches the custom part m at depth with its place and size.
  void EmitCustomPart(std::string_view m, uint32_t depth, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

 private:
  void Branch(uint8_t opcode, Label& l);
  void Fill(size_t word, size_t target);

  uint32_t address_;
  ScriptTextPlacer place_text_;
  std::vector<uint8_t> bytes_;
  bool ok_ = true;
};

}  // namespace mods
