#include "document/defined_name_wire.h"

#include "document/defined_name_formulas.h"
#include "json/writer.h"
#include "model/identity_formula_json.h"

namespace document {

std::optional<base::SheetId> wire_scope_sheet(const std::optional<std::string>& scope) {
  if (!scope) return std::nullopt;
  auto id = base::parse_id_hex(*scope);
  if (!id) return std::nullopt;
  return base::SheetId{*id};
}

formula::IdentityFormula wire_identity_formula(const std::string& refers_to) {
  if (auto f = stored_identity_formula(refers_to)) return std::move(*f);
  formula::IdentityFormula f;
  f.template_text = refers_to.starts_with('=') ? refers_to.substr(1) : refers_to;
  return f;
}

std::string write_defined_names_wire(const std::vector<model::DefinedName>& names) {
  std::string out;
  json::TextWriter w(out);
  w.begin_array();
  for (const model::DefinedName& d : names) {
    w.begin_object();
    w.key("id");
    w.string(d.id);
    w.key("name");
    w.string(d.name);
    w.key("refersTo");
    w.raw(formula::write_identity_formula_json(wire_identity_formula(d.refers_to)));
    w.key("scope");
    if (auto sheet = wire_scope_sheet(d.scope)) {
      w.begin_object();
      w.key("Sheet");
      w.string(base::uuid_hyphenated(sheet->v));
      w.end_object();
    } else {
      w.string("Workbook");
    }
    if (d.comment) {
      w.key("comment");
      w.string(*d.comment);
    }
    w.key("visible");
    w.boolean(d.visible);
    w.end_object();
  }
  w.end_array();
  return out;
}

}  // namespace document
