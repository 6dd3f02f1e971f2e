// A plain document value as a JSON value, for readers that accept a record
// stored as a plain map or array as well as its JSON text.
#pragma once
#include "crdt/doc.h"
#include "json/value.h"

namespace document::internal {

// Whole numbers within 2^63 become integers (so a stored 100 reads as an
// integer member); other finite numbers floats; undefined, bytes and the
// other numbers null.
json::Value json_of_any(const crdt::Any& any);

}  // namespace document::internal
