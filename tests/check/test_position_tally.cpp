// The position tally: ascending order, merged counts, and the same result for every position
// number whether it lies in the flat table or beside it.

#include "check/position_tally.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

namespace rk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Checks PositionTally, which holds one entry per position number in ascending order and adds up
// the counts of equal positions. Entries go in through AddPosition and are read back through
// Entries, GetCount and ForEach, and each test builds its own tally. The cases cover emptying and
// reuse, ordering across the whole int32 range, zero counts, sums that wrap like 32-bit integers,
// and a random run checked against std::map.
TEST(PositionTally, starts_empty_and_is_emptied) {
    PositionTally t;
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(t.GetCount(), 0u);
    t.AddPosition({1234, 1});
    t.AddPosition({-1, 1});
    t.AddPosition({10000, 1});
    EXPECT_FALSE(t.IsEmpty());
    EXPECT_EQ(t.GetCount(), 3u);
    t.RemoveAll();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_THAT(t.Entries(), IsEmpty());
    // After RemoveAll the tally takes new entries as if it were freshly built.
    t.AddPosition({5, 2});
    EXPECT_THAT(t.Entries(), ElementsAre(PositionEntry(5, 2)));
}

TEST(PositionTally, orders_all_values_and_merges_equal_ones) {
    PositionTally t;
    for (std::int32_t p : {1234, 42, 500, 10000, 9999, 0, -1, INT_MAX, INT_MIN, 1001234, -42, 42, 0})
        t.AddPosition({p, 1});
    EXPECT_THAT(t.Entries(),
                ElementsAre(PositionEntry(INT_MIN, 1), PositionEntry(-42, 1), PositionEntry(-1, 1), PositionEntry(0, 2),
                            PositionEntry(42, 2), PositionEntry(500, 1), PositionEntry(1234, 1), PositionEntry(9999, 1),
                            PositionEntry(10000, 1), PositionEntry(1001234, 1), PositionEntry(INT_MAX, 1)));
    // Thirteen inputs, with 42 and 0 given twice, leave 11 entries, so GetCount counts distinct
    // positions and not the sum of the counts.
    EXPECT_EQ(t.GetCount(), 11u);
}

TEST(PositionTally, count_zero_makes_an_entry_and_changes_none) {
    PositionTally t;
    t.AddPosition({7, 0});
    t.AddPosition({70000, 0});
    EXPECT_THAT(t.Entries(), ElementsAre(PositionEntry(7, 0), PositionEntry(70000, 0)));
    t.AddPosition({7, 3});
    // Adding count 0 to a position that is already there leaves its count at 3 and adds no second
    // entry.
    t.AddPosition({7, 0});
    EXPECT_THAT(t.Entries(), ElementsAre(PositionEntry(7, 3), PositionEntry(70000, 0)));
}

TEST(PositionTally, sums_wrap_like_32_bit_integers) {
    for (std::int32_t position : {17, -17, 123456}) {
        PositionTally t;
        t.AddPosition({position, INT_MAX});
        t.AddPosition({position, 1});
        // INT_MAX plus 1 wraps to INT_MIN, and INT_MIN plus -5 then wraps to INT_MAX - 4.
        EXPECT_THAT(t.Entries(), ElementsAre(PositionEntry(position, INT_MIN))) << position;
        t.AddPosition({position, -5});
        EXPECT_THAT(t.Entries(), ElementsAre(PositionEntry(position, INT_MAX - 4))) << position;
    }
    PositionEntry e(1, INT_MIN);
    e.AddCount(-1);
    // AddCount on a single entry wraps the same way: INT_MIN minus 1 gives INT_MAX.
    EXPECT_EQ(e.m_nAnzahl, INT_MAX);
}

TEST(PositionTally, walks_like_an_ordered_map) {
    // Random positions around the edges of the flat table, compared with a plain ordered map.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> near(-20, 20);
    std::uniform_int_distribution<std::int32_t> count(-3, 99);
    const std::int32_t anchors[] = {0, 9999, 10000, 5000, -100000, 2000000000};
    PositionTally t;
    std::map<std::int32_t, std::int32_t> expected;
    for (int i = 0; i < 5000; ++i) {
        // Positions fall within 20 of one of the six anchors, so many repeat; counts from -3 to 99
        // include zero and negative ones.
        const std::int32_t p = anchors[rng() % std::size(anchors)] + near(rng);
        const std::int32_t n = count(rng);
        t.AddPosition({p, n});
        // operator[] creates a key even when the sum comes to zero, which matches a tally that
        // keeps zero-count entries.
        expected[p] += n;
    }
    std::vector<PositionEntry> want;
    for (const auto& [p, n] : expected) want.emplace_back(p, n);
    EXPECT_EQ(t.Entries(), want);
    EXPECT_EQ(t.GetCount(), want.size());
    std::size_t visited = 0;
    // ForEach must visit the entries in the same ascending order as Entries returns them.
    t.ForEach([&](const PositionEntry& e) { EXPECT_EQ(e, want[visited++]); });
    EXPECT_EQ(visited, want.size());
}

}  // namespace
}  // namespace rk
