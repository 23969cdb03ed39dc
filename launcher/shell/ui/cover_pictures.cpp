/*
 * Loads, decodes and replaces cover pictures. DecodeCoverPicture sends a file through a chain of
 * WIC objects that crop, scale and convert it, then copies the pixels into an SDL surface.
 * LoadCoverPicture tries the custom bitmap first and decodes the default picture if that fails.
 * SetCover decodes the user's picture and writes the bitmap that LoadCoverPicture will then find.
 */
#include "launcher/shell/ui/cover_pictures.h"

#include <windows.h>
#include <commdlg.h>
#include <wincodec.h>

#include <SDL.h>

#include <algorithm>
#include <system_error>

#include "runtime/log/text_convert.h"

namespace {

namespace fs = std::filesystem;

// mingw's wincodec.h stops at Fant interpolation.
constexpr WICBitmapInterpolationMode kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);
// CLSID_WICImagingFactory2, not in mingw's import libraries.
constexpr GUID kWicFactory2 = {0x317d06e8, 0x5f24, 0x433d, {0xbd, 0xf7, 0x79, 0xce, 0x68, 0xd8, 0xab, 0xc2}};

// Accepts null for steps that were never reached, and clears the pointer so that a second call
// does nothing.
template <typename T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

struct CropRect {
  int x, y, width, height;
};

// The middle of a w x h picture with the cover's proportions.
CropRect CoverCrop(UINT w, UINT h) {
  // The larger ratio makes the picture fill the cover both ways. For 1920 x 1080 the ratios are
  // 939/1080 = 0.869 and 704/1920 = 0.367; dividing the cover by 0.869 gives a crop of 810 x 1080
  // at x = (1920 - 810) / 2 = 555, y = 0.
  const double scale = std::max(static_cast<double>(kCoverHeight) / h, static_cast<double>(kCoverWidth) / w);
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  // The clamp keeps the rounded size between one pixel and the picture's own size, so the
  // rectangle never reaches outside it.
  const int cw = std::clamp(static_cast<int>(kCoverWidth / scale + 0.5), 1, iw);
  const int ch = std::clamp(static_cast<int>(kCoverHeight / scale + 0.5), 1, ih);
  return {(iw - cw) / 2, (ih - ch) / 2, cw, ch};
}

// The decoding pipeline through WIC; every object is released by the
// destructor, whichever step failed.
struct WicPipeline {
  // In the order of the chain: from the frame on, each object takes the one before it as its
  // source.
  IWICImagingFactory* factory = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICBitmapClipper* clipper = nullptr;
  IWICBitmapScaler* scaler = nullptr;
  IWICFormatConverter* converter = nullptr;
  ~WicPipeline() {
    Release(converter);
    Release(scaler);
    Release(clipper);
    Release(frame);
    Release(decoder);
    Release(factory);
  }

  // The converter's output, or null when a step fails.
  IWICBitmapSource* Build(const fs::path& picture) {
    if (FAILED(CoCreateInstance(kWicFactory2, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                                reinterpret_cast<void**>(&factory))))
      return nullptr;
    if (FAILED(factory->CreateDecoderFromFilename(picture.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)))
      return nullptr;
    UINT w = 0, h = 0;
    // Only frame 0 is used, so an animated picture gives its first image. A zero size must stop
    // here, because CoverCrop divides by both sides.
    if (FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0) return nullptr;
    const CropRect crop = CoverCrop(w, h);
    const WICRect rect{crop.x, crop.y, crop.width, crop.height};
    // Cropping comes before scaling, so the scaler gets the cover's proportions and doesn't
    // stretch the picture.
    if (FAILED(factory->CreateBitmapClipper(&clipper)) || FAILED(clipper->Initialize(frame, &rect))) return nullptr;
    if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
        FAILED(scaler->Initialize(clipper, kCoverWidth, kCoverHeight, kHighQualityCubic)))
      return nullptr;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(scaler, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return nullptr;
    // Still owned by the pipeline, so the caller must not release it or use it after the pipeline
    // is gone.
    return converter;
  }
};

bool Exists(const fs::path& path) {
  // With an error code the check returns false on a failure instead of throwing.
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

fs::path CustomCoverPath(const fs::path& base_folder, const std::string& game_id) {
  return base_folder / L"art" / (Utf8ToWide(game_id) + L".bmp");
}

fs::path DefaultCoverPath(const fs::path& base_folder, const std::string& game_id) {
  return base_folder / (L"cover-" + Utf8ToWide(game_id) + L".jpg");
}

SDL_Surface* DecodeCoverPicture(const fs::path& picture) {
  // Fails if the thread already runs COM in another mode. COM is still usable then, but this call
  // must not be balanced by CoUninitialize.
  const bool com_ready = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  SDL_Surface* surface = nullptr;
  {
    // The inner scope releases the WIC objects before CoUninitialize runs.
    WicPipeline wic;
    if (IWICBitmapSource* source = wic.Build(picture)) {
      surface = SDL_CreateRGBSurfaceWithFormat(0, kCoverWidth, kCoverHeight, 32, SDL_PIXELFORMAT_ABGR8888);
      if (surface) {
        // The row length comes from SDL, which may pad rows. Unpadded it is 704 * 4 = 2816 bytes,
        // and the buffer 2816 * 939 = 2644224.
        const UINT pitch = static_cast<UINT>(surface->pitch);
        // WIC decodes on demand, so a damaged file may fail only here, after the chain was built.
        if (FAILED(source->CopyPixels(nullptr, pitch, pitch * kCoverHeight, static_cast<BYTE*>(surface->pixels)))) {
          SDL_FreeSurface(surface);
          surface = nullptr;
        }
      }
    }
  }
  if (com_ready) CoUninitialize();
  return surface;
}

fs::path ChooseCoverPicture(void* owner_window) {
  // Each filter is a name and a pattern, the list ends with an empty name.
  static const wchar_t kFilters[] =
      L"Pictures (*.jpg, *.png, *.bmp, *.gif, *.webp)\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.webp;*.tif;*.tiff\0"
      L"All files\0*.*\0";
  // All zeros, so the dialog starts without a file name.
  std::wstring file(4096, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = static_cast<HWND>(owner_window);
  dialog.lpstrFilter = kFilters;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = L"Choose a picture for the cover";
  // OFN_NOCHANGEDIR keeps the dialog from changing the process's current folder, on which relative
  // paths depend.
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&dialog)) return {};
  // Cuts the unused zeros, which would otherwise become part of the path.
  file.resize(wcslen(file.c_str()));
  return fs::path(file);
}

SDL_Surface* LoadCoverPicture(const fs::path& base_folder, const std::string& game_id) {
  const fs::path custom = CustomCoverPath(base_folder, game_id);
  if (Exists(custom)) {
    // A custom cover that can't be loaded falls through to the default one.
    if (SDL_Surface* surface = SDL_LoadBMP(WideToUtf8(custom.wstring()).c_str())) return surface;
  }
  const fs::path standard = DefaultCoverPath(base_folder, game_id);
  if (Exists(standard)) return DecodeCoverPicture(standard);
  return nullptr;
}

bool SetCover(const fs::path& base_folder, const std::string& game_id, const fs::path& picture,
              std::string* error) {
  SDL_Surface* surface = DecodeCoverPicture(picture);
  if (!surface) {
    *error = "That picture couldn't be read. Try a JPG or PNG file.";
    return false;
  }
  const fs::path target = CustomCoverPath(base_folder, game_id);
  fs::path part = target;
  // The part file lies in the target's folder, so the move below can be a rename.
  part += L".part";
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);  // the save below reports a failure
  bool saved = SDL_SaveBMP(surface, WideToUtf8(part.wstring()).c_str()) == 0;
  SDL_FreeSurface(surface);
  if (saved) {
    // The old cover is replaced only after the new bitmap was written completely.
    saved = MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  }
  if (!saved) {
    // Clears away a part file left by a failed save or move; an error here is ignored.
    fs::remove(part, ec);
    *error = "The cover couldn't be saved in " + WideToAnsi(target.parent_path().wstring()) + ".";
    return false;
  }
  return true;
}
