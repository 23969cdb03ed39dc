/*
 * Keeps one process-wide preview picture source in an atomic, so threads may set and read it
 * without a lock; it is null until set.
 */
#include "services/fs/file_mod_hooks.h"

#include <atomic>

namespace {
std::atomic<PreviewPictureSource> PictureSource{nullptr};
}  // namespace

void SetPreviewPictureSource(PreviewPictureSource source) { PictureSource.store(source); }

PreviewPictureSource CurrentPreviewPictureSource() { return PictureSource.load(); }
