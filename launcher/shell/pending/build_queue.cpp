#include "launcher/shell/build_queue.h"
#include "launcher/shell/pending/pending.h"

// Without the kit nothing is ever built: no game needs a build.
void LoadKit(const std::filesystem::path&) {}
bool NeedsBuild(const std::string&, const std::filesystem::path&) { return false; }
void QueueBuild(const std::string&) {}
BuildStatus GetBuildStatus(const std::string&) { return {}; }
void StopBuilds() {}
std::optional<std::string> TakeBuiltGame() { return std::nullopt; }
