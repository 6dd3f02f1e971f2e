// The lookups' bisection over the lookup order, for the evaluator's XLOOKUP
// and XMATCH: the one search LOOKUP uses as well.
#pragma once
#include "functions/internal/lookup_search.h"

namespace functions {

using internal::binary_search_approximate;

}  // namespace functions
