// The guest printf interpreter over a fuzzed format and fuzzed arguments, in
// both argument forms: registers r3..r10 then the caller's stack, and a
// guest va_list. The whole guest space is committed (zero pages cost
// nothing until written), so any pointer an argument carries (for %s, %S,
// %n) reads or writes guest memory as on the console; an argument tagged as
// a pointer points into the block the format and its strings live in.
// Input = u8 form, u16 format length (at most 2 KB), the format, u8
// argument count (at most 64), per argument a tag byte (bit 0: a pointer
// into the block) and 8 bytes, then the text of the string area.
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/binding/ppc_context.h"
#include "runtime/kernel/rtl/guest_printf.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr uint32_t kBlock = 0x40000000;       // guest address of the block
constexpr uint32_t kBlockSize = 0x10000;
constexpr uint32_t kFormatMax = 0x800;        // the format: [0, 2 KB)
constexpr uint32_t kStrings = 0x800;          // the string area: [2 KB, 8 KB)
constexpr uint32_t kStringsSize = 0x1800;
constexpr uint32_t kArguments = 0x2000;       // the argument slots: [8 KB, 56 KB)
constexpr uint32_t kSlots = 0x1800;           // enough for every conversion of the format

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With the reservation's tail, which a wide character at 0xFFFFFFFF reaches.
  static const bool ready = ReserveGuestMemory() && CommitGuestMemory(0, 0xFFFFFFFF) &&
                            CommitGuestMemory(0xFFFFF000, 0x2000);
  if (!ready) __builtin_trap();
  uint8_t* block = GuestToHost(kBlock);
  std::memset(block, 0, kBlockSize);  // every text ends inside the block

  testkit::FuzzInput in(data, size);
  const bool va_list = in.U8() & 1;
  const std::vector<uint8_t> format = in.Bytes(std::min<uint32_t>(in.U16(), kFormatMax - 1));
  if (!format.empty()) std::memcpy(block, format.data(), format.size());
  std::vector<uint64_t> values(std::min<uint32_t>(in.U8(), 64));
  for (uint64_t& v : values) {
    const bool pointer = in.U8() & 1;
    v = (uint64_t{in.U32()} << 32) | in.U32();
    if (pointer) v = kBlock + v % (kBlockSize - 0x1000);  // a wide text or %n stays inside
  }
  const std::vector<uint8_t> strings = in.Bytes(kStringsSize - 16);
  if (!strings.empty()) std::memcpy(block + kStrings, strings.data(), strings.size());
  // Slot i holds argument i (the arguments repeat to fill every slot).
  auto value = [&](size_t i) { return values.empty() ? 0 : values[i % values.size()]; };
  for (uint32_t i = 0; i < kSlots; ++i) StoreBE64(block + kArguments + 8 * i, value(i));

  GuestVarArgs args;
  PPCContext context{};
  if (va_list) {
    args.va_list_address = kBlock + kArguments;
  } else {
    // The caller's frame: stack arguments from r1 + 16 + 8 * 8 on.
    context.r1 = kBlock + kArguments - 16 - 8 * 8;
    for (uint32_t i = 0; i < 8; ++i) GuestRegister(context, 3 + static_cast<int>(i)) = value(i);
    args.context = &context;
  }
  const std::string out = FormatGuestString(kBlock, args);
  // Each byte of the format gives a bounded piece: widths and precisions are
  // capped, strings end inside the block.
  if (out.size() > format.size() * (4096 + kBlockSize) + 1) __builtin_trap();
  // What %n wrote anywhere goes again, so memory stays at the block's size.
  if (std::find(format.begin(), format.end(), 'n') != format.end()) {
    madvise(GuestBase(), kGuestReservationSize, MADV_DONTNEED);
  }
  return 0;
}
