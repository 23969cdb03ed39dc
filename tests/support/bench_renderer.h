// The renderer started on the video device for a benchmark program: fresh
// guest memory and registers, an empty shader archive. Made once; false when
// Direct3D 12 or the renderer is not usable here.
#pragma once

namespace testkit {

bool StartBenchRenderer();

}  // namespace testkit
