#include "launcher/shell/build_queue.h"
#include "launcher/shell/pending/pending.h"

void LoadKit(const std::filesystem::path&) {}
void StopBuilds() {}
std::optional<std::string> TakeBuiltGame() { return std::nullopt; }
