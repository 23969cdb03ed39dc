#include "launcher/shell/ui/cover_textures.h"

// Cover pictures are not built yet: the cards draw their placeholders.
void LoadCoverTextures(std::array<GameEntry, kGameCount>&, const std::filesystem::path&,
                       SDL_Renderer*) {}
