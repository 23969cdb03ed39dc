// Reals as stadiums.txt writes them: the shortest digits that read back as
// the same double, in plain or exponent notation (mantissa, "e", a sign, at
// least two exponent digits), whichever is shorter, plain on a tie; ".0" is
// appended when the text holds none of ".eEn". So 5 gives 5.0, the single
// nearest 1e20 gives 100000002004087730000.0 and the single nearest 3e-5
// gives 2.9999999242136255e-05.
#pragma once
#include <string>

namespace addons {

std::string RealText(double value);

}  // namespace addons
