// The lookups' searches over the lookup order, for the evaluator's XLOOKUP
// and XMATCH: the ones LOOKUP and the registered XLOOKUP use as well.
#pragma once
#include "functions/internal/lookup_search.h"

namespace functions {

using internal::binary_search_approximate;
using internal::binary_search_exact;
using internal::xlookup_return_value;

}  // namespace functions
