// The two cover files of a game, pictures decoded into the cover format with
// the Windows Imaging Component, and the user's own picture saved as the
// custom cover.
#pragma once
#include <filesystem>
#include <string>

struct SDL_Surface;

// The cover format: 704 x 939 pixels, bytes R, G, B, A (SDL_PIXELFORMAT_ABGR8888).
inline constexpr int kCoverWidth = 704;
inline constexpr int kCoverHeight = 939;

// art\<game_id>.bmp in the base folder: written by SetCover only.
std::filesystem::path CustomCoverPath(const std::filesystem::path& base_folder, const std::string& game_id);
// cover-<game_id>.jpg in the base folder, installed with the launcher.
std::filesystem::path DefaultCoverPath(const std::filesystem::path& base_folder, const std::string& game_id);

// Any picture WIC can read, centre-cropped to the cover's proportions and scaled
// to the cover size; null when it can't be decoded. The caller frees it.
SDL_Surface* DecodeCoverPicture(const std::filesystem::path& picture);

// The open-file dialog for a cover picture; empty when cancelled.
std::filesystem::path ChooseCoverPicture(void* owner_window);

// The custom cover when it reads, else the decoded default cover, else null.
SDL_Surface* LoadCoverPicture(const std::filesystem::path& base_folder, const std::string& game_id);

// Decodes the picture and saves it as the game's custom cover, replacing the
// old one whole. False with the error text for the footer when it fails; an
// old custom cover then stays as it was.
bool SetCover(const std::filesystem::path& base_folder, const std::string& game_id,
              const std::filesystem::path& picture, std::string* error);
