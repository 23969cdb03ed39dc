// The on-screen keyboard for gamepad users.
#pragma once
union SDL_Event;

void OskNoteEvent(const SDL_Event& event);
void OskBeginFrame();
