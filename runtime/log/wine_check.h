#pragma once
// The Wine version string when running under Wine, else null.
const char* WineVersion();
