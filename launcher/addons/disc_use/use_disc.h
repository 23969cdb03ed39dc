// Using one disc image: the additions of its kind made from it. From the
// VOSK 13 disc the stadium additions (with the installed game's own), from
// the VOSK 07 PlayStation 2 disc logos07.bin, from the Dravik KRL 09 disc
// logos09.bin. Runs on the Addons worker thread.
#pragma once
#include <filesystem>

namespace addons {

// Every outcome goes into the Addons state: an image that is no Addons disc
// sets the message (only when `explicit_image`, i.e. the user handed it
// over); otherwise the disc's status moves busy 0.1 (kind 1 also 0.3), then
// to 1.0 with made set, or to 0.0 with "Couldn't use it: <why>." (also in
// addons.log). A scanned image (not explicit) whose kind is made already is
// passed over. Only a failure before the image is identified (running out
// of memory) leaves this call.
void UseDisc(const std::filesystem::path& image, bool explicit_image);

}  // namespace addons
