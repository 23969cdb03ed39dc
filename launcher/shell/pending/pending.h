// Placeholders of the game library's steps that are not built yet; each file
// here is removed when its step is built.
#pragma once
