#include "launcher/shell/ui/on_screen_keyboard.h"

// The on-screen keyboard is not built yet.
void OskNoteEvent(const SDL_Event&) {}
void OskBeginFrame() {}
