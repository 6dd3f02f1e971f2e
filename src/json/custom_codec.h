// The reading interface that custom codecs (Codec::Shape::Custom) of other
// areas read through: one Source serves JSON text, buffered content and value
// trees, so a hand-written reader keeps the engine's messages and places.
#pragma once
#include "json/internal/source.h"  // IWYU pragma: export
