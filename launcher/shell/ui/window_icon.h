// The window's big and small icons from the program's icon resource.
#pragma once
struct SDL_Window;

void SetWindowIcons(SDL_Window* window);
