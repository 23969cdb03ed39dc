// Dear ImGui build options of the launcher.
#pragma once

// Dear ImGui never writes an imgui.ini beside the launcher.
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
