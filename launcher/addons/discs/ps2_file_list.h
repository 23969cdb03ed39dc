// A disc listing that keeps every path in one shared text: a listing of
// 100,000 files makes no string per file, and a list reused for the next
// listing keeps its storage.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/shell/disc/xbox_image.h"

namespace addons {

// Text that grows at its end, with room for whole 16-byte stores past it.
class PathText {
 public:
  static constexpr size_t kSlack = 16;
  size_t size() const { return size_; }
  const char* data() const { return bytes_.get(); }
  void clear() { size_ = 0; }
  // Room for n more bytes plus kSlack; returns where they go.
  char* Reserve(size_t n) {
    if (size_ + n + kSlack > capacity_) Grow(size_ + n + kSlack);
    return bytes_.get() + size_;
  }
  // Keeps n bytes written at Reserve's pointer.
  void Commit(size_t n) { size_ += n; }

 private:
  void Grow(size_t need) {
    const size_t capacity = std::max(need, 2 * capacity_);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0, capacity_ = 0;
};

struct Ps2FileList {
  struct Entry {
    size_t path_at = 0;  // in `text`
    size_t path_size = 0;
    uint64_t offset = 0;  // absolute byte offset of the data in the image file
    uint64_t size = 0;
  };
  PathText text;
  std::vector<Entry> entries;

  std::string_view Path(const Entry& e) const { return std::string_view(text.data() + e.path_at, e.path_size); }
  void Clear() {
    text.clear();
    entries.clear();
  }
  // The same files as iso::File records, in listing order.
  void AppendTo(std::vector<iso::File>& files) const {
    files.reserve(files.size() + entries.size());
    for (const Entry& e : entries) files.push_back(iso::File{std::string(Path(e)), e.offset, e.size});
  }
};

}  // namespace addons
