// Game B has none of game A's modifications: what the shared runtime asks of
// them is empty here. No file-read events, no preview picture ever (even with
// a picture source installed), no heap report.
#include <vector>

#include "gpu/video/guest_heap_report.h"
#include "services/fs/file_mod_hooks.h"

void RecordFileReadEvent(uint32_t, uint32_t, uint32_t, uint32_t) {}

bool GetPreviewPicture(uint32_t, std::vector<uint8_t>&) { return false; }

void ReportGuestHeaps(const char*) {}
