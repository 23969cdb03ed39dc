// A zstd frame of a buffer that is still being filled, front to back: the
// compression runs on a thread of its own and follows the writer, so reading
// a save's files and compressing its bundle overlap.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

class BundlePacker {
 public:
  // Compresses base[0, total) at `level` into one frame with its content
  // size in the header: the bytes ZSTD_compress gives. base[0, total) must
  // stay in place until Finish or the destructor, and bytes once passed to
  // Advance must not change. Small buffers (under 512 KiB) get no thread:
  // Finish compresses them.
  BundlePacker(const char* base, size_t total, int level);
  ~BundlePacker();  // stops the compression when Finish wasn't called
  BundlePacker(const BundlePacker&) = delete;
  BundlePacker& operator=(const BundlePacker&) = delete;

  // base[0, ready) is written for good.
  void Advance(size_t ready);
  // The frame of base[0, size): when size is the total, the thread's (waited
  // for); otherwise (the writer gave fewer bytes) compressed here at once.
  // Empty when compression fails.
  std::string Finish(size_t size);

 private:
  void Run();
  void Stop();

  const char* const base_;
  const size_t total_;
  const int level_;
  std::mutex mutex_;
  std::condition_variable more_;
  size_t ready_ = 0;       // under mutex_
  size_t wake_at_ = 0;     // under mutex_: the compressor sleeps until ready_ reaches it
  bool sleeping_ = false;  // under mutex_
  bool stop_ = false;      // under mutex_
  bool packed_ok_ = false;  // the thread's result, read after the join
  std::string packed_;
  std::thread thread_;
};
