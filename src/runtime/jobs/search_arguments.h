// The reader of the find options argument, shared by the find and replace jobs.
#pragma once
#include <expected>
#include <type_traits>

#include "json/spec.h"
#include "model/search_options.h"

namespace model {

inline std::expected<FindInRangeOptions, json::Error> read_argument_record(std::type_identity<FindInRangeOptions>,
                                                                           json::Cursor& c) {
  return json::read<FindInRangeOptions>(c);
}

}  // namespace model
