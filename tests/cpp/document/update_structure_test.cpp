// A peer's update checked against the workbook's skeleton before any of it
// is integrated: the writes are found through explicit parents, parents
// created in the same update and overwrites that name only their origin.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "crdt/doc.h"
#include "document/keys.h"
#include "document/update_structure.h"

namespace {

namespace key = document::key;
using crdt::Any;
using crdt::MapRef;
using crdt::PrelimArray;
using crdt::PrelimMap;

const std::string kSheet = "000000000000000000000000000000aa";

// A workbook with one sheet whose meta holds its name.
std::unique_ptr<crdt::Doc> base_doc() {
  auto doc = std::make_unique<crdt::Doc>(7);
  auto txn = doc->transact();
  doc->map(key::kWorkbook).set(*txn, key::kSheetOrder, PrelimArray{{Any(kSheet)}});
  MapRef sheet = doc->map(key::kSheets).set_map(*txn, kSheet);
  sheet.set_map(*txn, key::kMeta, PrelimMap{{{std::string(key::kName), Any(std::string("Sheet1"))}}});
  sheet.set_map(*txn, key::kCells);
  return doc;
}

struct Case {
  const char* name;
  std::function<void(crdt::Doc&, crdt::Txn&)> edit;
  std::optional<std::string> refusal;
};

class UpdateStructure : public testing::TestWithParam<Case> {};

TEST_P(UpdateStructure, RefusesWrongKindsBeforeIntegrating) {
  auto peer = base_doc();
  crdt::Doc doc(9);
  ASSERT_TRUE(doc.apply_update(peer->encode_full_state()));
  const auto before = doc.encode_full_state();
  {
    auto txn = peer->transact();
    GetParam().edit(*peer, *txn);
  }
  std::optional<std::string> seen;
  auto applied = doc.apply_update(peer->encode_diff(doc.state_vector()), crdt::Origin{},
                                  [&](const std::vector<crdt::KeyWrite>& w) { return seen = document::check_update_structure(w); });
  EXPECT_EQ(seen, GetParam().refusal);
  EXPECT_EQ(applied.has_value(), !GetParam().refusal);
  if (GetParam().refusal) EXPECT_EQ(doc.encode_full_state(), before);
}

MapRef sheet_of(crdt::Doc& d) { return MapRef(std::get<crdt::TypeRef>(d.map(key::kSheets).get(kSheet))); }
MapRef meta_of(crdt::Doc& d) { return MapRef(std::get<crdt::TypeRef>(sheet_of(d).get(key::kMeta))); }

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateStructure,
    testing::Values(
        Case{"RenamedWithText", [](crdt::Doc& d, crdt::Txn& t) { meta_of(d).set(t, key::kName, Any(std::string("B"))); },
             std::nullopt},
        Case{"NameOverwrittenByNumber", [](crdt::Doc& d, crdt::Txn& t) { meta_of(d).set(t, key::kName, Any(5.0)); },
             "update refused: the name of sheet \"" + kSheet + "\" must be a text, the update makes it a number"},
        Case{"CellsReplacedByArray",
             [](crdt::Doc& d, crdt::Txn& t) { sheet_of(d).set(t, key::kCells, PrelimArray{}); },
             "update refused: \"cells\" of sheet \"" + kSheet + "\" must be a map, the update makes it an array"},
        Case{"NewSheetWithNameAsMap",
             [](crdt::Doc& d, crdt::Txn& t) {
               MapRef s = d.map(key::kSheets).set_map(t, "bb");
               s.set_map(t, key::kMeta, PrelimMap{{{std::string(key::kName), PrelimMap{}}}});
             },
             std::string("update refused: the name of sheet \"bb\" must be a text, the update makes it a map")},
        Case{"SheetOrderDeleted", [](crdt::Doc& d, crdt::Txn& t) { d.map(key::kWorkbook).remove(t, key::kSheetOrder); },
             std::string("update refused: \"sheetOrder\" must be an array, the update makes it deleted")},
        Case{"SheetOrderReplacedByArray",
             [](crdt::Doc& d, crdt::Txn& t) { d.map(key::kWorkbook).set(t, key::kSheetOrder, PrelimArray{}); },
             std::nullopt},
        Case{"SheetDeleted", [](crdt::Doc& d, crdt::Txn& t) { d.map(key::kSheets).remove(t, kSheet); }, std::nullopt}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
