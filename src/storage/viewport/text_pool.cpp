#include "storage/viewport/text_pool.h"

#include <limits>

#include "base/fault.h"

namespace storage::wire {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Back off continuation bytes so the cut lands before a lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

TextRef TextPool::intern(std::string_view text) {
  const std::string_view kept = utf8_prefix(text, std::numeric_limits<std::uint16_t>::max());
  const auto length = static_cast<std::uint16_t>(kept.size());
  if (auto it = offsets_.find(kept); it != offsets_.end()) return {it->second, length};
  if (bytes_.size() > std::numeric_limits<std::uint32_t>::max() - kept.size())
    base::fault("viewport text pool: more than 4 GiB of text");
  const auto offset = static_cast<std::uint32_t>(bytes_.size());
  bytes_.insert(bytes_.end(), kept.begin(), kept.end());
  offsets_.emplace(std::string(kept), offset);
  return {offset, length};
}

}  // namespace storage::wire
