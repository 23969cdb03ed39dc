#include "runtime/kernel/rtl/guest_printf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {

// Widths and precisions (from "*" or digits) are capped so that a guest value
// can't make the host format (and allocate) without bound.
constexpr int kMaxWidth = 4096;
// Every conversion except strings is formatted into a buffer of this size.
constexpr size_t kConversionBuffer = 512;

uint8_t GuestByte(uint32_t address) { return *GuestToHost(address); }

uint64_t RegisterArgument(PPCContext& ctx, uint32_t index) {
  return GuestRegister(ctx, 3 + static_cast<int>(index));
}

// Reads a guest string: bytes, or big-endian UTF-16 units narrowed to their
// low byte, up to the terminator or at most `limit` characters.
std::string ReadGuestText(uint32_t address, bool wide, long limit) {
  std::string out;
  for (uint32_t i = 0; limit < 0 || static_cast<long>(out.size()) < limit; ++i) {
    if (wide) {
      const uint16_t unit = LoadBE16(GuestToHost(address + 2 * i));
      if (unit == 0) break;
      out += static_cast<char>(unit & 0xFF);
    } else {
      const uint8_t b = GuestByte(address + i);
      if (b == 0) break;
      out += static_cast<char>(b);
    }
  }
  return out;
}

int Clamp(long value) {
  if (value > kMaxWidth) return kMaxWidth;
  if (value < -kMaxWidth) return -kMaxWidth;
  return static_cast<int>(value);
}

// Appends a width or precision to the conversion text: "*" takes it from an
// argument, else a run of digits. Returns the value, or -1 when none is given.
long ReadWidthLike(uint32_t& p, GuestVarArgs& args, std::string& conversion) {
  if (GuestByte(p) == '*') {
    ++p;
    const int v = Clamp(static_cast<int32_t>(args.Fetch32()));
    conversion += std::to_string(v);
    return v;
  }
  if (GuestByte(p) < '0' || GuestByte(p) > '9') return -1;
  long value = 0;
  while (GuestByte(p) >= '0' && GuestByte(p) <= '9') {
    if (value <= kMaxWidth) value = value * 10 + (GuestByte(p) - '0');
    ++p;
  }
  const int v = Clamp(value);
  conversion += std::to_string(v);
  return v;
}

// The host formatter's output, cut to the buffer; kept by its length so that
// a 0 byte it produces (a "%c" of 0) reaches the guest's text as well.
std::string FormatOne(const std::string& conversion, auto value) {
  char buf[kConversionBuffer];
  const int n = snprintf(buf, sizeof buf, conversion.c_str(), value);
  if (n <= 0) return {};
  return std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

}  // namespace

uint64_t GuestVarArgs::Fetch64() {
  uint64_t v;
  if (context) {
    if (next_index < 8) {
      v = RegisterArgument(*context, next_index);
    } else {
      v = LoadBE64(GuestToHost(static_cast<uint32_t>(context->r1) + 16 + 8 * next_index));
    }
    ++next_index;
  } else {
    v = LoadBE64(GuestToHost(va_list_address));
    va_list_address += 8;
  }
  return v;
}

uint32_t GuestVarArgs::Fetch32() {
  uint32_t v;
  if (context) {
    if (next_index < 8) {
      v = static_cast<uint32_t>(RegisterArgument(*context, next_index));
    } else {
      v = LoadBE32(GuestToHost(static_cast<uint32_t>(context->r1) + 20 + 8 * next_index));
    }
    ++next_index;
  } else {
    v = LoadBE32(GuestToHost(va_list_address + 4));
    va_list_address += 8;
  }
  return v;
}

std::string FormatGuestString(uint32_t format_address, GuestVarArgs& args) {
  std::string out;
  uint32_t p = format_address;
  auto text_from = [&](uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) out += static_cast<char>(GuestByte(i));
  };
  for (;;) {
    const uint8_t c = GuestByte(p);
    if (c == 0) break;
    if (c != '%') {
      out += static_cast<char>(c);
      ++p;
      continue;
    }
    const uint32_t start = p++;
    std::string conversion = "%";
    while (std::strchr(" #+-0", GuestByte(p)) && GuestByte(p) != 0) conversion += static_cast<char>(GuestByte(p++));
    ReadWidthLike(p, args, conversion);
    long precision = -1;
    if (GuestByte(p) == '.') {
      ++p;
      std::string part = ".";
      const bool from_argument = GuestByte(p) == '*';
      precision = ReadWidthLike(p, args, part);
      if (from_argument && precision < 0) {
        // A negative "*" precision counts as none, as in C; it is not copied,
        // since "%.-5s" would mean something else to the host's formatter.
        precision = -1;
      } else {
        conversion += part;
        if (precision < 0) precision = 0;
      }
    }
    bool wide64 = false, narrow = false, wide_string = false, ended = false;
    for (;;) {
      const uint8_t m = GuestByte(p);
      if (m == 'I') {
        if (GuestByte(p + 1) == '6' && GuestByte(p + 2) == '4') {
          wide64 = true;
          p += 3;
        } else if (GuestByte(p + 1) == '3' && GuestByte(p + 2) == '2') {
          p += 3;
        } else {
          text_from(start, p + 1);
          ++p;
          ended = true;
          break;
        }
      } else if (m == 'l' && GuestByte(p + 1) == 'l') {
        wide64 = true;
        p += 2;
      } else if (m == 'L') {
        ++p;
      } else if (m == 'h') {
        narrow = true;
        ++p;
      } else if (m == 'l' || m == 'w') {
        wide_string = true;
        ++p;
      } else {
        break;
      }
    }
    if (ended) continue;
    const uint8_t conv = GuestByte(p);
    if (conv == 0) {
      text_from(start, p);
      break;
    }
    ++p;
    switch (conv) {
      case '%':
        out += '%';
        break;
      case 'a': case 'A': case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': {
        const uint64_t bits = args.Fetch64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out += FormatOne(conversion + static_cast<char>(conv), d);
        break;
      }
      case 'c': case 'C':
        out += FormatOne(conversion + "c", static_cast<int>(args.Fetch32() & 0xFF));
        break;
      case 's': case 'S': {
        const uint32_t address = args.Fetch32();
        const bool wide = (conv == 'S' && !narrow) || (conv == 's' && wide_string);
        std::string text = address == 0 ? std::string("(null)")
                                         : ReadGuestText(address, wide, precision);
        std::string full(kMaxWidth + text.size() + 1, '\0');
        const int n = snprintf(full.data(), full.size(), (conversion + "s").c_str(), text.c_str());
        if (n > 0) out.append(full.data(), std::min<size_t>(static_cast<size_t>(n), full.size() - 1));
        break;
      }
      case 'd': case 'i': {
        const uint64_t raw = args.Fetch64();
        const int64_t v = wide64 ? static_cast<int64_t>(raw)
                                 : static_cast<int64_t>(static_cast<int32_t>(raw));
        out += FormatOne(conversion + "ll" + static_cast<char>(conv), static_cast<long long>(v));
        break;
      }
      case 'o': case 'u': case 'x': case 'X': {
        const uint64_t raw = args.Fetch64();
        const uint64_t v = wide64 ? raw : static_cast<uint32_t>(raw);
        out += FormatOne(conversion + "ll" + static_cast<char>(conv), static_cast<unsigned long long>(v));
        break;
      }
      case 'n': {
        const uint32_t address = args.Fetch32();
        if (GuestRangeValid(address, 4)) StoreBE32(GuestToHost(address), static_cast<uint32_t>(out.size()));
        break;
      }
      case 'p':
        out += FormatOne("%08X", args.Fetch32());
        break;
      default:
        text_from(start, p);
        break;
    }
  }
  return out;
}
