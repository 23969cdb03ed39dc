#include "launcher/online/bundles/bundle_packer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

#define ZSTD_STATIC_LINKING_ONLY  // stable input and output buffers
#include <zstd.h>

namespace {

// zstd compresses whole blocks until the end of the frame: waking the thread
// for less gives it nothing to do.
constexpr size_t kWakeStep = ZSTD_BLOCKSIZE_MAX;
// Below this a thread costs about what the overlap saves (a thread start
// under Wine is about a millisecond, like reading a few files): such buffers
// are compressed at once in Finish.
constexpr size_t kOverlapFrom = 4 * ZSTD_BLOCKSIZE_MAX;

std::string CompressAtOnce(const char* base, size_t size, int level) {
  std::string packed(ZSTD_compressBound(size), '\0');
  const size_t n = ZSTD_compress(packed.data(), packed.size(), base, size, level);
  if (ZSTD_isError(n)) return {};
  packed.resize(n);
  return packed;
}

}  // namespace

BundlePacker::BundlePacker(const char* base, size_t total, int level) : base_(base), total_(total), level_(level) {
  if (total < kOverlapFrom) return;
  try {
    thread_ = std::thread(&BundlePacker::Run, this);
  } catch (const std::system_error&) {
    // No thread: Finish compresses the whole buffer itself.
  }
}

BundlePacker::~BundlePacker() { Stop(); }

void BundlePacker::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  more_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void BundlePacker::Advance(size_t ready) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = std::min(ready, total_);
    wake = sleeping_ && ready_ >= wake_at_;
  }
  if (wake) more_.notify_one();
}

void BundlePacker::Run() {
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  if (!cctx) return;
  // The stable buffers let zstd read the bytes where they are and write the
  // frame straight into its place; with the pledged size the frame is the
  // one-shot call's, byte for byte. The room for the frame is left
  // uninitialised (only what zstd writes is touched), the frame copied out.
  const size_t bound = ZSTD_compressBound(total_);
  std::unique_ptr<char[]> frame(new (std::nothrow) char[bound]);
  if (!frame) {
    ZSTD_freeCCtx(cctx);
    return;
  }
  bool ok = !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, level_)) &&
            !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_stableInBuffer, 1)) &&
            !ZSTD_isError(ZSTD_CCtx_setParameter(cctx, ZSTD_c_stableOutBuffer, 1)) &&
            !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(cctx, total_));
  ZSTD_inBuffer in{base_, 0, 0};
  ZSTD_outBuffer out{frame.get(), bound, 0};
  bool ended = false;
  while (ok && !ended) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_at_ = std::min(total_, in.size + kWakeStep);
      sleeping_ = true;
      more_.wait(lock, [&] { return stop_ || ready_ >= wake_at_; });
      sleeping_ = false;
      if (stop_) break;
      in.size = ready_;
    }
    const ZSTD_EndDirective mode = in.size == total_ ? ZSTD_e_end : ZSTD_e_continue;
    const size_t left = ZSTD_compressStream2(cctx, &out, &in, mode);
    ok = !ZSTD_isError(left);
    ended = ok && mode == ZSTD_e_end && left == 0;
    // The output has room for the whole frame, so the end is reached at
    // once; anything else is a failure.
    if (ok && mode == ZSTD_e_end && !ended) ok = false;
  }
  ZSTD_freeCCtx(cctx);
  if (ended) packed_.assign(frame.get(), out.pos);
  packed_ok_ = ended;
}

std::string BundlePacker::Finish(size_t size) {
  if (size == total_ && thread_.joinable()) {
    Advance(total_);
    thread_.join();
    if (packed_ok_) return std::move(packed_);
  }
  Stop();
  return CompressAtOnce(base_, size, level_);
}
