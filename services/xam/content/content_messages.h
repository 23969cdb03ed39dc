// The content app's XMsg messages (app 0xFE).
#pragma once
#include <cstdint>

// Answers an HRESULT: 0 when an item was written.
uint32_t HandleContentMessage(uint32_t message, uint32_t parameter_block);
