// The one error of the Addons: every failure of the archive code and of the
// builders carries a short lower-case fragment ("an archive is damaged") that
// the worker puts into a sentence for the user.
#pragma once
#include <stdexcept>
#include <string>

namespace addons {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void Fail(const std::string& message);

}  // namespace addons
