// The two diagnostic switches of the D3D wrappers, each read once per
// process from its environment variable (set, any value). Tests set the
// fields directly.
#pragma once

struct D3dSwitches {
  bool trace;        // VOSK_D3DTRACE
  bool shader_dump;  // VOSK_SHADERDUMP
};

D3dSwitches& D3dDiagnosticSwitches();
