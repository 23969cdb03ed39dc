// What the file transfers ask of the game modifications: an event before and
// after every read, and the pictures that fill preview placeholders. Each
// host program defines the first two: game A's with its modifications
// (mods/), game B's empty (hosts/dravik12: no events, never a picture).
#pragma once
#include <cstdint>
#include <vector>

// phase 0 before the transfer, 1 after it.
void RecordFileReadEvent(uint32_t buffer, uint32_t bytes, uint32_t offset, uint32_t phase);

// Ids 900 to 907 only; true (and `out` replaced) when that picture exists,
// else false with `out` left as it was.
bool GetPreviewPicture(uint32_t picture_id, std::vector<uint8_t>& out);
