// Dear ImGui build options of the launcher.
#pragma once

#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
// The item hooks the screen tests record items with (item_hooks.h); off
// until a test turns them on.
#define IMGUI_ENABLE_TEST_ENGINE
