/*
 * Encrypts and decrypts session text through Windows data protection, and wipes text that is no
 * longer needed. Both directions hand the system's buffer to TakeBlob; when the system call fails
 * they return false first, leaving the caller's output string as it was.
 */
#include "launcher/online/session_protect.h"

#include <windows.h>
#include <dpapi.h>

namespace {

// Copies the system's output and gives its buffer back zeroed.
void TakeBlob(DATA_BLOB& blob, std::string* out) {
  out->assign(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
  // Zeroing must come before LocalFree, after which the memory is no longer ours. SecureZeroMemory
  // isn't optimised away as a plain memset could be.
  SecureZeroMemory(blob.pbData, blob.cbData);
  LocalFree(blob.pbData);
}

}  // namespace

void WipeText(std::string& text) {
  // The length stays the same; only the bytes change.
  if (!text.empty()) SecureZeroMemory(text.data(), text.size());
}

bool ProtectSessionText(const std::string& plain, std::string* protected_bytes) {
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"Galvoran", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return false;
  }
  TakeBlob(out, protected_bytes);
  return true;
}

bool UnprotectSessionText(const std::string& protected_bytes, std::string* plain) {
  DATA_BLOB in{static_cast<DWORD>(protected_bytes.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(protected_bytes.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return false;
  }
  TakeBlob(out, plain);
  return true;
}
