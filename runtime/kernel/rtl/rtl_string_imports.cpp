// Counted strings of the console runtime library: ANSI_STRING and
// UNICODE_STRING records (+0 u16 Length, +2 u16 MaximumLength, +4 u32 Buffer)
// and the one-for-one conversion between bytes and UTF-16 units.
#include <algorithm>
#include <cctype>
#include <cwctype>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"

namespace {

struct CountedString {
  uint16_t length;
  uint16_t maximum_length;
  uint32_t buffer;
};

// Copies the fields into host byte order. Changing the copy does nothing to the guest's record
// until WriteCounted stores it back.
CountedString ReadCounted(uint32_t record) {
  const uint8_t* p = GuestToHost(record);
  return {LoadBE16(p), LoadBE16(p + 2), LoadBE32(p + 4)};
}

void WriteCounted(uint32_t record, const CountedString& s) {
  uint8_t* p = GuestToHost(record);
  StoreBE16(p, s.length);
  StoreBE16(p + 2, s.maximum_length);
  StoreBE32(p + 4, s.buffer);
}

// Units up to 0xFF keep their value, so 0x00E9 becomes 0xE9, while 0x20AC becomes '?'. One unit
// gives exactly one byte, which lets callers size the output from the unit count.
uint8_t NarrowUnit(uint16_t unit) { return unit < 256 ? static_cast<uint8_t>(unit) : '?'; }

uint32_t Arg(uint64_t reg) { return static_cast<uint32_t>(reg); }

}  // namespace

GUEST_IMPORT(RtlInitAnsiString) {
  const uint32_t record = Arg(ctx.r3), source = Arg(ctx.r4);
  if (!GuestRangeValid(record, 8)) return;
  // A null source makes an empty record with a null buffer, without reading guest address 0.
  if (source == 0) {
    WriteCounted(record, {0, 0, 0});
    return;
  }
  uint32_t n = 0;
  while (*GuestToHost(source + n) != 0) ++n;
  const uint16_t length = static_cast<uint16_t>(n);
  // Length leaves out the terminator and MaximumLength counts it: "abc" gives 3 and 4. The record
  // points at the caller's text, which isn't copied and so must outlive the record.
  WriteCounted(record, {length, static_cast<uint16_t>(length + 1), source});
}

GUEST_IMPORT(RtlInitUnicodeString) {
  const uint32_t record = Arg(ctx.r3), source = Arg(ctx.r4);
  if (!GuestRangeValid(record, 8)) return;
  if (source == 0) {
    WriteCounted(record, {0, 0, 0});
    return;
  }
  uint32_t units = 0;
  while (LoadBE16(GuestToHost(source + 2 * units)) != 0) ++units;
  // The loop counts units but the record holds bytes: "abc" gives 6, and 8 with its two-byte
  // terminator.
  const uint16_t length = static_cast<uint16_t>(2 * units);
  WriteCounted(record, {length, static_cast<uint16_t>(length + 2), source});
}

GUEST_IMPORT(RtlFreeAnsiString) {
  const uint32_t record = Arg(ctx.r3);
  if (!GuestRangeValid(record, 8)) return;
  // The buffer goes back to the runtime heap, so it has to come from there, as it does when
  // RtlUnicodeStringToAnsiString allocates. Clearing the record afterwards keeps it from naming
  // the freed block.
  RuntimeHeapFree(ReadCounted(record).buffer);
  WriteCounted(record, {0, 0, 0});
}

GUEST_IMPORT(RtlUnicodeStringToAnsiString) {
  const uint32_t dest = Arg(ctx.r3), source = Arg(ctx.r4);
  const bool allocate = Arg(ctx.r5) != 0;
  if (!GuestRangeValid(dest, 8) || !GuestRangeValid(source, 8)) {
    ctx.r3 = 0xC000000D;
    return;
  }
  const CountedString src = ReadCounted(source);
  const uint32_t n = src.length / 2u;
  // A local copy is edited and stored only at the end, so a failing call leaves the guest's
  // destination record unchanged.
  CountedString out = ReadCounted(dest);
  if (allocate) {
    out.buffer = RuntimeHeapAlloc(n + 1, 16);
    if (out.buffer == 0) {
      ctx.r3 = 0xC0000017;
      return;
    }
    out.maximum_length = static_cast<uint16_t>(n + 1);
  } else if (n >= out.maximum_length) {
    // The caller's buffer must hold n bytes and the terminator: for n = 3 a MaximumLength of 3 is
    // refused and 4 is enough.
    ctx.r3 = 0x80000005;
    return;
  }
  if (!GuestRangeValid(out.buffer, n + 1ull) || !GuestRangeValid(src.buffer, 2ull * n)) {
    ctx.r3 = 0xC000000D;
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    *GuestToHost(out.buffer + i) = NarrowUnit(LoadBE16(GuestToHost(src.buffer + 2 * i)));
  }
  *GuestToHost(out.buffer + n) = 0;
  out.length = static_cast<uint16_t>(n);
  WriteCounted(dest, out);
  ctx.r3 = 0;
}

GUEST_IMPORT(RtlMultiByteToUnicodeN) {
  const uint32_t dest = Arg(ctx.r3), dest_size = Arg(ctx.r4), written = Arg(ctx.r5);
  const uint32_t source = Arg(ctx.r6), source_size = Arg(ctx.r7);
  // Sizes are in bytes and a unit takes two, so a 5-byte destination holds 2 units and 4 is
  // reported as written. Text that doesn't fit is cut off without an error, and no terminator is
  // added.
  const uint32_t n = std::min(source_size, dest_size / 2);
  if (GuestRangeValid(dest, 2ull * n) && GuestRangeValid(source, n)) {
    for (uint32_t i = 0; i < n; ++i) StoreBE16(GuestToHost(dest + 2 * i), *GuestToHost(source + i));
  }
  if (written && GuestRangeValid(written, 4)) StoreBE32(GuestToHost(written), 2 * n);
  ctx.r3 = 0;
}

GUEST_IMPORT(RtlUnicodeToMultiByteN) {
  const uint32_t dest = Arg(ctx.r3), dest_size = Arg(ctx.r4), written = Arg(ctx.r5);
  const uint32_t source = Arg(ctx.r6), source_size = Arg(ctx.r7);
  // Here the source is the side with two bytes per unit: 7 source bytes are 3 whole units, and a
  // 2-byte destination cuts that to 2.
  const uint32_t n = std::min(source_size / 2, dest_size);
  if (GuestRangeValid(dest, n) && GuestRangeValid(source, 2ull * n)) {
    for (uint32_t i = 0; i < n; ++i) *GuestToHost(dest + i) = NarrowUnit(LoadBE16(GuestToHost(source + 2 * i)));
  }
  if (written && GuestRangeValid(written, 4)) StoreBE32(GuestToHost(written), n);
  ctx.r3 = 0;
}

GUEST_IMPORT(RtlUpcaseUnicodeChar) {
  // The upper register bits are masked off first, since towupper is defined only for wide
  // characters and WEOF.
  ctx.r3 = static_cast<uint16_t>(std::towupper(static_cast<wint_t>(ctx.r3 & 0xFFFF)));
}

GUEST_IMPORT(RtlCompareStringN) {
  const uint32_t s1 = Arg(ctx.r3), s2 = Arg(ctx.r5);
  uint32_t len1 = Arg(ctx.r4), len2 = Arg(ctx.r6);
  const bool ignore_case = Arg(ctx.r7) != 0;
  auto terminated_length = [](uint32_t s) {
    uint32_t n = 0;
    while (*GuestToHost(s + n) != 0) ++n;
    return n;
  };
  // A length of 0xFFFFFFFF stands for a zero-terminated string, which is measured here.
  if (len1 == 0xFFFFFFFF) len1 = terminated_length(s1);
  if (len2 == 0xFFFFFFFF) len2 = terminated_length(s2);
  const uint32_t n = std::min(len1, len2);
  for (uint32_t i = 0; i < n; ++i) {
    // The bytes are read as unsigned, which keeps them in the range toupper accepts and sorts 0x80
    // after 0x7F.
    int b1 = *GuestToHost(s1 + i), b2 = *GuestToHost(s2 + i);
    if (ignore_case) {
      b1 = std::toupper(b1);
      b2 = std::toupper(b2);
    }
    if (b1 != b2) {
      // The difference is sign-extended to the whole register: 'a' against 'b' gives -1, not
      // 0x00000000FFFFFFFF.
      ctx.r3 = static_cast<uint64_t>(static_cast<int64_t>(b1 - b2));
      return;
    }
  }
  // With an equal common part the shorter string sorts first: "ab" against "abcd" gives -2.
  ctx.r3 = static_cast<uint64_t>(static_cast<int64_t>(len1) - static_cast<int64_t>(len2));
}
