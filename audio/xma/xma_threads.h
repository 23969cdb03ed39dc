// The threads behind the XMA contexts, started by the first XMACreateContext
// of the process and running for its life. They live with the decoding
// (audio/xma_decoding/xma_threads.cpp), which builds on this folder: only
// this entry point is declared here.
#pragma once

namespace xma {
// Quiets FFmpeg's own log and starts the decoder-pool thread and the three
// worker threads (the first with the statistics), once.
void StartXmaThreads();
}  // namespace xma
