/*
 * Starts one detached pool thread and the decoding workers, once per process however often it is
 * called.
 */
#include "audio/xma/xma_threads.h"

#include <mutex>
#include <thread>

#include "audio/xma/xma_decoder.h"
#include "audio/xma/xma_decoder_pool.h"
#include "audio/xma_decoding/xma_worker.h"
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
    for (int k = 0; k < kXmaWorkers; ++k) {
      // Only the first worker reports, so the counters are logged and reset by a single thread.
      std::thread([statistics = k == 0] {
        SetCurrentThreadName("xmadec");
        XmaWorkerThread(statistics);
      }).detach();
    }
  });
}

}  // namespace xma
