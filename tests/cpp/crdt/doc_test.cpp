// The document model: maps, arrays, text, transactions, and convergence of
// local replicas exchanging updates in random orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/id.h"
#include "random_actions.h"

using namespace crdt;
using namespace crdt_test;

namespace {
Any any_of(const Out& o) { return std::get<Any>(o); }

void sync(Doc& from, Doc& to) { ASSERT_TRUE(to.apply_update(from.encode_diff(to.state_vector()))); }
}  // namespace

TEST(Transactions, OneWriterAtATimeJoinAndOrigin) {
  Doc doc(1);
  EXPECT_EQ(doc.join().error().kind, ErrorKind::NoTransaction);
  auto txn = doc.transact(Origin("structure"));
  ASSERT_TRUE(txn.has_value());
  EXPECT_EQ(doc.transact().error().kind, ErrorKind::Busy);
  EXPECT_EQ(doc.apply_update(std::string("\0\0", 2)).error().kind, ErrorKind::Busy);
  auto m = doc.map("workbook");
  m.set(*txn, "a", Any(1));
  // Reads inside the open write see it.
  EXPECT_EQ(any_of(m.get("a")), Any(1));
  {
    auto joined = doc.join();
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->origin(), Origin("structure"));
    m.set(*joined, "b", Any(2));
  }
  EXPECT_TRUE(doc.in_transaction());  // a joined handle never commits
  txn->commit();
  EXPECT_FALSE(doc.in_transaction());
  EXPECT_EQ(doc.state_vector(), (StateVector{{1, 2}}));
}

TEST(Maps, EdgeCases) {
  Doc doc(1);
  auto m = doc.map("m");
  auto txn = doc.transact();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m.get("missing")));
  m.remove(*txn, "missing");  // nothing to delete
  m.set(*txn, "k", Any(1));
  m.set(*txn, "k", Any("two"));
  EXPECT_EQ(any_of(m.get("k")), Any("two"));
  EXPECT_EQ(m.size(), 1u);
  m.remove(*txn, "k");
  EXPECT_FALSE(m.contains("k"));
  EXPECT_EQ(m.size(), 0u);
  m.set(*txn, "", Any(Bytes{1, 2}));  // empty key; bytes as a binary item
  EXPECT_EQ(any_of(m.get("")), Any(Bytes{1, 2}));
  // A preliminary map fills in order; replacing it deletes its children.
  MapRef cell = m.set_map(*txn, "c", PrelimMap{{{"v", Any(5)}, {"f", Any("=A1")}}});
  EXPECT_EQ(any_of(cell.get("f")), Any("=A1"));
  ASSERT_TRUE(as_map(m.get("c")).has_value());
  EXPECT_EQ(as_map(m.get("c"))->size(), 2u);
  EXPECT_FALSE(as_array(m.get("c")).has_value());
  EXPECT_EQ(*as_any(cell.get("v")), Any(5));
  EXPECT_EQ(as_any(m.get("c")), nullptr);
  MapRef inner = cell.set_map(*txn, "inner");
  inner.set(*txn, "x", Any(true));
  m.set(*txn, "c", Any(0));
  EXPECT_TRUE(cell.deleted());
  EXPECT_FALSE(cell.contains("v"));
  EXPECT_FALSE(inner.contains("x"));
  txn->commit();
  EXPECT_EQ(doc.to_canonical_json({"m"}), R"({"m":{"$map":{"":{"$bytes":"0102"},"c":0}}})");
}

// Keys written with set_new, or appended by a BulkWriter, are the same items
// as with set: later sets, removals and a replica see ordinary entries. The
// writer falls back to set_new for bytes, nested non-map values and a map
// older than the transaction; items written in between keep merging.
TEST(Maps, NewKeysWrittenInBulkBehaveLikeSets) {
  enum Way { Sets, SetNew, Bulk };
  std::vector<std::unique_ptr<Doc>> docs;
  for (Way way : {Sets, SetNew, Bulk}) {
    docs.push_back(std::make_unique<Doc>(3));
    Doc& d = *docs.back();
    {
      auto txn = d.transact();
      d.map("m").set(*txn, "old", PrelimMap{});
    }
    auto txn = d.transact();
    auto old = *as_map(d.map("m").get("old"));
    auto m = d.map("m").set_map(*txn, "cells");
    BulkWriter bulk(*txn);
    bulk.reserve(200);
    bulk.reserve(m, 80);
    auto list = d.array("list");
    for (int i = 0; i < 40; ++i) {
      const std::string k = "k" + std::to_string(i);
      PrelimMap entry{{{"v", Any(i)}, {"f", Any("=A" + std::to_string(i))}}};
      if (i % 7 == 3) entry.entries.emplace_back("n", PrelimMap{{{"deep", Any(true)}}});
      if (i % 9 == 4) entry.entries.emplace_back("a", PrelimArray{{Any(1), Any(2)}});
      if (i % 11 == 5) entry.entries.emplace_back("b", Any(Bytes{1, 2}));
      if (way == Bulk) {
        bulk.set_new_map(m, k, std::move(entry)).set(*txn, "later", Any(i));
        bulk.set_new(m, "x" + k, Any(i));
        bulk.set_new(old, k, Any(i));
      } else if (way == SetNew) {
        m.set_new_map(*txn, k, std::move(entry)).set(*txn, "later", Any(i));
        m.set_new(*txn, "x" + k, Any(i));
        old.set_new(*txn, k, Any(i));
      } else {
        m.set_map(*txn, k, std::move(entry)).set(*txn, "later", Any(i));
        m.set(*txn, "x" + k, Any(i));
        old.set(*txn, k, Any(i));
      }
      if (i % 5 == 0) list.push_back(*txn, {Any(i), Any(i + 1)});
    }
  }
  for (std::size_t k = 1; k < docs.size(); ++k) {
    EXPECT_EQ(docs[k]->encode_full_state(), docs[0]->encode_full_state()) << k;
    ASSERT_TRUE(docs[k]->consistent());
  }
  Doc& bulk = *docs[2];
  {
    auto txn = bulk.transact();
    auto m = *as_map(bulk.map("m").get("cells"));
    m.set(*txn, "xk3", Any(99));
    m.remove(*txn, "k4");
  }
  auto m = *as_map(bulk.map("m").get("cells"));
  EXPECT_EQ(m.size(), 79u);
  EXPECT_EQ(any_of(m.get("xk3")), Any(99));
  EXPECT_EQ(any_of(as_map(m.get("k7"))->get("f")), Any("=A7"));
  EXPECT_EQ(bulk.array("list").size(), 16u);
  Doc replica(4);
  sync(bulk, replica);
  EXPECT_EQ(replica.to_canonical_json({"m", "list"}), bulk.to_canonical_json({"m", "list"}));
}

TEST(Arrays, EdgeCases) {
  Doc doc(1);
  auto a = doc.array("a");
  auto txn = doc.transact();
  EXPECT_EQ(a.insert(*txn, 1, {Any(1)}).error().kind, ErrorKind::IndexOutOfRange);
  EXPECT_EQ(a.remove(*txn, 0, 1).error().kind, ErrorKind::IndexOutOfRange);
  ASSERT_TRUE(a.insert(*txn, 0, {Any("r1"), Any("r3")}));
  ASSERT_TRUE(a.insert(*txn, 1, {Any("r2")}));  // splits the run
  a.push_back(*txn, {Any("r4")});
  ASSERT_TRUE(a.insert(*txn, 0, {Any("r0"), PrelimMap{{{"k", Any(1)}}}, Any("rx")}));
  EXPECT_EQ(a.size(), 7u);
  EXPECT_EQ(any_of(a.get(6)), Any("r4"));
  EXPECT_TRUE(std::holds_alternative<TypeRef>(a.get(1)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(a.get(7)));
  EXPECT_EQ(a.remove(*txn, 6, 2).error().kind, ErrorKind::IndexOutOfRange);
  ASSERT_TRUE(a.remove(*txn, 2, 3));  // across items
  ASSERT_TRUE(a.remove(*txn, 0, 0));
  txn->commit();
  EXPECT_EQ(doc.to_canonical_json({"a"}), R"({"a":{"$array":["r0",{"$map":{"k":1}},"r3","r4"]}})");
}

TEST(Text, Utf16PositionsAndTombstones) {
  struct Case {
    std::vector<std::tuple<char, std::size_t, std::string, std::size_t>> ops;  // insert/delete, index, text, count
    const char* want;
    std::size_t size;
  };
  const Case cases[] = {
      {{{'i', 0, "hé😀", 0}}, "hé😀", 4},
      {{{'i', 0, "abc", 0}, {'i', 3, "d", 0}, {'i', 0, "_", 0}}, "_abcd", 5},
      {{{'i', 0, "abc", 0}, {'d', 1, "", 1}, {'i', 1, "X", 0}}, "aXc", 3},
      {{{'i', 0, "a😀b", 0}, {'d', 1, "", 2}}, "ab", 2},
      {{{'i', 0, "abc", 0}, {'d', 0, "", 3}, {'i', 0, "z", 0}}, "z", 1},
  };
  for (const Case& c : cases) {
    Doc doc(1);
    auto t = doc.text("t");
    for (const auto& [op, index, s, count] : c.ops) {
      auto txn = doc.transact();
      if (op == 'i') {
        ASSERT_TRUE(t.insert(*txn, index, s));
      } else {
        ASSERT_TRUE(t.remove(*txn, index, count));
      }
    }
    EXPECT_EQ(t.to_string(), c.want);
    EXPECT_EQ(t.size(), c.size);
    Doc copy(2);
    ASSERT_TRUE(copy.apply_update(doc.encode_full_state()));
    EXPECT_EQ(copy.text("t").to_string(), c.want);
  }
  Doc doc(1);
  auto t = doc.text("t");
  auto txn = doc.transact();
  EXPECT_EQ(t.insert(*txn, 1, "x").error().kind, ErrorKind::IndexOutOfRange);
}

TEST(Concurrency, MapWinnerAndSetVersusDelete) {
  Doc d5(5), d7(7);
  { auto t = d5.transact(); d5.map("m").set(*t, "k", Any("from5")); }
  { auto t = d7.transact(); d7.map("m").set(*t, "k", Any("from7")); }
  sync(d5, d7);
  sync(d7, d5);
  EXPECT_EQ(any_of(d5.map("m").get("k")), Any("from7"));
  EXPECT_EQ(any_of(d7.map("m").get("k")), Any("from7"));
  { auto t = d5.transact(); d5.map("m").set(*t, "k", Any("later5")); }
  { auto t = d7.transact(); d7.map("m").remove(*t, "k"); }
  sync(d5, d7);
  sync(d7, d5);
  // The delete removed only the value it saw.
  EXPECT_EQ(any_of(d7.map("m").get("k")), Any("later5"));
  EXPECT_EQ(d5.encode_full_state(), d7.encode_full_state());
}

TEST(Concurrency, AClashingClientIdIsReplaced) {
  Doc a(5), b(5);
  {
    auto t = a.transact();
    a.map("m").set(*t, "x", Any(1));
    a.map("m").set(*t, "x2", Any(1));
  }
  { auto t = b.transact(); b.map("m").set(*t, "y", Any(2)); }
  ASSERT_TRUE(b.apply_update(a.encode_full_state()));
  EXPECT_NE(b.client_id(), 5u);
  { auto t = b.transact(); b.map("m").set(*t, "z", Any(3)); }
  Doc c(9);
  ASSERT_TRUE(c.apply_update(b.encode_full_state()));
  EXPECT_EQ(any_of(c.map("m").get("z")), Any(3));
}

TEST(Concurrency, ThreeClientsAtOneIndexInEveryOrder) {
  std::vector<std::string> updates;
  for (ClientId c : {1, 2, 3}) {
    Doc d(c);
    auto t = d.transact();
    ASSERT_TRUE(d.array("a").insert(*t, 0, {Any(std::string(1, static_cast<char>('A' + c - 1)))}));
    t->commit();
    updates.push_back(d.encode_full_state());
  }
  std::vector<int> order{0, 1, 2};
  do {
    Doc d(9);
    for (int i : order) ASSERT_TRUE(d.apply_update(updates[static_cast<std::size_t>(i)]));
    EXPECT_EQ(d.to_canonical_json({"a"}), R"({"a":{"$array":["A","B","C"]}})");
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Concurrency, OutOfOrderUpdatesWaitAndRetry) {
  Doc src(1);
  std::vector<std::string> updates;
  auto sub = src.on_update([&](const std::string& u, const Origin&) { updates.push_back(u); });
  auto a = src.array("a");
  for (int v : {1, 2, 3}) {
    auto t = src.transact();
    a.push_back(*t, {Any(v)});
  }
  { auto t = src.transact(); ASSERT_TRUE(a.remove(*t, 0)); }
  Doc dst(2);
  for (int i : {2, 3, 1}) {
    ASSERT_TRUE(dst.apply_update(updates[static_cast<std::size_t>(i)]));
    EXPECT_TRUE(dst.has_pending());
    EXPECT_EQ(dst.encode_state_vector(), std::string(1, '\0'));
  }
  ASSERT_TRUE(dst.apply_update(updates[0]));
  EXPECT_FALSE(dst.has_pending());
  EXPECT_EQ(dst.to_canonical_json({"a"}), R"({"a":{"$array":[2,3]}})");
  ASSERT_TRUE(dst.apply_update(updates[1]));  // a duplicate changes nothing
  EXPECT_EQ(dst.encode_full_state(), src.encode_full_state());
}

// Replicas edit at random and exchange either diffs or their per-transaction
// updates in shuffled order; all converge to the same contents and bytes.
TEST(Convergence, RandomReplicas) {
  const std::uint64_t seed = test_seed();
  std::printf("crdt convergence seed %llu (replay with ZUV_SEED)\n", static_cast<unsigned long long>(seed));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(fmt::format("seed {} round {}", seed, round));
    ActionGen gen(seed * 1000 + static_cast<std::uint64_t>(round));
    std::vector<std::unique_ptr<Doc>> docs;
    std::vector<std::vector<std::string>> inbox(3);
    std::vector<Subscription> subs;
    for (ClientId c : {10, 20, 30}) docs.push_back(std::make_unique<Doc>(c + static_cast<ClientId>(round)));
    for (std::size_t i = 0; i < 3; ++i)
      subs.push_back(docs[i]->on_update([&, i](const std::string& u, const Origin& o) {
        if (o.present()) return;  // only local edits travel
        for (std::size_t j = 0; j < 3; ++j)
          if (j != i) inbox[j].push_back(u);
      }));
    for (int step = 0; step < 40; ++step) {
      const std::size_t who = gen.pick(3);
      run_script(*docs[who], gen.script(*docs[who], 1 + gen.pick(3)));
      if (gen.pick(4) == 0) {
        // Deliver some queued updates to a replica in a shuffled order.
        const std::size_t to = gen.pick(3);
        auto& box = inbox[to];
        std::shuffle(box.begin(), box.end(), std::mt19937_64(gen.pick(1000000)));
        const std::size_t n = gen.pick(box.size() + 1);
        for (std::size_t k = 0; k < n; ++k) ASSERT_TRUE(docs[to]->apply_update(box[k], Origin("remote")));
        box.erase(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(n));
      }
    }
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
          if (i != j) ASSERT_TRUE(docs[j]->apply_update(docs[i]->encode_diff(docs[j]->state_vector()), Origin("sync")));
    // Typed access first: a root only an update named has no kind yet.
    for (auto& d : docs) {
      d->map("m");
      d->array("a");
      d->text("t");
    }
    const std::string want = docs[0]->to_canonical_json(kRootNames);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(docs[i]->to_canonical_json(kRootNames), want) << i;
      EXPECT_EQ(docs[i]->state_vector(), docs[0]->state_vector());
      EXPECT_TRUE(docs[i]->consistent());
      EXPECT_FALSE(docs[i]->has_pending());
    }
    // A fresh replica loaded from one full state reads the same.
    Doc fresh(99);
    ASSERT_TRUE(fresh.apply_update(docs[1]->encode_full_state()));
    fresh.map("m");
    fresh.array("a");
    fresh.text("t");
    EXPECT_EQ(fresh.to_canonical_json(kRootNames), want);
  }
}

// Positions in long lists against a plain vector, with remote edits mixed in
// (lookups start from a remembered position that every kind of edit must keep right).
TEST(Arrays, PositionsAgainstAModel) {
  const std::uint64_t seed = test_seed();
  std::printf("crdt list model seed %llu (replay with ZUV_SEED)\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  Doc doc(1), other(2);
  auto a = doc.array("a");
  std::vector<double> model;
  double next = 0;
  for (int step = 0; step < 3000; ++step) {
    const std::size_t n = model.size();
    const auto op = rng() % 10;
    auto txn = doc.transact();
    if (op < 5 || n == 0) {
      const std::size_t at = rng() % (n + 1);
      std::vector<Input> vals;
      for (std::size_t k = 1 + rng() % 3; k > 0; --k) {
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at + vals.size()), next);
        vals.emplace_back(Any(next++));
      }
      ASSERT_TRUE(a.insert(*txn, at, std::move(vals)));
    } else if (op < 8) {
      const std::size_t at = rng() % n;
      const std::size_t cnt = 1 + rng() % std::min<std::size_t>(3, n - at);
      ASSERT_TRUE(a.remove(*txn, at, cnt));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at), model.begin() + static_cast<std::ptrdiff_t>(at + cnt));
    } else {
      const std::size_t at = rng() % n;
      ASSERT_EQ(std::get<Any>(a.get(at)), Any(model[at])) << "seed " << seed << " step " << step;
    }
    txn->commit();
    if (step % 200 == 199) {
      // A remote replica appends and deletes; both sides converge.
      ASSERT_TRUE(other.apply_update(doc.encode_diff(other.state_vector())));
      {
        auto t = other.transact();
        other.array("a").push_back(*t, {Any(-1.0)});
        if (other.array("a").size() > 2) ASSERT_TRUE(other.array("a").remove(*t, 1));
      }
      ASSERT_TRUE(doc.apply_update(other.encode_diff(doc.state_vector())));
      model.clear();
      for (const Out& o : a.to_vector()) model.push_back(std::get<Any>(o).as<double>());
    }
    ASSERT_EQ(a.size(), model.size());
  }
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(std::get<Any>(a.get(i)), Any(model[i])) << i;
  EXPECT_TRUE(doc.consistent());
}

// A list of identity texts counting up is kept as a run; every edit, merge,
// update and undo reads and writes the same texts as a list of plain texts.
TEST(Arrays, IdentityTextRunsReadAndTravelAsTexts) {
  auto ids = [](std::uint64_t first, std::size_t n) {
    std::vector<Input> v;
    for (std::size_t k = 0; k < n; ++k) v.emplace_back(Any(base::id_hex(base::Id128{0, first + k})));
    return v;
  };
  auto texts = [](const ArrayRef& a) {
    std::vector<Any> out;
    for (const Out& o : a.to_vector()) out.push_back(std::get<Any>(o));
    return out;
  };
  Doc doc(1);
  auto a = doc.array("rowOrder");
  UndoManager undo(doc, {a});
  {
    auto txn = doc.transact();
    a.insert(*txn, 0, ids(1, 100));
  }
  std::vector<Any> want;
  for (auto& in : ids(1, 100)) want.push_back(std::get<Any>(in.value));
  EXPECT_EQ(texts(a), want);
  {
    auto txn = doc.transact();
    ASSERT_TRUE(a.insert(*txn, 40, {Input(Any("x")), Input(Any(7))}).has_value());
    ASSERT_TRUE(a.remove(*txn, 10, 5).has_value());
    a.push_back(*txn, ids(101, 20));  // a second run right after the first
  }
  want.insert(want.begin() + 40, {Any("x"), Any(7)});
  want.erase(want.begin() + 10, want.begin() + 15);
  for (auto& in : ids(101, 20)) want.push_back(std::get<Any>(in.value));
  EXPECT_EQ(texts(a), want);

  // Replicas built from updates read the same and encode the same bytes.
  Doc other(2), third(3);
  ASSERT_TRUE(other.apply_update(doc.encode_diff(StateVector{})).has_value());
  ASSERT_TRUE(third.apply_update(other.encode_diff(StateVector{})).has_value());
  EXPECT_EQ(texts(other.array("rowOrder")), want);
  EXPECT_EQ(std::get<Any>(other.array("rowOrder").get(47)), want[47]);
  EXPECT_EQ(third.encode_diff(StateVector{}), other.encode_diff(StateVector{}));

  // Undo and redo (one step here: both edits fall in one capture window).
  undo.undo();
  EXPECT_TRUE(texts(a).empty());
  undo.redo();
  EXPECT_EQ(texts(a), want);
  ASSERT_TRUE(other.apply_update(doc.encode_diff(other.state_vector())).has_value());
  EXPECT_EQ(texts(other.array("rowOrder")), want);

  // A run written as a run reads, travels and encodes as its texts; its
  // pieces come back whole, cut where edits cut it.
  Doc as_run(9), as_texts(9);
  auto c = as_run.array("colOrder");
  {
    auto t1 = as_run.transact();
    c.insert(*t1, 0, {Input(IdTextRun{base::Id128{0, 1}, 100})});
    auto t2 = as_texts.transact();
    as_texts.array("colOrder").insert(*t2, 0, ids(1, 100));
  }
  EXPECT_EQ(texts(c), texts(as_texts.array("colOrder")));
  EXPECT_EQ(as_run.encode_diff(StateVector{}), as_texts.encode_diff(StateVector{}));
  {
    auto txn = as_run.transact();
    ASSERT_TRUE(c.insert(*txn, 30, {Input(Any(true))}).has_value());
  }
  const auto pieces = c.to_runs();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(std::get<IdTextRun>(pieces[0]).count, 30u);
  EXPECT_EQ(std::get<Any>(std::get<Out>(pieces[1])), Any(true));
  EXPECT_EQ(std::get<IdTextRun>(pieces[2]).first, (base::Id128{0, 31}));
  EXPECT_EQ(std::get<IdTextRun>(pieces[2]).count, 70u);

  // Texts that only look like a run (upper case, a gap) stay texts.
  auto b = doc.array("other");
  std::vector<Input> odd = ids(1, 20);
  odd[3] = Input(Any(std::string(32, 'F')));
  {
    auto txn = doc.transact();
    b.insert(*txn, 0, std::move(odd));
  }
  EXPECT_EQ(std::get<Any>(b.get(3)), Any(std::string(32, 'F')));
  EXPECT_EQ(std::get<Any>(b.get(4)), Any(base::id_hex(base::Id128{0, 5})));
  // A run broken inside one decoded block, and a short one, decode as texts.
  {
    auto txn = doc.transact();
    b.push_back(*txn, ids(50, 3));
    std::vector<Input> tail = ids(100, 30);
    tail[20] = Input(Any(1.5));
    b.push_back(*txn, std::move(tail));
  }
  Doc copy(4);
  ASSERT_TRUE(copy.apply_update(doc.encode_diff(StateVector{})).has_value());
  EXPECT_EQ(texts(copy.array("other")), texts(b));
  Doc again(5);
  ASSERT_TRUE(again.apply_update(copy.encode_diff(StateVector{})).has_value());
  EXPECT_EQ(again.encode_diff(StateVector{}), copy.encode_diff(StateVector{}));
}
