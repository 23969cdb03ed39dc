// Service threads: host threads that subsystems start when they need a guest
// context of their own to call into the game ("gpu", "vblank", "audio").
#pragma once
#include <functional>

#include "runtime/binding/ppc_context.h"

// Starts a detached host thread (16 MB stack reservation) that makes a guest
// thread record named `name` (the text must outlive the thread) with a
// 256 KB guest stack, logs "service thread %s: id %u, host tid %lu" and runs
// body on a fresh context (r1 256 bytes below the stack top, r13 = PCR).
// Throws std::system_error when the host thread can't be created.
void StartServiceThread(const char* name, std::function<void(PPCContext&)> body);
