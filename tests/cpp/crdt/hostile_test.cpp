// Hostile updates: every failure is an error value and leaves the document
// exactly as it was; nothing crashes.
#include <gtest/gtest.h>

#include <random>

#include "crdt/internal/codec.h"
#include "random_actions.h"

using namespace crdt;
using namespace crdt_test;

namespace {

struct Snapshot {
  std::string state;
  StateVector sv;
  bool pending;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snap(const Doc& d) { return {d.encode_full_state(), d.state_vector(), d.has_pending()}; }

// A document with maps, arrays, text and deletions from two clients.
std::unique_ptr<Doc> sample(std::uint64_t seed) {
  auto doc = std::make_unique<Doc>(5);
  Doc other(6);
  ActionGen gen(seed);
  for (int i = 0; i < 12; ++i) {
    run_script(*doc, gen.script(*doc, 3));
    run_script(other, gen.script(other, 2));
  }
  EXPECT_TRUE(doc->apply_update(other.encode_full_state()));
  return doc;
}

// Applies bytes to a copy of base; on error the copy must be unchanged.
void apply_checked(const std::string& base_state, const std::string& bytes, bool expect_error) {
  Doc target(77);
  ASSERT_TRUE(target.apply_update(base_state));
  const Snapshot before = snap(target);
  auto r = target.apply_update(bytes);
  if (expect_error) {
    EXPECT_FALSE(r.has_value()) << hex(bytes);
  }
  if (!r) {
    EXPECT_TRUE(r.error().kind == ErrorKind::DecodeUpdate || r.error().kind == ErrorKind::ApplyUpdate);
    EXPECT_EQ(snap(target), before) << r.error().message;
  } else {
    EXPECT_TRUE(target.consistent());
  }
}

}  // namespace

TEST(Hostile, EveryTruncationIsAnError) {
  auto doc = sample(1);
  const std::string full = doc->encode_full_state();
  Doc half(8);
  ASSERT_TRUE(half.apply_update(doc->encode_diff(StateVector{{5, 3}})));
  const std::string base = half.encode_full_state();
  for (std::size_t n = 0; n < full.size(); ++n) apply_checked(base, full.substr(0, n), true);
}

TEST(Hostile, MalformedUpdates) {
  struct Case {
    const char* name;
    const char* bytes;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"content ref 11", "01 01 01 00 0b 01 01 6d 01 00 00", ErrorKind::DecodeUpdate},
      {"content ref 31", "01 01 01 00 3f 01 01 6d 01 00 00", ErrorKind::DecodeUpdate},
      {"bad type ref", "01 01 01 00 07 01 01 6d 08 00", ErrorKind::DecodeUpdate},
      {"invalid UTF-8 root name", "01 01 01 00 08 01 01 ff 01 7d 01 00", ErrorKind::DecodeUpdate},
      {"invalid UTF-8 string", "01 01 01 00 04 01 01 74 02 c3 28 00", ErrorKind::DecodeUpdate},
      {"struct count beyond the bytes", "01 ff ff ff 0f 01 00 00", ErrorKind::DecodeUpdate},
      {"client count beyond the bytes", "ff ff ff ff 0f 00", ErrorKind::DecodeUpdate},
      {"any count beyond the bytes", "01 01 01 00 08 01 01 6d ff ff 03 7d 01 00", ErrorKind::DecodeUpdate},
      {"delete ranges beyond the bytes", "00 01 01 ff ff ff 0f 00", ErrorKind::DecodeUpdate},
      {"varint too long", "01 01 ff ff ff ff ff ff ff ff ff ff 01 00", ErrorKind::DecodeUpdate},
      {"clock overflow", "01 01 01 ff ff ff ff 0f 01 02 00", ErrorKind::DecodeUpdate},
      {"delete range overflow", "00 01 01 01 ff ff ff ff 0f 02", ErrorKind::DecodeUpdate},
      {"empty struct", "01 01 01 00 08 01 01 6d 00 00", ErrorKind::DecodeUpdate},
      {"unknown parent kind", "01 01 01 00 08 02 01 7d 01 00", ErrorKind::DecodeUpdate},
      {"client listed twice", "02 01 01 00 01 01 01 01 00 01 01 00", ErrorKind::DecodeUpdate},
      {"bad embed JSON", "01 01 01 00 05 01 01 74 02 7b 7b 00", ErrorKind::DecodeUpdate},
      // Client 1: an Any at clock 0, then an item whose parent is that Any.
      {"parent is not a type", "01 02 01 00 08 01 01 6d 01 7d 01 08 00 01 00 01 7d 02 00", ErrorKind::ApplyUpdate},
      {"origin at its own clock", "01 01 01 00 88 01 00 01 7d 01 00", ErrorKind::ApplyUpdate},
      {"right origin ahead", "01 01 01 00 48 01 05 01 7d 01 00", ErrorKind::ApplyUpdate},
      {"one unit as both neighbours", "01 01 02 00 c8 01 00 01 00 01 7d 01 00", ErrorKind::ApplyUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d(9);
    const Snapshot before = snap(d);
    auto r = d.apply_update(unhex(c.bytes));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    EXPECT_EQ(snap(d), before);
  }
  // Deeply nested Any values are refused before the stack is at risk.
  std::string deep = unhex("01 01 01 00 08 01 01 6d 01");
  for (int i = 0; i < 100000; ++i) deep += unhex("75 01");
  deep += unhex("7e 00");
  Doc d(9);
  EXPECT_EQ(d.apply_update(deep).error().kind, ErrorKind::DecodeUpdate);
  // A parent that is a type in a pending update, and an Any in the new one.
  Doc p(9);
  ASSERT_TRUE(p.apply_update(unhex("01 01 02 00 28 00 01 00 01 76 01 7d 05 00")));  // waits for (1,0)
  EXPECT_TRUE(p.has_pending());
  const Snapshot before = snap(p);
  EXPECT_EQ(p.apply_update(unhex("01 01 01 00 08 01 01 6d 01 7d 01 00")).error().kind, ErrorKind::ApplyUpdate);
  EXPECT_EQ(snap(p), before);
}

TEST(Hostile, StateVectorsAndDiffRequests) {
  for (const char* bad : {"", "05 01", "01 01 ff ff ff ff 1f", "01 ff ff ff ff ff ff ff ff ff ff 01 00"}) {
    EXPECT_EQ(decode_state_vector(unhex(bad)).error().kind, ErrorKind::DecodeStateVector) << bad;
    Doc d(1);
    EXPECT_FALSE(d.encode_diff(std::string_view(unhex(bad))).has_value());
  }
  // A repeated client: the later entry wins; trailing bytes are not read.
  EXPECT_EQ(*decode_state_vector(unhex("02 01 05 01 07 ff")), (StateVector{{1, 7}}));
}

// Random bytes and random mutations of real updates: errors or clean applies.
TEST(Hostile, Fuzz) {
  const std::uint64_t seed = test_seed();
  std::printf("crdt fuzz seed %llu (replay with ZUV_SEED)\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  auto doc = sample(seed);
  const std::string full = doc->encode_full_state();
  Doc half(8);
  ASSERT_TRUE(half.apply_update(doc->encode_diff(StateVector{{5, 10}})));
  const std::string base = half.encode_full_state();
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    if (i % 3 == 0) {
      bytes.resize(rng() % 64);
      for (char& c : bytes) c = static_cast<char>(rng());
    } else {
      bytes = full;
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
        const std::size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = static_cast<char>(rng()); break;
          case 1: bytes.erase(at, 1 + rng() % 4); break;
          default: bytes.insert(at, 1, static_cast<char>(rng())); break;
        }
        if (bytes.empty()) break;
      }
    }
    apply_checked(base, bytes, false);
  }
}

// Shapes that would cost quadratic time if handled naively: a dependency
// chain through many clients listed against the integration order, and
// many overlapping delete ranges.
TEST(Hostile, LongChainsAndRepeatedRanges) {
  constexpr std::uint64_t kClients = 20000;
  internal::Encoder e;
  e.var_uint(kClients);
  for (std::uint64_t c = 1; c <= kClients; ++c) {
    e.var_uint(1);  // one struct
    e.var_uint(c);
    e.var_uint(0);
    if (c == 1) {
      e.u8(8);  // Any under root "a"
      e.var_uint(1);
      e.var_string("a");
    } else {
      e.u8(0x88);  // Any after client c-1's unit
      e.var_uint(c - 1);
      e.var_uint(0);
    }
    e.var_uint(1);
    e.any(Any(static_cast<double>(c)));
  }
  e.var_uint(1);  // delete set: one client, many copies of one range
  e.var_uint(1);
  e.var_uint(100000);
  for (int i = 0; i < 100000; ++i) {
    e.var_uint(0);
    e.var_uint(1);
  }
  Doc d(99999);
  ASSERT_TRUE(d.apply_update(e.buf));
  EXPECT_FALSE(d.has_pending());
  EXPECT_EQ(d.array("a").size(), kClients - 1);
  EXPECT_EQ(std::get<Any>(d.array("a").get(0)), Any(2));
}

// Well-formed bytes with random references: origins and parents anywhere
// among known and unknown units, keys on list items, odd kinds. Every apply
// gives a value (no fault), and what is accepted reloads from its full state.
TEST(Hostile, RandomReferences) {
  const std::uint64_t seed = test_seed();
  std::printf("crdt reference fuzz seed %llu (replay with ZUV_SEED)\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  auto pick = [&](std::uint64_t n) { return rng() % n; };
  for (int round = 0; round < 200; ++round) {
    Doc d(50);
    for (int step = 0; step < 25; ++step) {
      internal::Encoder e;
      const std::uint64_t n_clients = 1 + pick(3);
      e.var_uint(n_clients);
      for (std::uint64_t ci = 0; ci < n_clients; ++ci) {
        const ClientId c = 1 + ci;
        const std::uint64_t n = 1 + pick(4);
        e.var_uint(n);
        e.var_uint(c);
        const auto sv = d.state_vector();
        const Clock have = sv.contains(c) ? sv.at(c) : 0;
        e.var_uint(pick(4) == 0 ? have + pick(3) : have);
        auto rand_id = [&] {
          e.var_uint(1 + pick(3));
          e.var_uint(pick(12));
        };
        for (std::uint64_t k = 0; k < n; ++k) {
          const std::uint64_t kind = pick(8);
          if (kind == 0) {
            e.u8(pick(2) ? 0 : 10);  // GC or skip
            e.var_uint(1 + pick(3));
            continue;
          }
          const std::uint8_t ref = kind == 1 ? 1 : kind == 2 ? 4 : kind == 3 ? 7 : 8;
          const bool o = pick(2), ro = pick(3) == 0, key = pick(3) == 0;
          e.u8(static_cast<std::uint8_t>(ref | (o ? 0x80 : 0) | (ro ? 0x40 : 0) | (key ? 0x20 : 0)));
          if (o) rand_id();
          if (ro) rand_id();
          if (!o && !ro) {
            if (pick(2)) {
              e.var_uint(1);
              e.var_string(pick(2) ? "a" : "m");
            } else {
              e.var_uint(0);
              rand_id();
            }
            if (key) e.var_string(pick(2) ? "k" : "j");
          }
          switch (ref) {
            case 1: e.var_uint(1 + pick(3)); break;
            case 4: e.var_string(pick(2) ? "ab" : "😀x"); break;
            case 7: e.var_uint(pick(3)); break;
            default:
              e.var_uint(1 + pick(2));
              e.any(Any(1));
              e.any(Any("x"));
          }
        }
      }
      e.var_uint(pick(2));
      if (e.buf.back() == 1) {
        e.var_uint(1 + pick(3));
        e.var_uint(1);
        e.var_uint(pick(10));
        e.var_uint(1 + pick(5));
      }
      const std::string bytes = e.buf;
      Snapshot before = snap(d);
      auto r = d.apply_update(bytes);
      if (!r) {
        ASSERT_EQ(snap(d), before) << r.error().message;
        continue;
      }
      // What was accepted reads and reloads. (Contradictory references, such
      // as a right neighbour left of the left one, may place items
      // differently once they arrive split, as they do in the peer, so the
      // reloaded contents are not compared.)
      d.map("m");
      d.array("a");
      (void)d.to_canonical_json({"a", "m"});
      ASSERT_TRUE(d.consistent()) << fmt::format("seed {} round {}", seed, round);
      Doc copy(51);
      ASSERT_TRUE(copy.apply_update(d.encode_full_state())) << hex(d.encode_full_state());
      EXPECT_EQ(copy.state_vector(), d.state_vector()) << fmt::format("seed {} round {}", seed, round);
      EXPECT_FALSE(copy.has_pending());
    }
  }
}
