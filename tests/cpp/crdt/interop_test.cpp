// Interop with npm yjs: the same scripts give the same bytes, and updates
// travel both ways. Skips only when node is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "peer.h"
#include "random_actions.h"

using namespace crdt;
using namespace crdt_test;

namespace {

class Interop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = YjsPeer::unavailable_reason();
    if (!skip_.empty()) return;
    peer_ = std::make_unique<YjsPeer>();
  }
  static void TearDownTestSuite() { peer_.reset(); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(peer_->error().empty()) << peer_->error();
  }
  static std::string actions_json(const std::vector<Action>& script) {
    std::string out = "[";
    for (std::size_t i = 0; i < script.size(); ++i) out += (i ? "," : "") + action_json(script[i]);
    return out + "]";
  }
  static std::string dump(Doc& d) {
    d.map("m");
    d.array("a");
    d.text("t");
    return d.to_canonical_json(kRootNames);
  }
  static std::string peer_dump(const std::string& name) { return peer_->json(name, kRoots); }
  static int next_name_;
  static std::string fresh() { return "d" + std::to_string(next_name_++); }

  static std::unique_ptr<YjsPeer> peer_;
  static std::string skip_;
};
std::unique_ptr<YjsPeer> Interop::peer_;
std::string Interop::skip_;
int Interop::next_name_ = 0;

Action set(std::string key, Input v, std::vector<std::variant<std::string, std::size_t>> path = {}) {
  Action a{.op = "map.set", .root_kind = "map", .root = "m", .path = std::move(path), .key = std::move(key)};
  a.values.push_back(std::move(v));
  return a;
}
Action del(std::string key, std::vector<std::variant<std::string, std::size_t>> path = {}) {
  return Action{.op = "map.delete", .root_kind = "map", .root = "m", .path = std::move(path), .key = std::move(key)};
}
Action ains(std::size_t index, std::vector<Input> values) {
  return Action{.op = "array.insert", .root_kind = "array", .root = "a", .index = index, .values = std::move(values)};
}
Action apush(std::vector<Input> values) {
  return Action{.op = "array.push", .root_kind = "array", .root = "a", .values = std::move(values)};
}
Action adel(std::size_t index, std::size_t count) {
  return Action{.op = "array.delete", .root_kind = "array", .root = "a", .index = index, .count = count};
}
Action tins(std::size_t index, std::string s) {
  return Action{.op = "text.insert", .root_kind = "text", .root = "t", .index = index, .text = std::move(s)};
}
Action tdel(std::size_t index, std::size_t count) {
  return Action{.op = "text.delete", .root_kind = "text", .root = "t", .index = index, .count = count};
}

}  // namespace

// Each case is a list of transactions run by client 7 on both sides.
TEST_F(Interop, ScriptsGiveTheSameBytesBothWays) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<std::vector<Action>> txns;
  };
  const std::vector<Case> cases = {
      {"map sets and deletes",
       {{set("a", Any(1))}, {set("a", Any("xy"))}, {del("a")}, {set("b", Any(true)), set("c", Any(nullptr))},
        {del("b"), set("b", Any(2))}}},
      {"nested maps",
       {{set("s1", PrelimMap{{{"v", Any(5)}, {"f", Any("=1")}}})},
        {set("v", Any(7), {"s1"}), set("inner", PrelimMap{{{"deep", PrelimMap{{{"x", Any(1)}}}}}}, {"s1"})},
        {set("y", Any(2), {"s1", "inner", "deep"})},
        {set("s1", Any("x"))},
        {set("s2", PrelimMap{}), set("k", PrelimArray{{Any(1), PrelimMap{{{"z", Any(0)}}}}}, {"s2"})},
        {del("s2")}}},
      {"every Any kind",
       {{set("n", AnyList{Any(63), Any(64), Any(-63), Any(-64), Any(2147483647.0), Any(-2147483647.0),
                          Any(2147483648.0), Any(9007199254740992.0), Any(-0.0), Any(0.5), Any(0.1), Any(std::nan("")),
                          Any(inf), Any(-inf), Any(1e300)}),
         set("o", AnyObject{{"b", Any(1)}, {"a", Any(AnyObject{{"x", Any(Undefined{})}})}}),
         set("big", Any(BigInt{-5})), set("bytes", Any(Bytes{0, 255})), set("s", Any("é😀\n\"")),
         set("u", Any(Undefined{})), set("l", Any(AnyList{Any(Bytes{1}), Any(BigInt{1LL << 62}), Any(nullptr)}))}}},
      {"arrays",
       {{ains(0, {Any(1), Any("x"), Any(true)})}, {adel(1, 1)}, {apush({Any("p")})}, {ains(1, {Any("i")})},
        {ains(0, {PrelimMap{{{"k", Any(1)}}}, Any(Bytes{9}), Any(2), Any(3)})},
        {adel(0, 3)}, {ains(2, {Any("mid")}), adel(0, 1)}}},
      {"text",
       {{tins(0, "hello")}, {tins(5, " world")}, {tdel(2, 3)}, {tins(0, "😀é")}, {tins(1, "x")}, {tdel(0, 4)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc ours(7);
    const std::string name = fresh();
    peer_->new_doc(name, 7);
    for (const auto& txn : c.txns) {
      const std::string mine = run_script(ours, txn);
      const std::string theirs = peer_->edit(name, actions_json(txn));
      EXPECT_EQ(hex(mine), hex(theirs));
    }
    EXPECT_EQ(hex(ours.encode_full_state()), hex(peer_->state(name)));
    EXPECT_EQ(dump(ours), peer_dump(name));
    // Each side loads the other's full state.
    Doc loaded(1);
    ASSERT_TRUE(loaded.apply_update(peer_->state(name)));
    EXPECT_EQ(dump(loaded), peer_dump(name));
    const std::string other = fresh();
    peer_->new_doc(other, 2);
    peer_->apply(other, ours.encode_full_state());
    EXPECT_EQ(peer_dump(other), dump(ours));
  }
}

// Integer-like keys come first in a JS object; the decoded order is kept.
TEST_F(Interop, ObjectKeyOrderFromThePeer) {
  const std::string name = fresh();
  peer_->new_doc(name, 3);
  const std::string u =
      peer_->edit(name, R"([{"op":"map.set","path":["map","m"],"key":"o","value":{"$obj":[["b",1],["2",2],["a",3]]}}])");
  Doc ours(1);
  ASSERT_TRUE(ours.apply_update(u));
  EXPECT_EQ(hex(ours.encode_full_state()), hex(peer_->state(name)));
  const Any o = std::get<Any>(ours.map("m").get("o"));
  EXPECT_EQ(o.as<AnyObject>().front().first, "2");
}

TEST_F(Interop, ConcurrentInsertsInEveryOrder) {
  // Three clients insert at index 0 of an empty array; the peer's updates in
  // every order, and ours into the peer.
  std::vector<std::string> theirs, mine;
  for (ClientId c : {1, 2, 3}) {
    const std::string name = fresh();
    peer_->new_doc(name, c);
    const std::vector<Action> s{ains(0, {Any(std::string(1, static_cast<char>('A' + c - 1)))}),
                                tins(0, c == 1 ? "abc" : c == 2 ? "xyz" : "")};
    theirs.push_back(peer_->edit(name, actions_json(s)));
    Doc d(c);
    mine.push_back(run_script(d, s));
    EXPECT_EQ(hex(mine.back()), hex(theirs.back()));
  }
  std::vector<std::size_t> order{0, 1, 2};
  do {
    Doc d(9);
    const std::string name = fresh();
    peer_->new_doc(name, 9);
    for (std::size_t i : order) {
      ASSERT_TRUE(d.apply_update(theirs[i]));
      peer_->apply(name, mine[i]);
    }
    EXPECT_EQ(dump(d), R"({"a":{"$array":["A","B","C"]},"m":{"$map":{}},"t":{"$text":"abcxyz"}})");
    EXPECT_EQ(peer_dump(name), dump(d));
    EXPECT_EQ(hex(d.encode_full_state()), hex(peer_->state(name)));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Interop, OutOfOrderAndDuplicateUpdates) {
  const std::string src = fresh();
  peer_->new_doc(src, 4);
  Doc mine(4);
  std::vector<std::vector<Action>> txns{{apush({Any(1)})}, {apush({Any(2)})}, {apush({Any(3)})}, {adel(0, 1)},
                                        {set("k", Any("v"))}, {set("k", Any("w"))}, {tins(0, "ab")}, {tdel(0, 1)}};
  std::vector<std::string> theirs, ours;
  for (const auto& t : txns) {
    theirs.push_back(peer_->edit(src, actions_json(t)));
    ours.push_back(run_script(mine, t));
  }
  std::mt19937 rng(42);
  for (int round = 0; round < 5; ++round) {
    std::vector<std::size_t> order(theirs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    if (round == 0) std::reverse(order.begin(), order.end());
    order.push_back(order.front());  // a duplicate
    Doc d(9);
    const std::string name = fresh();
    peer_->new_doc(name, 9);
    for (std::size_t i : order) {
      ASSERT_TRUE(d.apply_update(theirs[i]));
      peer_->apply(name, ours[i]);
    }
    EXPECT_FALSE(d.has_pending());
    EXPECT_FALSE(peer_->pending(name));
    EXPECT_EQ(dump(d), peer_dump(src));
    EXPECT_EQ(peer_dump(name), peer_dump(src));
    EXPECT_EQ(hex(d.encode_full_state()), hex(peer_->state(src)));
  }
}

TEST_F(Interop, DiffsAgainstStateVectors) {
  const std::string name = fresh();
  peer_->new_doc(name, 5);
  Doc mine(5);
  const std::vector<std::vector<Action>> txns{{ains(0, {Any(1), Any(2), Any(3), Any(4)})}, {tins(0, "a😀b")},
                                              {adel(1, 2)}, {set("x", Any(1))}, {set("x", Any(2))}};
  for (const auto& t : txns) {
    peer_->edit(name, actions_json(t));
    run_script(mine, t);
  }
  for (const StateVector& sv : std::vector<StateVector>{{}, {{5, 1}}, {{5, 2}}, {{5, 5}}, {{5, 6}}, {{5, 7}},
                                                        {{5, 9}}, {{5, 100}}, {{5, 2}, {6, 3}}}) {
    const std::string svb = encode_state_vector(sv);
    EXPECT_EQ(hex(mine.encode_diff(sv)), hex(peer_->diff(name, svb))) << hex(svb);
    EXPECT_EQ(hex(*mine.encode_diff(svb)), hex(peer_->diff(name, svb)));
  }
  EXPECT_EQ(hex(mine.encode_state_vector()), hex(peer_->sv(name)));
}

// Replicas on both sides run the same random scripts; syncs cross over (our
// replica applies the peer's diff and the other way round).
TEST_F(Interop, DifferentialRandom) {
  const std::uint64_t seed = test_seed();
  std::printf("crdt interop seed %llu (replay with ZUV_SEED)\n", static_cast<unsigned long long>(seed));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(fmt::format("seed {} round {}", seed, round));
    ActionGen gen(seed + static_cast<std::uint64_t>(round) * 7919);
    std::vector<std::unique_ptr<Doc>> docs;
    std::vector<std::string> names;
    for (ClientId c : {101, 202, 303}) {
      docs.push_back(std::make_unique<Doc>(c));
      names.push_back(fresh());
      peer_->new_doc(names.back(), c);
    }
    for (int step = 0; step < 30; ++step) {
      const std::size_t who = gen.pick(3);
      const auto script = gen.script(*docs[who], 1 + gen.pick(3));
      const std::string mine = run_script(*docs[who], script);
      const std::string theirs = peer_->edit(names[who], actions_json(script));
      ASSERT_EQ(hex(mine), hex(theirs)) << actions_json(script);
      if (gen.pick(3) == 0) {
        const std::size_t from = gen.pick(3), to = gen.pick(3);
        const std::string sv = docs[to]->encode_state_vector();
        ASSERT_TRUE(docs[to]->apply_update(peer_->diff(names[from], sv)));
        peer_->apply(names[to], *docs[from]->encode_diff(sv));
      }
    }
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string state = peer_->state(names[i]);
      EXPECT_EQ(hex(docs[i]->encode_full_state()), hex(state));
      EXPECT_TRUE(docs[i]->consistent());
      EXPECT_EQ(dump(*docs[i]), peer_dump(names[i]));
      // The peer's full state loaded into an empty document reads as the
      // replica built update by update, and encodes as the peer's own
      // empty document loaded with it.
      Doc loaded(909);
      ASSERT_TRUE(loaded.apply_update(state));
      const std::string reloaded = fresh();
      peer_->new_doc(reloaded, 909);
      peer_->apply(reloaded, state);
      EXPECT_EQ(hex(loaded.encode_full_state()), hex(peer_->state(reloaded)));
      EXPECT_TRUE(loaded.consistent());
      EXPECT_EQ(dump(loaded), dump(*docs[i]));
    }
  }
}

TEST_F(Interop, HundredThousandEntries) {
  std::vector<Action> script;
  for (int i = 0; i < 100000; ++i) script.push_back(set("k" + std::to_string(i), Any(i % 3 == 0 ? Any(i) : Any("v"))));
  script.push_back(ains(0, {Any(1), Any(2)}));
  const std::string name = fresh();
  peer_->new_doc(name, 11);
  peer_->edit(name, actions_json(script));
  Doc mine(11);
  run_script(mine, script);
  const std::string theirs = peer_->state(name);
  EXPECT_EQ(mine.encode_full_state() == theirs, true);
  Doc loaded(3);
  ASSERT_TRUE(loaded.apply_update(theirs));
  EXPECT_EQ(loaded.map("m").size(), 100000u);
  EXPECT_EQ(dump(loaded), peer_dump(name));
  const std::string other = fresh();
  peer_->new_doc(other, 4);
  peer_->apply(other, mine.encode_full_state());
  EXPECT_EQ(peer_dump(other), dump(mine));
}

// Merged updates with a gap carry a Skip struct; the part after it waits.
TEST_F(Interop, MergedUpdatesWithSkips) {
  const std::string src = fresh();
  peer_->new_doc(src, 8);
  std::vector<std::string> u;
  for (const auto& t : std::vector<std::vector<Action>>{{apush({Any(1)})}, {set("k", Any("v"))}, {apush({Any(3)})}})
    u.push_back(peer_->edit(src, actions_json(t)));
  const std::string merged = unhex(peer_->call(
      fmt::format(R"({{"cmd":"merge","updates":["{}","{}"]}})", YjsPeer::compact_hex(u[0]), YjsPeer::compact_hex(u[2]))));
  EXPECT_NE(hex(merged).find("0a 01"), std::string::npos) << hex(merged);
  Doc d(2);
  ASSERT_TRUE(d.apply_update(merged));
  EXPECT_TRUE(d.has_pending());
  EXPECT_EQ(d.to_canonical_json({"a"}), R"({"a":{"$array":[1]}})");
  ASSERT_TRUE(d.apply_update(u[1]));
  EXPECT_FALSE(d.has_pending());
  EXPECT_EQ(dump(d), peer_dump(src));
  EXPECT_EQ(hex(d.encode_full_state()), hex(peer_->state(src)));
}

// Kinds we only keep (formats, embeds, XML, sub-documents) go back out
// byte for byte, and edits around them still agree with the peer.
TEST_F(Interop, OpaqueKindsRoundTrip) {
  const std::string name = fresh();
  peer_->new_doc(name, 12);
  peer_->call(fmt::format(R"({{"cmd":"rich","doc":"{}"}})", name));
  const std::string theirs = peer_->state(name);
  Doc d(12);
  ASSERT_TRUE(d.apply_update(theirs));
  EXPECT_NE(d.client_id(), 12u);  // the update wrote under our id
  d.set_client_id(12);            // to edit as the peer does
  EXPECT_EQ(hex(d.encode_full_state()), hex(theirs));
  EXPECT_EQ(std::get<Any>(d.map("m").get("bin")), Any(Bytes{1, 2}));
  const std::vector<Action> edit{set("k", Any(1)), del("bin")};
  EXPECT_EQ(hex(run_script(d, edit)), hex(peer_->edit(name, actions_json(edit))));
  EXPECT_EQ(hex(d.encode_full_state()), hex(peer_->state(name)));
}

// Without garbage collection deleted content stays, in the same bytes.
TEST_F(Interop, WithoutGarbageCollection) {
  const std::string name = fresh();
  peer_->new_doc(name, 21, false);
  Doc ours(21, DocOptions{.gc = false});
  const std::vector<std::vector<Action>> txns{{set("s", PrelimMap{{{"v", Any(1)}}}), ains(0, {Any(1), Any(2)})},
                                              {set("s", Any("x")), adel(0, 1)},
                                              {tins(0, "abc")},
                                              {tdel(1, 1)}};
  for (const auto& t : txns) EXPECT_EQ(hex(run_script(ours, t)), hex(peer_->edit(name, actions_json(t))));
  EXPECT_EQ(hex(ours.encode_full_state()), hex(peer_->state(name)));
  EXPECT_TRUE(ours.consistent());
}
