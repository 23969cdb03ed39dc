/*
 * Turns a host Win32 error into a guest status by searching a small table; an error without a row,
 * such as 32, becomes kStatusUnsuccessful.
 */
#include "services/fs/file_status.h"

namespace {

struct ErrorRow {
  uint32_t win32;
  uint32_t status;
};

constexpr ErrorRow kErrorRows[] = {
    {2, kStatusObjectNameNotFound},   {3, kStatusObjectPathNotFound},
    {5, kStatusAccessDenied},         {38, kStatusEndOfFile},
    {80, kStatusObjectNameCollision}, {183, kStatusObjectNameCollision},
};

}  // namespace

uint32_t Win32ToNtStatus(uint32_t win32_error) {
  for (const ErrorRow& row : kErrorRows) {
    if (row.win32 == win32_error) return row.status;
  }
  return kStatusUnsuccessful;
}
