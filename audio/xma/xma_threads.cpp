/*
 * Quiets FFmpeg's log, then launches a detached, named thread running XmaPoolThread; call_once
 * makes later calls do nothing.
 */
#include "audio/xma/xma_threads.h"

#include <mutex>
#include <thread>

#include "audio/xma/xma_decoder.h"
#include "audio/xma/xma_decoder_pool.h"
#include "runtime/log/log.h"

namespace xma {

void StartXmaThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    QuietFfmpegLog();
    std::thread([] {
      SetCurrentThreadName("xma");
      XmaPoolThread();
    }).detach();
  });
}

}  // namespace xma
