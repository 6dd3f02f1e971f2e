// The state a worker owns: the storage engine.
#pragma once
#include "storage/storage_engine.h"

namespace runtime {

using EngineState = storage::StorageEngine;

}  // namespace runtime
