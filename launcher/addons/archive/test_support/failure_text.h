// The text of the Addons error a call raises: empty when it returns, and a
// test failure when anything but addons::Error leaves it.
#pragma once
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "launcher/addons/archive/addons_error.h"

namespace testkit {

template <typename Call>
std::string FailureText(Call&& call) {
  try {
    call();
  } catch (const addons::Error& error) {
    return error.what();
  } catch (const std::exception& other) {
    ADD_FAILURE() << "not the Addons error: " << other.what();
    return "(other exception)";
  }
  return "";
}

}  // namespace testkit
