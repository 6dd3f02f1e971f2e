// Deep events and undo against npm yjs: the same scripts give the same
// events (observeDeep) and the same documents (UndoManager). Skips only when
// node is missing.
#include <gtest/gtest.h>

#include <memory>

#include "events.h"
#include "peer.h"

using namespace crdt;
using namespace crdt_test;

namespace {

using Path = std::vector<std::variant<std::string, std::size_t>>;
Action set(std::string key, Input v, Path path = {}) {
  Action a{.op = "map.set", .root_kind = "map", .root = "m", .path = std::move(path), .key = std::move(key)};
  a.values.push_back(std::move(v));
  return a;
}
Action del(std::string key, Path path = {}) {
  return Action{.op = "map.delete", .root_kind = "map", .root = "m", .path = std::move(path), .key = std::move(key)};
}
Action ains(std::size_t index, std::vector<Input> values, Path path = {}) {
  return Action{.op = "array.insert", .root_kind = "map", .root = "m", .path = std::move(path), .index = index,
                .values = std::move(values)};
}
Action adel(std::size_t index, std::size_t count, Path path = {}) {
  return Action{.op = "array.delete", .root_kind = "map", .root = "m", .path = std::move(path), .index = index,
                .count = count};
}
Action tins(std::size_t index, std::string s, Path path) {
  return Action{.op = "text.insert", .root_kind = "map", .root = "m", .path = std::move(path), .index = index,
                .text = std::move(s)};
}
Action tdel(std::size_t index, std::size_t count, Path path) {
  return Action{.op = "text.delete", .root_kind = "map", .root = "m", .path = std::move(path), .index = index,
                .count = count};
}

std::string actions_json(const std::vector<Action>& script) {
  std::string out = "[";
  for (std::size_t i = 0; i < script.size(); ++i) out += (i ? "," : "") + action_json(script[i]);
  return out + "]";
}

class ObserveUndoInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = YjsPeer::unavailable_reason();
    if (skip_.empty()) peer_ = std::make_unique<YjsPeer>();
  }
  static void TearDownTestSuite() { peer_.reset(); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_TRUE(peer_->error().empty()) << peer_->error();
  }
  static std::string fresh() { return "ou" + std::to_string(next_++); }
  static std::string peer_dump(const std::string& name) { return peer_->json(name, R"({"m":"map"})"); }
  static std::unique_ptr<YjsPeer> peer_;
  static std::string skip_;
  static int next_;
};
std::unique_ptr<YjsPeer> ObserveUndoInterop::peer_;
std::string ObserveUndoInterop::skip_;
int ObserveUndoInterop::next_ = 0;

// One step of a script: a local edit (with an origin), an edit by a remote
// peer that both sides receive as an update, an undo, a redo, or the start
// or end of an undo group.
struct UStep {
  enum Kind { Edit, Remote, Undo, Redo, Group, EndGroup } kind;
  std::vector<Action> actions = {};
  std::string origin = "user";
};

// Runs the script on our document (client 7) and on a yjs one, with a third
// yjs peer (client 9) for the remote edits, comparing events and documents
// after every step. Our clock is the engine's: +2,000,000 a reading outside a
// group, +1 inside, timeout 1,000,000; yjs gets a huge timeout and
// stopCapturing() wherever our clock opens a new step.
void run_undo_script(YjsPeer& peer, const std::function<std::string(const std::string&)>& peer_dump, const std::string& a, const std::string& r, const std::vector<UStep>& script) {
  Doc ours(7, DocOptions{.gc = true});
  peer.new_doc(a, 7);
  peer.new_doc(r, 9);
  auto root = ours.map("m");
  EventLog log;
  auto sub = ours.observe_deep(root, log.observer());
  peer.observe(a, "map", "m");
  std::uint64_t counter = 0;
  bool group = false;
  UndoManager um(ours, {root}, UndoOptions{.capture_timeout = 1000000, .now = [&] {
                                             counter += group ? 1 : 2000000;
                                             return counter;
                                           }});
  um.add_tracked_origin(Origin("user"));
  um.add_tracked_origin(Origin("structure"));
  peer.undo_new(a, R"([["map","m"]])", R"(["user","structure"])");
  int n = 0;
  for (const UStep& s : script) {
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    switch (s.kind) {
      case UStep::Edit:
        if (!group) peer.stop_capturing(a);
        run_script(ours, s.actions, Origin(s.origin));
        peer.edit_as(a, actions_json(s.actions), s.origin);
        break;
      case UStep::Remote: {
        peer.apply(r, peer.diff(a, peer.sv(r)));
        const std::string u = peer.edit(r, actions_json(s.actions));
        ASSERT_TRUE(ours.apply_update(u));
        peer.apply(a, u);
        break;
      }
      case UStep::Undo:
      case UStep::Redo: {
        auto done = s.kind == UStep::Undo ? um.undo() : um.redo();
        ASSERT_TRUE(done.has_value());
        const std::string mine = fmt::format(R"({{"changed":{},"undo":{},"redo":{}}})", *done, um.undo_depth(),
                                             um.redo_depth());
        EXPECT_EQ(mine, peer.undo(a, s.kind == UStep::Redo));
        break;
      }
      case UStep::Group:
      case UStep::EndGroup:
        group = s.kind == UStep::Group;
        um.reset();
        peer.stop_capturing(a);
        break;
    }
    EXPECT_EQ(ours.to_canonical_json({"m"}), peer_dump(a));
    EXPECT_EQ(log.take(), peer.events(a));
    EXPECT_TRUE(ours.consistent());
  }
  EXPECT_EQ(hex(ours.encode_full_state()), hex(peer.state(a)));
}

}  // namespace

TEST_F(ObserveUndoInterop, DeepEventsMatch) {
  const std::vector<std::vector<Action>> txns = {
      {set("S1", PrelimMap{{{"cells", PrelimMap{{{"C1", PrelimMap{{{"v", Any(5)}}}}}}},
                            {"rowOrder", PrelimArray{{Any("r1"), Any("r2")}}},
                            {"note", PrelimText{"hello"}}}})},
      {set("v", Any(7), {"S1", "cells", "C1"}), set("C2", PrelimMap{{{"v", Any(1)}}}, {"S1", "cells"}),
       ains(1, {Any("rX")}, {"S1", "rowOrder"}), adel(0, 1, {"S1", "rowOrder"})},
      {del("C1", {"S1", "cells"})},
      {set("k", Any(1)), set("k", Any(2)), del("k"), set("j", Any(1))},
      {set("j", Any(2)), set("j", Any(3))},
      {tins(5, " world", {"S1", "note"}), tdel(0, 1, {"S1", "note"})},
      {set("x", Any(1), {"S1"}), del("S1")},
      {set("S2", PrelimMap{}), set("y", Any(1), {"S2"}), set("arr", PrelimArray{{Any(0), Any(1)}}, {"S2"})},
      {ains(1, {PrelimMap{{{"a", Any(1)}}}, Any(2)}, {"S2", "arr"}), adel(3, 1, {"S2", "arr"})},
      {set("a", Any(2), {"S2", "arr", std::size_t{1}}), ains(0, {Any("z")}, {"S2", "arr"})},
  };
  const std::string mine_name = fresh();
  const std::string remote_name = fresh();
  Doc ours(7);
  peer_->new_doc(mine_name, 7);
  peer_->new_doc(remote_name, 9);
  EventLog log;
  auto sub = ours.observe_deep(ours.map("m"), log.observer());
  peer_->observe(mine_name, "map", "m");
  int n = 0;
  for (const auto& t : txns) {
    SCOPED_TRACE(::testing::Message() << "txn " << n++);
    if (n % 2) {
      run_script(ours, t, Origin("user"));
      peer_->edit_as(mine_name, actions_json(t), "user");
    } else {
      // Made by the remote peer and received as an update.
      peer_->apply(remote_name, peer_->diff(mine_name, peer_->sv(remote_name)));
      const std::string u = peer_->edit(remote_name, actions_json(t));
      ASSERT_TRUE(ours.apply_update(u));
      peer_->apply(mine_name, u);
    }
    EXPECT_EQ(log.take(), peer_->events(mine_name));
    EXPECT_EQ(ours.to_canonical_json({"m"}), peer_dump(mine_name));
  }
}

TEST_F(ObserveUndoInterop, UndoScriptsMatch) {
  using S = UStep;
  const Path cells{"S1", "cells"};
  const Path rows{"S1", "rowOrder"};
  const Path note{"S1", "note"};
  auto sheet = [] {
    return set("S1", PrelimMap{{{"cells", PrelimMap{{{"C1", PrelimMap{{{"v", Any(5)}, {"f", Any("=1")}}}}}}},
                                {"rowOrder", PrelimArray{{Any("r1"), Any("r2")}}},
                                {"note", PrelimText{"hello"}}}});
  };
  struct Case {
    const char* name;
    std::vector<UStep> steps;
  };
  const std::vector<Case> cases = {
      {"steps, redo, redo cleared by a tracked change",
       {{S::Edit, {set("a", Any(1))}}, {S::Edit, {set("a", Any(2)), set("b", Any(3))}}, {S::Edit, {del("a")}},
        {S::Undo}, {S::Undo}, {S::Redo}, {S::Undo}, {S::Undo}, {S::Undo}, {S::Redo}, {S::Redo},
        {S::Edit, {set("c", Any(4))}}, {S::Redo}, {S::Undo}, {S::Undo}}},
      {"nested maps come back with their children",
       {{S::Edit, {sheet()}}, {S::Edit, {set("v", Any(7), {"S1", "cells", "C1"})}},
        {S::Edit, {ains(1, {Any("rX")}, rows), tins(5, "!", note)}}, {S::Edit, {del("S1")}}, {S::Undo},
        {S::Undo}, {S::Undo}, {S::Undo}, {S::Redo}, {S::Redo}, {S::Redo}, {S::Redo}, {S::Undo}, {S::Undo}}},
      {"groups join steps; the remembered time after an undo in a group",
       {{S::Edit, {set("x", Any(0))}}, {S::Group}, {S::Edit, {set("a", Any(1))}}, {S::Edit, {set("b", Any(2))}},
        {S::Edit, {set("c", Any(3))}, "structure"}, {S::Undo}, {S::Edit, {set("d", Any(4))}},
        {S::Edit, {set("e", Any(5))}}, {S::EndGroup}, {S::Edit, {set("f", Any(6))}}, {S::Undo}, {S::Undo},
        {S::Undo}, {S::Redo}, {S::Redo}}},
      {"untracked origins and remote edits stay",
       {{S::Edit, {set("a", Any(1))}}, {S::Edit, {set("calc", Any(9))}, "formula"}, {S::Remote, {set("r", Any(1))}},
        {S::Edit, {set("a", Any(2))}}, {S::Undo}, {S::Undo}, {S::Redo}}},
      {"remote overwrites win; one undo consumes the dead steps",
       {{S::Edit, {set("a", Any(1))}}, {S::Edit, {set("b", Any(1))}}, {S::Edit, {set("c", Any(1))}},
        {S::Remote, {set("b", Any(9)), set("c", Any(9))}}, {S::Undo}, {S::Undo}, {S::Redo}}},
      {"a map created here and written remotely",
       {{S::Edit, {sheet()}}, {S::Remote, {set("C9", PrelimMap{{{"v", Any(1)}}}, cells)}}, {S::Undo}, {S::Redo},
        {S::Remote, {set("v", Any(2), {"S1", "cells", "C9"})}}, {S::Undo}, {S::Redo}}},
      {"lists and text with remote edits around",
       {{S::Edit, {sheet()}}, {S::Edit, {ains(1, {Any("a"), Any("b")}, rows), tdel(1, 3, note)}},
        {S::Remote, {ains(0, {Any("R")}, rows), tins(0, ">", note)}}, {S::Edit, {adel(2, 2, rows)}},
        {S::Remote, {ains(3, {Any("S")}, rows)}}, {S::Undo}, {S::Undo}, {S::Redo}, {S::Redo}, {S::Undo},
        {S::Undo}, {S::Undo}, {S::Redo}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_undo_script(*peer_, peer_dump, fresh(), fresh(), c.steps);
  }
}
