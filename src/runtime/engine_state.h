// The state a worker owns. A stand-in until the storage engine exists:
// construction builds an empty one so that the frame runs end to end.
#pragma once

namespace runtime {

struct EngineState {};

}  // namespace runtime
