// Opening guest files and folders (NtCreateFile, NtOpenFile).
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kFileDirectoryFile = 0x1;
constexpr uint32_t kFileNonDirectoryFile = 0x40;

// The guest path an OBJECT_ATTRIBUTES names: its object name, behind the
// guest path of the RootDirectory file when that handle names one.
std::string ObjectPath(uint32_t attributes_address);

// Translates, opens or creates, and on success writes a new handle to
// `handle_address`. The status block (0 = none) gets {status, Information}.
uint32_t OpenFileWorker(uint32_t handle_address, uint32_t desired_access,
                        uint32_t attributes_address, uint32_t status_block, uint32_t disposition,
                        uint32_t options);

// Writes {status, information} to a guest IO_STATUS_BLOCK (0 = none; an
// address outside guest memory is skipped).
void WriteStatusBlock(uint32_t status_block, uint32_t status, uint32_t information);
