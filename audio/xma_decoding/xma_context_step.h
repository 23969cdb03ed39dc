// One worker's turn at one Context (its lock held): a decoder for the
// record's rate and channels, then whole blocks into the output ring until
// it is full or the input runs out, at most one packet fed per turn, and
// the write offset and output valid bit set back in the record.
#pragma once
#include "audio/xma/xma_context.h"

namespace xma {

// True when the context wants another turn at once (a packet was fed and
// more input may be needed to fill the ring).
bool XmaContextStep(Context& context);

}  // namespace xma
