/*
 * Holds the body table pointer that every CallOriginal reads.
 */
#include "runtime/binding/call_original.h"

const void* const* g_s_code = nullptr;
