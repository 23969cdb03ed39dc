// Guest paths to host paths. Every guest path lands under one of two host
// folders: the disc folder (the copied disc, read-only for the guest) or the
// user-data folder (everything the game writes). Guest-defined symbolic
// links and the drives of mounted content packages are resolved first; a
// path that nothing maps, that contains "..", or that names a Windows
// device in any component, is not translated.
#pragma once
#include <filesystem>
#include <string>

struct TranslatedPath {
  std::wstring host_path;     // empty when the guest path is not mapped
  bool in_user_data = false;  // the guest may create and write there
  bool on_disc = false;
};

// Sets the two roots (made absolute against the working folder) and logs
// "fs: disc = %s, user data = %s". Declared for start-up in
// runtime/startup_steps.h.
void InitFileSystem(const std::string& disc_folder, const std::string& user_data_folder);
const std::wstring& DiscRoot();
const std::wstring& UserDataRoot();

TranslatedPath TranslatePath(const std::string& guest_path);
// TranslatePath's host path alone (empty when not mapped).
std::wstring HostPath(const std::string& guest_path);
// UserDataRoot / "addons" / name (the name widened from the ANSI code page).
std::filesystem::path AddonFilePath(const std::string& name);

// Content drives: "<root name>:" maps to a package folder, which is created
// with its parents. False (and nothing mapped) when the folder can't be made.
bool MountContent(const std::string& root_name, const std::wstring& host_folder);
bool UnmountContent(const std::string& root_name);

// Symbolic links as the guest makes them (ObCreateSymbolicLink): the name is
// stored lower-cased without a leading "\??\" and trailing backslashes, the
// target without trailing backslashes; a new link replaces one of the same
// name and goes to the end of the list. Both log nothing.
void CreateGuestLink(const std::string& name, const std::string& target);
void DeleteGuestLink(const std::string& name);
// The normalised forms CreateGuestLink stores.
std::string NormalizeLinkName(const std::string& name);
std::string TrimTrailingBackslashes(std::string text);
