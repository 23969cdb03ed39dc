// The five-star rating drawing of the game cards and the reviews screen.
#pragma once
#include <imgui.h>

// Five stars in a row from top_left, each size pixels, filled up to value
// (fractions fill part of a star).
void DrawStars(ImDrawList* draw, ImVec2 top_left, float size, double value);
// One star: ten vertices alternating between the outer radius (the points)
// and the inner one, the first straight above the centre, filled.
void DrawStarPolygon(ImDrawList* draw, ImVec2 centre, float outer, float inner, ImU32 colour);
