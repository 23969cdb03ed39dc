// Host attribute records to HostFileFacts.
#pragma once
#include <windows.h>

#include "services/fs/file_information.h"

inline uint64_t HostFileTime(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

template <class HostRecord>  // WIN32_FILE_ATTRIBUTE_DATA or WIN32_FIND_DATAW
HostFileFacts FactsOf(const HostRecord& r) {
  HostFileFacts f;
  f.creation_time = HostFileTime(r.ftCreationTime);
  f.access_time = HostFileTime(r.ftLastAccessTime);
  f.write_time = HostFileTime(r.ftLastWriteTime);
  f.size = (static_cast<uint64_t>(r.nFileSizeHigh) << 32) | r.nFileSizeLow;
  f.attributes = r.dwFileAttributes;
  return f;
}

// The facts of a host path by name; false (all zero) when it can't be asked.
inline bool QueryHostFacts(const std::wstring& path, HostFileFacts& out) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    out = HostFileFacts{};
    return false;
  }
  out = FactsOf(data);
  return true;
}
