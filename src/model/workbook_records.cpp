#include "model/workbook_records.h"

#include <array>

#include "json/spec.h"

namespace model {

std::string_view hash_algorithm_text(HashAlgorithm algorithm) {
  static constexpr std::array<std::string_view, 11> kTexts = {
      "", "MD2", "MD4", "MD5", "SHA-1", "SHA-256", "SHA-384", "SHA-512", "RIPEMD-128", "RIPEMD-160", "WHIRLPOOL"};
  const auto i = static_cast<std::size_t>(algorithm);
  return i < kTexts.size() ? kTexts[i] : std::string_view{};
}

const json::RecordSpec<DefinedName>& json_spec(json::Tag<DefinedName>) {
  using D = DefinedName;
  static const json::RecordSpec<D> spec("DefinedName", {
      json::field("id", &D::id),
      json::field("name", &D::name),
      json::field("refersTo", &D::refers_to),
      json::field("scope", &D::scope),
      json::field("comment", &D::comment),
      json::field("visible", &D::visible).defaults(true),
      json::field("xlm", &D::xlm).defaults(false),
      json::field("function", &D::function).defaults(false),
      json::field("xmlSpacePreserve", &D::xml_space_preserve).defaults(false),
      json::field("order", &D::order).defaults(),  // the array form may end before it
  });
  return spec;
}

const json::RecordSpec<PageBreakEntry>& json_spec(json::Tag<PageBreakEntry>) {
  using P = PageBreakEntry;
  static const json::RecordSpec<P> spec("PageBreakEntry", {
      json::field("id", &P::id),
      json::field("min", &P::min).defaults(0u).omit_if([](const std::uint32_t& v) { return v == 0; }),
      json::field("max", &P::max),
      json::field("manual", &P::manual).defaults(false).write(json::WriteRule::Always),
      json::field("pt", &P::pt).defaults(false).write(json::WriteRule::OnlyIfTrue),
  });
  return spec;
}

const json::RecordSpec<DocumentProperties>& json_spec(json::Tag<DocumentProperties>) {
  using P = DocumentProperties;
  constexpr auto null = json::WriteRule::NullIfAbsent;
  static const json::RecordSpec<P> spec("DocumentProperties", {
      json::field("title", &P::title).defaults().write(null),
      json::field("creator", &P::creator).defaults().write(null),
      json::field("description", &P::description).defaults().write(null),
      json::field("subject", &P::subject).defaults().write(null),
      json::field("created", &P::created).defaults().write(null),
      json::field("modified", &P::modified).defaults().write(null),
      json::field("lastModifiedBy", &P::last_modified_by).defaults().write(null),
      json::field("category", &P::category).defaults().write(null),
      json::field("keywords", &P::keywords).defaults().write(null),
      json::field("custom", &P::custom),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::DefinedName);
ZUV_JSON_CODEC(model::DocumentProperties);
ZUV_JSON_CODEC(std::vector<model::PageBreakEntry>);
