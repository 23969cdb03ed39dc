// What every screen of the launcher shares: the named colours and the way a
// screen's modal popup is placed (centred, a fixed size, not resizable or
// movable, no saved settings) with its button line above the bottom edge.
// Lengths are design units; the scale is the style's main font scale.
#pragma once
#include <imgui.h>

#include <string>

namespace screen {

inline constexpr ImVec4 kAmber(1.0f, 0.82f, 0.24f, 1.0f);
inline constexpr ImVec4 kGrey(0.6f, 0.63f, 0.66f, 1.0f);
inline constexpr ImVec4 kDarkGrey(0.42f, 0.44f, 0.47f, 1.0f);
inline constexpr ImVec4 kSoftGrey(0.7f, 0.73f, 0.76f, 1.0f);
inline constexpr ImVec4 kGreen(0.35f, 0.85f, 0.4f, 1.0f);
inline constexpr ImVec4 kErrorRed(1.0f, 0.55f, 0.45f, 1.0f);
inline constexpr ImVec4 kRed(1.0f, 0.45f, 0.4f, 1.0f);

// The window scale s of this frame.
float Scale();
// A length in design units as pixels.
inline float Px(float units) { return units * Scale(); }

// Opens the named popup of the current window unless it is open already.
void OpenIfClosed(const char* name);
// BeginPopupModal of a screen popup of width x height units, with any
// further window flags; EndPopup follows only when it returns true.
bool BeginScreenPopup(const char* name, float width, float height, ImGuiWindowFlags more_flags = 0);
// Puts the cursor at the start of the button line, that many units above
// the popup's bottom edge; the buttons then follow with SameLine().
void ButtonLineAbove(float units_above_bottom);
// The largest font size up to size at which the text is at most width
// pixels wide.
float FittingFontSize(ImFont* font, float size, float width, const std::string& text);
// Text drawn as it is (never read as a format).
void ColouredText(const ImVec4& colour, const std::string& text);

}  // namespace screen
