// Deep observers and the undo manager on our own documents (the Node peer
// checks the same behaviour against yjs in the interop tests).
#include <gtest/gtest.h>

#include "events.h"

using namespace crdt;
using namespace crdt_test;

namespace {

std::string dump(Doc& d) { return d.to_canonical_json({"m"}); }

struct Fixture {
  Doc doc{1};
  MapRef m = doc.map("m");
  std::uint64_t counter = 0;
  UndoManager um{doc, {m}, UndoOptions{.capture_timeout = 10, .now = [this] { return counter += 100; }}};
  Fixture() { um.add_tracked_origin(Origin("user")); }
  void edit(const std::function<void(Txn&)>& f, const char* origin = "user") {
    auto txn = doc.transact(Origin(origin));
    f(*txn);
  }
};

}  // namespace

TEST(DeepObserver, OriginNestedTypesAndUnsubscribe) {
  Doc doc(1);
  MapRef m = doc.map("m");
  EventLog log;
  auto sub = doc.observe_deep(m, log.observer());
  {
    auto txn = doc.transact(Origin("user"));
    // A type created here gives no event of its own, even when written to.
    MapRef s = m.set_map(*txn, "s", PrelimMap{{{"v", Any(1)}}});
    s.set(*txn, "w", Any(2));
  }
  EXPECT_EQ(log.take(), R"([["{\"origin\":\"user\",\"path\":[],\"keys\":{\"s\":{\"action\":\"add\"}},\"delta\":[]}"]])");
  {
    auto txn = doc.transact();
    MapRef(std::get<TypeRef>(m.get("s"))).set(*txn, "v", Any(3));
    // The observer reads while the transaction is still open, and cannot write.
    auto busy = doc.observe_deep(m, [&doc](const Origin& o, const std::vector<Event>&) {
      EXPECT_FALSE(o.present());
      EXPECT_FALSE(doc.transact().has_value());
    });
    txn->commit();
  }
  EXPECT_EQ(log.take(), R"([["{\"origin\":null,\"path\":[\"s\"],\"keys\":{\"v\":{\"action\":\"update\",\"old\":1}},\"delta\":[]}"]])");
  sub.reset();
  {
    auto txn = doc.transact();
    m.set(*txn, "x", Any(1));
  }
  EXPECT_TRUE(log.txns.empty());
  // A subscription may outlive its document.
  Subscription late;
  {
    Doc gone(2);
    late = gone.observe_deep(gone.map("m"), [](const Origin&, const std::vector<Event>&) {});
  }
  late.reset();
}

// Garbage collection spares what the stacks need: a tracked deletion of a
// nested map comes back, children and all, after later transactions ran GC.
TEST(UndoManager, NestedMapsSurviveGarbageCollection) {
  Fixture f;
  f.edit([&](Txn& t) { f.m.set_map(t, "s", PrelimMap{{{"v", Any(5)}, {"in", PrelimMap{{{"x", Any(1)}}}}}}); });
  f.edit([&](Txn& t) { f.m.remove(t, "s"); });
  f.edit([&](Txn& t) { f.m.set(t, "other", Any(1)); }, "formula");  // untracked: stays
  ASSERT_EQ(f.um.undo_depth(), 2u);
  ASSERT_TRUE(*f.um.undo());
  EXPECT_EQ(dump(f.doc), R"({"m":{"$map":{"other":1,"s":{"$map":{"in":{"$map":{"x":1}},"v":5}}}}})");
  ASSERT_TRUE(*f.um.undo());
  EXPECT_EQ(dump(f.doc), R"({"m":{"$map":{"other":1}}})");
  EXPECT_FALSE(*f.um.undo());
  ASSERT_TRUE(*f.um.redo());
  EXPECT_NE(dump(f.doc).find(R"("s":{"$map":{"in":{"$map":{"x":1}},"v":5}})"), std::string::npos);
  EXPECT_TRUE(f.doc.consistent());
}

TEST(UndoManager, CaptureTimeoutResetAndOwnOrigin) {
  Fixture f;
  std::vector<Origin> seen;
  auto sub = f.doc.observe_deep(f.m, [&](const Origin& o, const std::vector<Event>&) { seen.push_back(o); });
  // Readings 100 apart with a timeout of 10: separate steps; a slow clock joins them.
  f.edit([&](Txn& t) { f.m.set(t, "a", Any(1)); });
  f.edit([&](Txn& t) { f.m.set(t, "b", Any(1)); });
  EXPECT_EQ(f.um.undo_depth(), 2u);
  f.um.set_clock([&] { return f.counter += 1; });
  f.edit([&](Txn& t) { f.m.set(t, "c", Any(1)); });
  EXPECT_EQ(f.um.undo_depth(), 2u);
  f.um.reset();
  f.edit([&](Txn& t) { f.m.set(t, "d", Any(1)); });
  EXPECT_EQ(f.um.undo_depth(), 3u);
  ASSERT_TRUE(*f.um.undo());
  ASSERT_TRUE(*f.um.undo());
  EXPECT_EQ(dump(f.doc), R"({"m":{"$map":{"a":1}}})");
  EXPECT_EQ(seen.back(), f.um.origin());
  EXPECT_TRUE(seen.back().is_undo_manager());
  EXPECT_NE(f.um.origin(), Origin("user"));
  // A tracked change clears the redo stack.
  EXPECT_EQ(f.um.redo_depth(), 2u);
  f.edit([&](Txn& t) { f.m.set(t, "e", Any(1)); });
  EXPECT_EQ(f.um.redo_depth(), 0u);
  // Inside an open transaction undo is refused, not nested.
  {
    auto txn = f.doc.transact(Origin("user"));
    EXPECT_EQ(f.um.undo().error().kind, ErrorKind::Busy);
  }
  f.um.clear();
  EXPECT_FALSE(f.um.can_undo());
  EXPECT_FALSE(f.um.can_redo());
}

// Without added origins, transactions without one are tracked too; the
// manager's own transactions always are.
TEST(UndoManager, DefaultTracksNoOrigin) {
  Doc doc(1);
  MapRef m = doc.map("m");
  UndoManager um(doc, {m});
  {
    auto txn = doc.transact();
    m.set(*txn, "a", Any(1));
  }
  {
    auto txn = doc.transact(Origin("user"));
    m.set(*txn, "b", Any(1));
  }
  EXPECT_EQ(um.undo_depth(), 1u);
  // Out of scope: another root.
  {
    auto txn = doc.transact();
    doc.map("other").set(*txn, "z", Any(1));
  }
  EXPECT_EQ(um.undo_depth(), 1u);
  ASSERT_TRUE(*um.undo());
  EXPECT_EQ(doc.to_canonical_json({"m"}), R"({"m":{"$map":{"b":1}}})");
}
