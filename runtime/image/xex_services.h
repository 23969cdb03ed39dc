// What the console's loader answers the game about modules at run time:
// fields of a XEX header, module handles, and the module-load mutex that
// serialises loading modules and making system module handles.
#pragma once
#include <cstdint>

#include "runtime/memory/srw_lock.h"

// The datum of an optional header of the XEX header copy at guest address
// `header`: low key byte 0x00 the value, 0x01 the guest address of the value
// field, otherwise header + value. 0 when the header has no such key.
uint32_t XexHeaderField(uint32_t header, uint32_t key);

// A module handle by name (the part after the last '/', ':' or '\'): this
// game's modules when loaded, the system modules "xam.xex" and
// "xboxkrnl.exe" (made on first use); null = the main module; 0 when unknown.
uint32_t FindModuleHandle(const char* name);

// The handle of a system module, 0 for another name. Takes the module-load
// mutex.
uint32_t SystemModuleHandle(const char* base_name);
// Whether a handle is that of a system module (already made), and which.
const char* SystemModuleOfHandle(uint32_t handle);

SrwMutex& ModuleLoadMutex();

// The part of a module path after its last '/', ':' or '\'.
const char* ModuleBaseName(const char* name);
