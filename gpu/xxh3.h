// XXH3-64, the renderer's hash for cache keys and fingerprints (header-only).
#pragma once
#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include "xxhash.h"
