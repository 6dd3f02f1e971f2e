#include "formula/identity_refs.h"

#include "json/spec.h"

namespace formula {
namespace {

// Wire records: ids travel as text and are read as UUIDs afterwards.
struct CellW {
  std::string id;
  bool row_absolute = false;
  bool col_absolute = false;
};
struct RangeW {
  std::string start_id;
  std::string end_id;
  bool start_row_absolute = false;
  bool start_col_absolute = false;
  bool end_row_absolute = false;
  bool end_col_absolute = false;
};
struct FullRowW {
  std::string row_id;
  bool absolute = false;
};
struct RowRangeW {
  std::string start_row_id;
  std::string end_row_id;
  bool start_absolute = false;
  bool end_absolute = false;
};
struct FullColW {
  std::string col_id;
  bool absolute = false;
};
struct ColRangeW {
  std::string start_col_id;
  std::string end_col_id;
  bool start_absolute = false;
  bool end_absolute = false;
};
struct RefW : std::variant<CellW, RangeW, FullRowW, RowRangeW, FullColW, ColRangeW> {
  using variant::variant;
};

const json::RecordSpec<CellW>& json_spec(json::Tag<CellW>) {
  static const json::RecordSpec<CellW> spec("IdentityCellRef", {
                                                                   json::field("id", &CellW::id),
                                                                   json::field("row_absolute", &CellW::row_absolute),
                                                                   json::field("col_absolute", &CellW::col_absolute),
                                                               });
  return spec;
}
const json::RecordSpec<RangeW>& json_spec(json::Tag<RangeW>) {
  static const json::RecordSpec<RangeW> spec("IdentityRangeRef",
                                             {
                                                 json::field("start_id", &RangeW::start_id),
                                                 json::field("end_id", &RangeW::end_id),
                                                 json::field("start_row_absolute", &RangeW::start_row_absolute),
                                                 json::field("start_col_absolute", &RangeW::start_col_absolute),
                                                 json::field("end_row_absolute", &RangeW::end_row_absolute),
                                                 json::field("end_col_absolute", &RangeW::end_col_absolute),
                                             });
  return spec;
}
const json::RecordSpec<FullRowW>& json_spec(json::Tag<FullRowW>) {
  static const json::RecordSpec<FullRowW> spec("IdentityFullRowRef", {
                                                                         json::field("row_id", &FullRowW::row_id),
                                                                         json::field("absolute", &FullRowW::absolute),
                                                                     });
  return spec;
}
const json::RecordSpec<RowRangeW>& json_spec(json::Tag<RowRangeW>) {
  static const json::RecordSpec<RowRangeW> spec("IdentityRowRangeRef",
                                                {
                                                    json::field("start_row_id", &RowRangeW::start_row_id),
                                                    json::field("end_row_id", &RowRangeW::end_row_id),
                                                    json::field("start_absolute", &RowRangeW::start_absolute),
                                                    json::field("end_absolute", &RowRangeW::end_absolute),
                                                });
  return spec;
}
const json::RecordSpec<FullColW>& json_spec(json::Tag<FullColW>) {
  static const json::RecordSpec<FullColW> spec("IdentityFullColRef", {
                                                                         json::field("col_id", &FullColW::col_id),
                                                                         json::field("absolute", &FullColW::absolute),
                                                                     });
  return spec;
}
const json::RecordSpec<ColRangeW>& json_spec(json::Tag<ColRangeW>) {
  static const json::RecordSpec<ColRangeW> spec("IdentityColRangeRef",
                                                {
                                                    json::field("start_col_id", &ColRangeW::start_col_id),
                                                    json::field("end_col_id", &ColRangeW::end_col_id),
                                                    json::field("start_absolute", &ColRangeW::start_absolute),
                                                    json::field("end_absolute", &ColRangeW::end_absolute),
                                                });
  return spec;
}
const json::UnionSpec<RefW>& json_spec(json::Tag<RefW>) {
  static const json::UnionSpec<RefW> spec("IdentityRef", json::external_tag,
                                          {
                                              json::variant<CellW>("Cell"),
                                              json::variant<RangeW>("Range"),
                                              json::variant<FullRowW>("FullRow"),
                                              json::variant<RowRangeW>("RowRange"),
                                              json::variant<FullColW>("FullCol"),
                                              json::variant<ColRangeW>("ColRange"),
                                          });
  return spec;
}

std::string hex(base::Id128 id) { return base::id_hex(id); }

RefW to_wire(const IdentityRef& r) {
  return std::visit(
      [](const auto& v) -> RefW {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, IdentityCellRef>) {
          return CellW{hex(v.id.v), v.row_absolute, v.col_absolute};
        } else if constexpr (std::is_same_v<V, IdentityRangeRef>) {
          return RangeW{hex(v.start_id.v),        hex(v.end_id.v),      v.start_row_absolute,
                        v.start_col_absolute,     v.end_row_absolute,   v.end_col_absolute};
        } else if constexpr (std::is_same_v<V, IdentityFullRowRef>) {
          return FullRowW{hex(v.row_id.v), v.absolute};
        } else if constexpr (std::is_same_v<V, IdentityRowRangeRef>) {
          return RowRangeW{hex(v.start_row_id.v), hex(v.end_row_id.v), v.start_absolute, v.end_absolute};
        } else if constexpr (std::is_same_v<V, IdentityFullColRef>) {
          return FullColW{hex(v.col_id.v), v.absolute};
        } else {
          return ColRangeW{hex(v.start_col_id.v), hex(v.end_col_id.v), v.start_absolute, v.end_absolute};
        }
      },
      r);
}

// Reads the ids of one wire reference; the first bad id ends the read.
class IdReader {
 public:
  template <class T>
  T get(const std::string& text) {
    auto id = base::parse_uuid(text);
    if (!id) {
      if (error.empty()) error = id.error();
      return T{};
    }
    return T{*id};
  }
  std::string error;
};

// Each reference is built in place in the variant: ids are read first, in
// wire order, so the first bad id is the one reported.
IdentityRef from_wire(const RefW& w, IdReader& ids) {
  return std::visit(
      [&](const auto& v) -> IdentityRef {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, CellW>) {
          return IdentityRef(std::in_place_type<IdentityCellRef>, ids.get<CellId>(v.id), v.row_absolute,
                             v.col_absolute);
        } else if constexpr (std::is_same_v<V, RangeW>) {
          auto start = ids.get<CellId>(v.start_id);
          auto end = ids.get<CellId>(v.end_id);
          return IdentityRef(std::in_place_type<IdentityRangeRef>, start, end, v.start_row_absolute,
                             v.start_col_absolute, v.end_row_absolute, v.end_col_absolute);
        } else if constexpr (std::is_same_v<V, FullRowW>) {
          return IdentityRef(std::in_place_type<IdentityFullRowRef>, ids.get<RowId>(v.row_id), v.absolute);
        } else if constexpr (std::is_same_v<V, RowRangeW>) {
          auto start = ids.get<RowId>(v.start_row_id);
          auto end = ids.get<RowId>(v.end_row_id);
          return IdentityRef(std::in_place_type<IdentityRowRangeRef>, start, end, v.start_absolute, v.end_absolute);
        } else if constexpr (std::is_same_v<V, FullColW>) {
          return IdentityRef(std::in_place_type<IdentityFullColRef>, ids.get<ColId>(v.col_id), v.absolute);
        } else {
          auto start = ids.get<ColId>(v.start_col_id);
          auto end = ids.get<ColId>(v.end_col_id);
          return IdentityRef(std::in_place_type<IdentityColRangeRef>, start, end, v.start_absolute, v.end_absolute);
        }
      },
      static_cast<const RefW::variant&>(w));
}

}  // namespace

std::string write_identity_refs(std::span<const IdentityRef> refs) {
  std::vector<RefW> wire;
  wire.reserve(refs.size());
  for (const auto& r : refs) wire.push_back(to_wire(r));
  return json::to_json(wire);
}

std::expected<std::vector<IdentityRef>, std::string> read_identity_refs(std::string_view text) {
  auto wire = json::read_text<std::vector<RefW>>(text);
  if (!wire) return std::unexpected(wire.error().message);
  std::vector<IdentityRef> out;
  out.reserve(wire->size());
  IdReader ids;
  for (const auto& w : *wire) {
    out.push_back(from_wire(w, ids));
    if (!ids.error.empty()) return std::unexpected(ids.error);
  }
  return out;
}

}  // namespace formula
