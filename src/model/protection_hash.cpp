#include "model/protection_hash.h"

namespace model {

bool protection_hash_opens(const std::optional<std::string>& stored, const std::optional<std::string>& given) {
  if (!stored) return true;
  if (!given || given->size() != stored->size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < stored->size(); ++i)
    diff |= static_cast<unsigned char>((*stored)[i] ^ (*given)[i]);
  return diff == 0;
}

}  // namespace model
