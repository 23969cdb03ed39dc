// The steps of the host program's start-up, in the order main runs them.
// Each is built by the subsystem that owns it; a step that can fail logs its
// one reason line itself (except ReserveGuestMemory, whose line main logs).
#pragma once
#include <cstdint>
#include <string>

bool ReserveGuestMemory();
bool LoadGameCode();
// LoadModule for the main module's built-in record with the image path.
bool LoadMainModule(const std::string& image_path);
void InitFileSystem(const std::string& disc_folder, const std::string& user_data_folder);
void StartClockThread();
void InitGpuRegisters();
void InstallD3dHooks();
// XexHeaderField(main module's header copy, default stack size), 0 if absent.
uint32_t MainStackSizeField();
// CreateGuestThread for "main" at the main module's entry point.
bool StartMainGuestThread(uint32_t stack_size);
// Under KernelMutex: whether "main" has exited, and its exit code.
bool MainGuestThreadExited(uint32_t* exit_code);
void PrintUnimplementedImports();
