// The music-player app (XMsg app 0xFA): it only remembers what the game
// stores; no music is ever played.
#pragma once
#include <cstdint>

// Answers an HRESULT.
uint32_t HandleXmpMessage(uint32_t message, uint32_t parameter_block, uint32_t lr);
