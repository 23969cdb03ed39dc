#include "launcher/addons/stadiums/real_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace addons {
namespace {

// The exponent form of the digits d1 d2 ... dk and the exponent of d1.
std::string ExponentForm(const std::string& digits, long exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  text += exponent < 0 ? "e-" : "e+";
  std::string e = std::to_string(std::labs(exponent));
  if (e.size() < 2) e = "0" + e;
  return text + e;
}

std::string PlainForm(const std::string& digits, long exponent) {
  const long k = long(digits.size());
  if (exponent >= k - 1) return digits + std::string(size_t(exponent - (k - 1)), '0');
  if (exponent >= 0) return digits.substr(0, size_t(exponent + 1)) + "." + digits.substr(size_t(exponent + 1));
  return "0." + std::string(size_t(-exponent - 1), '0') + digits;
}

}  // namespace

std::string RealText(double value) {
  char buffer[64];
  if (!std::isfinite(value)) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);  // "inf", "-inf", "nan": they hold an n
  }
  // The scientific form gives the shortest digits; the plain form of some
  // C++ libraries prints every exact digit instead, so it is laid out here.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, r.ptr);
  std::string sign;
  if (!text.empty() && text[0] == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  const size_t e = text.find('e');
  const long exponent = std::strtol(text.c_str() + e + 1, nullptr, 10);
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const std::string plain = PlainForm(digits, exponent);
  const std::string expo = ExponentForm(digits, exponent);
  std::string out = sign + (expo.size() < plain.size() ? expo : plain);
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

}  // namespace addons
