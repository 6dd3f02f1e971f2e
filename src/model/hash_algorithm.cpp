// Protection hash names: both the hyphenated and the plain spellings.
#include "model/internal/keyword_table.h"
#include "model/sheet_keywords.h"

namespace model {

namespace {

using H = HashAlgorithm;
constexpr internal::KeywordTable kHashSpellings(std::array<internal::KeywordEntry, 17>{{
    {"MD2", std::uint16_t(H::Md2)},
    {"MD4", std::uint16_t(H::Md4)},
    {"MD5", std::uint16_t(H::Md5)},
    {"SHA1", std::uint16_t(H::Sha1)},
    {"SHA-1", std::uint16_t(H::Sha1)},
    {"SHA256", std::uint16_t(H::Sha256)},
    {"SHA-256", std::uint16_t(H::Sha256)},
    {"SHA384", std::uint16_t(H::Sha384)},
    {"SHA-384", std::uint16_t(H::Sha384)},
    {"SHA512", std::uint16_t(H::Sha512)},
    {"SHA-512", std::uint16_t(H::Sha512)},
    {"RIPEMD128", std::uint16_t(H::Ripemd128)},
    {"RIPEMD-128", std::uint16_t(H::Ripemd128)},
    {"RIPEMD160", std::uint16_t(H::Ripemd160)},
    {"RIPEMD-160", std::uint16_t(H::Ripemd160)},
    {"WHIRLPOOL", std::uint16_t(H::Whirlpool)},
    {"Whirlpool", std::uint16_t(H::Whirlpool)},
}});

}  // namespace

HashAlgorithm parse_hash_algorithm(std::string_view text) {
  return internal::match_keyword(kHashSpellings, text, HashAlgorithm::None);
}

}  // namespace model
