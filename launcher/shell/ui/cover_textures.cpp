/*
 * Loads each game's cover picture into a texture. The entries own their textures, so a reload
 * frees the old one first, and a game without a readable picture ends with null.
 */
#include "launcher/shell/ui/cover_textures.h"

#include <SDL.h>

#include "launcher/shell/ui/cover_pictures.h"

void LoadCoverTextures(std::array<GameEntry, kGameCount>& games, const std::filesystem::path& base_folder,
                       SDL_Renderer* renderer) {
  for (GameEntry& game : games) {
    if (game.cover) SDL_DestroyTexture(game.cover);
    game.cover = nullptr;
    SDL_Surface* surface = LoadCoverPicture(base_folder, game.game_id);
    if (!surface) continue;
    // SDL copies the pixels, so the surface can be freed below; if this fails, the cover stays
    // null.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    game.cover = texture;
    SDL_FreeSurface(surface);
  }
}
