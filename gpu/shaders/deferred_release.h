// Objects the GPU may still read (textures, views, framebuffers) are kept
// alive until the frame that used them has finished: each frame slot has a
// list; at frame end the lists are exchanged and the one whose fence has
// passed is emptied.
#pragma once
#include <memory>
#include <vector>

class DeferredReleaseLists {
 public:
  // Moves a non-null object into the current frame's list; the caller's
  // pointer becomes null. Null is ignored.
  template <typename T>
  void Defer(std::unique_ptr<T>& object) {
    if (object) current_.emplace_back(std::shared_ptr<T>(std::move(object)));
  }
  template <typename T>
  void Defer(std::shared_ptr<T>& object) {
    if (object) current_.emplace_back(std::move(object));
    object.reset();
  }

  // Frame end, after the fence of the older frame has passed: the lists are
  // exchanged and the objects of the older frame are released.
  void EndFrame() {
    current_.swap(previous_);
    current_.clear();
  }

  size_t pending() const { return current_.size() + previous_.size(); }

 private:
  std::vector<std::shared_ptr<void>> current_;
  std::vector<std::shared_ptr<void>> previous_;
};
