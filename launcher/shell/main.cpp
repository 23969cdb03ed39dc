// launcher.exe: SDL's WinMain calls this main on the one UI thread.
#include <SDL.h>

#include "launcher/shell/ui/launcher_app.h"

int main(int, char**) { return RunLauncher(); }
