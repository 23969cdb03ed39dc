// The threads behind the XMA contexts, started by the first XMACreateContext
// of the process and running for its life.
#pragma once

namespace xma {
// Quiets FFmpeg's own log and starts the decoder-pool thread, once.
void StartXmaThreads();
}  // namespace xma
