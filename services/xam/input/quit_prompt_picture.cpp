/*
 * Paints the prompt with GDI into an off-screen 32-bit bitmap and copies it into a byte vector
 * with the channels reordered and one fixed alpha. The background and top bar go down first and
 * the two text lines over them. Both helpers create a GDI object, use it and delete it, so nothing
 * outlives a call except the returned vector.
 */
#include "services/xam/input/quit_prompt_picture.h"

#include <windows.h>

#include <cstring>

#include "runtime/binding/game_info.h"

namespace {

constexpr uint8_t kAlpha = 0xF0;

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT box{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void DrawCentredLine(HDC dc, const wchar_t* text, int top, int bottom, int height, int weight,
                     COLORREF colour) {
  // A negative height asks for that character height, not for a cell height that includes the
  // internal leading.
  HFONT font = CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  RECT box{0, top, static_cast<LONG>(kQuitPromptWidth), bottom};
  DrawTextW(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // A font must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

const wchar_t* QuitPromptTitle() {
  return std::strcmp(ThisGame().program, "dravik12") == 0 ? L"Quit Dravik KRL 12?"
                                                          : L"Quit VOSK Zevezira 12?";
}

std::vector<uint8_t> DrawQuitPromptPicture(const wchar_t* title) {
  const int w = static_cast<int>(kQuitPromptWidth);
  const int h = static_cast<int>(kQuitPromptHeight);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);

  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return out;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);

  FillBox(dc, 0, 0, w, h, RGB(18, 22, 28));
  FillBox(dc, 0, 0, w, 6, RGB(46, 125, 50));
  SetBkMode(dc, TRANSPARENT);
  DrawCentredLine(dc, title, 28, 90, 40, FW_BOLD, RGB(255, 255, 255));
  DrawCentredLine(dc, L"A  Quit to the launcher          B  Keep playing", 110, 160, 28,
                  FW_NORMAL, RGB(200, 205, 210));
  // GDI may batch drawing calls; the flush makes sure the pixels are complete before they are read
  // through bits.
  GdiFlush();

  // The bitmap holds B, G, R, unused; the picture wants R, G, B, A.
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  // Rows of 32-bit pixels need no padding, so one index fits both buffers.
  for (size_t i = 0; i < out.size(); i += 4) {
    out[i + 0] = src[i + 2];
    out[i + 1] = src[i + 1];
    out[i + 2] = src[i + 0];
    out[i + 3] = kAlpha;
  }

  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}
