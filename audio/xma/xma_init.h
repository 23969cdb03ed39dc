// XMAInitializeContext's work: the record and the host state start afresh
// from the game's init record (fourteen big-endian words).
#pragma once
#include <cstdint>

#include "audio/xma/xma_context.h"
#include "audio/xma/xma_hardware_context.h"

namespace xma {

constexpr uint32_t kInitRecordBytes = 56;

// Zeroes the record, resets the Context's host state (when there is one),
// and with an init record (host pointer, null for none) fills the record
// from it. The first 4 initialisations of the process with a Context log
// "xma: init context ...". Called with the Context's lock held.
void ApplyXmaInit(HardwareContext record, const uint8_t* init, Context* context);

}  // namespace xma
