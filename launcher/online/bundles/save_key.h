// Save keys ("TTTTTTTT/CCCCCCCC/name") and the path components of a bundle.
#pragma once
#include <string>

// Upper-case hex title id, "/", content type 00000001 or 00000003, "/", a
// package name of 1 to 64 bytes that Windows keeps as it is (no device
// name), not ending in ".hlc" or ".mlist".
bool IsValidSaveKey(const std::string& key);
// One component of a path inside a bundle: 1 to 64 bytes, a name Windows
// keeps as it is ("." and "..", separators, a drive colon and device names
// are refused).
bool IsValidBundlePathComponent(const std::string& component);
