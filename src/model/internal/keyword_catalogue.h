// Every keyword vocabulary with its parser (tests walk it).
#pragma once
#include <span>

#include "model/internal/keyword_table.h"

namespace model::internal {

std::span<const Vocabulary> keyword_catalogue();

}  // namespace model::internal
