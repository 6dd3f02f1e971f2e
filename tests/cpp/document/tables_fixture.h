// A fresh workbook document and one "tables" map in it to fill, entry by entry.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/keys.h"
#include "document/workbook_document.h"

namespace test_tables {

using Entries = std::vector<std::pair<std::string, crdt::Input>>;

struct TablesFixture {
  document::WorkbookStorage s = document::init_workbook_document(std::make_unique<crdt::Doc>(5));
  // The "tables" map of `owner`, made on first use.
  explicit TablesFixture(crdt::MapRef (*owner)(document::WorkbookStorage&)) : owner_(owner) {}
  crdt::MapRef tables() {
    crdt::MapRef o = owner_(s);
    if (auto t = crdt::as_map(o.get(document::key::kTables))) return *t;
    auto txn = s.doc->transact();
    crdt::MapRef t = o.set_map(*txn, std::string(document::key::kTables), crdt::PrelimMap{{}});
    txn->commit();
    return t;
  }
  crdt::MapRef put_map(const std::string& key, Entries entries) {
    crdt::MapRef t = tables();
    auto txn = s.doc->transact();
    crdt::MapRef m = t.set_map(*txn, key, crdt::PrelimMap{std::move(entries)});
    txn->commit();
    return m;
  }
  void put(const std::string& key, crdt::Any value) {
    crdt::MapRef t = tables();
    auto txn = s.doc->transact();
    t.set(*txn, key, std::move(value));
    txn->commit();
  }

 private:
  crdt::MapRef (*owner_)(document::WorkbookStorage&);
};

}  // namespace test_tables
