/*
 * Rethrows the exception being handled and picks the user's text by its type.
 */
#include "launcher/addons/disc_use/job_failure.h"

#include <exception>
#include <filesystem>
#include <new>

#include "launcher/addons/archive/addons_error.h"

namespace addons {

std::string CurrentFailureText() {
  try {
    // Outside a catch block this bare throw has nothing to rethrow and ends the program.
    throw;
  } catch (const Error& error) {
    return error.what();
  } catch (const std::bad_alloc&) {
    return "there isn't enough memory";
  } catch (const std::filesystem::filesystem_error&) {
    return "an addition couldn't be written (is the drive full?)";
  } catch (...) {
    return "something unexpected went wrong";
  }
}

}  // namespace addons
