// Transposition table: sizing, the four bound stores with their in-place
// rules and markers, bucket replacement by age and depth, the exact store
// with its duplicate erasure, the PV table, and faulting the pages in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/position.h"
#include "search/tt.h"

namespace {

constexpr uint32_t LOW = 0x1234;  // one bucket for every key below

constexpr uint64_t key_of(uint32_t high) { return uint64_t(high) << 32 | LOW; }

TransEntry* bucket() { return tt_bucket(key_of(1)); }

// The entry of the bucket for a key, or null (the first one if several).
TransEntry* entry_for(uint32_t high) {
    for (int i = 0; i < BUCKET_SIZE; ++i)
        if (bucket()[i].key_high == high) return bucket() + i;
    return nullptr;
}

int entries_for(uint32_t high) {
    int n = 0;
    for (int i = 0; i < BUCKET_SIZE; ++i) n += bucket()[i].key_high == high;
    return n;
}

class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_key = pos->hash_key;
        set_hash_size(4);
        tt_age_advance();  // a search is running: age 1
    }
    void TearDown() override {
        pos->hash_key = saved_key;
        set_hash_size(128);
    }
    // The stores without a key argument use the current record's key.
    static void at(uint32_t high) { pos->hash_key = key_of(high); }

    uint64_t saved_key = 0;
};

TEST(TransTableSize, PowersOfTwoCountedIn64Bits) {
    struct Case {
        uint64_t mb;
        uint64_t entries;
    };
    const Case cases[] = {{4, 4u << 16},
                          {5, 4u << 16},
                          {100, 64u << 16},
                          {128, 128u << 16},
                          {4095, 2048u << 16},
                          {4096, uint64_t(4096) << 16},
                          {16384, uint64_t(16384) << 16}};
    for (const Case& c : cases) EXPECT_EQ(tt_entries_for(c.mb), c.entries) << c.mb << " MB";
}

TEST_F(TransTableTest, AllocatedTablesMatchTheirSize) {
    for (uint64_t mb : {4, 100, 128}) {
        set_hash_size(mb);
        EXPECT_EQ(tt_entries, tt_entries_for(mb)) << mb << " MB";
        EXPECT_EQ(tt_mask, tt_entries - 4) << mb << " MB";
        EXPECT_EQ(tt_age, 0);
        // The last bucket of the block is usable.
        const uint64_t key = ~uint64_t(0);
        tt_store_upper(key, 3, 17);
        EXPECT_EQ(tt_bucket(key), trans_table + tt_entries - 4);
        EXPECT_EQ(tt_bucket(key)->upper_score, 17);
    }
}

TEST_F(TransTableTest, ResizingAndClearingEmptyBothTables) {
    tt_store_lower(key_of(7), 0x123, 5, 40);
    at(7);
    tt_store_exact(0x123, 5, 40);
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            tt_clear();
        else
            set_hash_size(4);
        EXPECT_EQ(tt_age, 0);
        EXPECT_EQ(entry_for(7), nullptr);
        for (const PvEntry& e : pv_table) ASSERT_EQ(e.key, 0u);
        tt_store_lower(key_of(7), 0x123, 5, 40);
        at(7);
        tt_store_exact(0x123, 5, 40);
    }
}

// Faulting the pages in, in 2 MB parts, leaves every entry as it was, also
// those a search has already stored; a clear leaves nothing to fault in.
TEST_F(TransTableTest, FaultingInKeepsTheEntries) {
    set_hash_size(4);
    EXPECT_FALSE(tt_in_use());
    tt_age_advance();
    EXPECT_TRUE(tt_in_use());
    tt_store_upper(~uint64_t(0), 3, 17);
    tt_store_lower(key_of(5), 0x123, 6, -40);
    tt_store_lower(uint64_t(9) << 32 | 4096 / sizeof(TransEntry), 0x321, 4, 8);  // the first bytes of a page
    const std::vector<TransEntry> before(trans_table, trans_table + tt_entries);
    int parts = 0;
    while (tt_fault_in_part()) parts++;
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(std::memcmp(before.data(), trans_table, tt_entries * sizeof(TransEntry)), 0);
    tt_fault_in();
    EXPECT_FALSE(tt_fault_in_part());
    tt_clear();
    EXPECT_FALSE(tt_in_use());
    EXPECT_FALSE(tt_fault_in_part());
    EXPECT_EQ(entry_for(5), nullptr);
    set_hash_size(4);
    EXPECT_TRUE(tt_fault_in_part());
}

TEST_F(TransTableTest, AgeAdvancesAndWraps) {
    EXPECT_EQ(tt_age, 1);
    tt_store_lower(key_of(2), 0, 3, 0);
    EXPECT_EQ(entry_for(2)->age, 1);  // first search after a clear writes age 1
    for (int i = 0; i < 255; ++i) tt_age_advance();
    EXPECT_EQ(tt_age, 0);
}

TEST_F(TransTableTest, FreshStoresSetTheirBoundAndFlags) {
    struct Case {
        const char* name;
        void (*store)();
        uint8_t flags;
        uint8_t lower_depth, upper_depth;
        int16_t lower_score, upper_score;
        uint16_t move;
    };
    const Case cases[] = {
        {"lower", [] { tt_store_lower(key_of(9), 0x8abc, 6, -70); }, TT_LOWER, 6, 0, -70, 0, 0x0abc},
        {"upper", [] { tt_store_upper(key_of(9), 6, -70); }, TT_UPPER, 0, 6, 0, -70, 0},
        {"cut upper",
         [] {
             at(9);
             tt_store_cut_upper(6, -70);
         },
         TT_UPPER | TT_UPPER_CUT, 0, 6, 0, -70, 0},
        {"all lower",
         [] {
             at(9);
             tt_store_all_lower(0x0abc, 6, -70);
         },
         TT_LOWER | TT_LOWER_ALL, 6, 0, -70, 0, 0x0abc},
        {"exact",
         [] {
             at(9);
             tt_store_exact(0x0abc, 6, -70);
         },
         TT_EXACT, 6, 6, -70, -70, 0x0abc},
    };
    for (const Case& c : cases) {
        tt_clear();
        tt_age_advance();
        c.store();
        const TransEntry* e = entry_for(9);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->flags, c.flags) << c.name;
        EXPECT_EQ(e->lower_depth, c.lower_depth) << c.name;
        EXPECT_EQ(e->upper_depth, c.upper_depth) << c.name;
        EXPECT_EQ(e->lower_score, c.lower_score) << c.name;
        EXPECT_EQ(e->upper_score, c.upper_score) << c.name;
        EXPECT_EQ(e->move, c.move) << c.name;
        EXPECT_EQ(e->age, 1) << c.name;
        EXPECT_EQ(e->unused, 0) << c.name;
    }
}

// Both bounds of a position share one entry; a plain store takes over a
// marked bound and drops its marker, a marked store only its own kind.
TEST_F(TransTableTest, InPlaceUpdatesFollowTheMarkers) {
    tt_store_lower(key_of(3), 0x111, 8, 50);
    tt_store_upper(key_of(3), 6, 90);
    ASSERT_EQ(entries_for(3), 1);
    TransEntry* e = entry_for(3);
    EXPECT_EQ(e->flags, TT_LOWER | TT_UPPER);
    EXPECT_EQ(e->move, 0x111);  // an upper-bound store keeps the move

    // The cut node's store never overwrites the plain upper bound in place.
    at(3);
    tt_store_cut_upper(20, 10);
    EXPECT_EQ(e->upper_depth, 6);
    EXPECT_EQ(entries_for(3), 2);

    // On an entry holding only its own kind of bound it updates in place...
    tt_clear();
    tt_age_advance();
    at(3);
    tt_store_cut_upper(6, 10);
    tt_store_cut_upper(7, 12);
    ASSERT_EQ(entries_for(3), 1);
    e = entry_for(3);
    EXPECT_EQ(e->upper_depth, 7);
    EXPECT_EQ(e->flags, TT_UPPER | TT_UPPER_CUT);
    // ...and a plain upper-bound store of no lesser depth clears the marker.
    tt_store_upper(key_of(3), 7, 11);
    EXPECT_EQ(entries_for(3), 1);
    EXPECT_EQ(e->flags, TT_UPPER);
    EXPECT_EQ(e->upper_score, 11);

    // The same for the all node's lower bound; a shallower store goes elsewhere.
    at(4);
    tt_store_all_lower(0x222, 6, 5);
    tt_store_all_lower(0x333, 9, 6);
    ASSERT_EQ(entries_for(4), 1);
    TransEntry* a = entry_for(4);
    EXPECT_EQ(a->flags, TT_LOWER | TT_LOWER_ALL);
    EXPECT_EQ(a->move, 0x333);
    tt_store_lower(key_of(4), 0x444, 9, 7);
    EXPECT_EQ(a->flags, TT_LOWER);
    EXPECT_EQ(a->move, 0x444);
    tt_store_lower(key_of(4), 0x555, 8, 8);
    EXPECT_EQ(entries_for(4), 2);
    EXPECT_EQ(a->lower_score, 7);
}

TEST_F(TransTableTest, BoundStoresNeverTouchAnExactEntryInPlace) {
    at(5);
    tt_store_exact(0x777, 2, 33);
    TransEntry* exact = entry_for(5);
    const TransEntry before = *exact;
    tt_store_upper(key_of(5), 30, -5);
    tt_store_lower(key_of(5), 0x123, 30, 99);
    at(5);
    tt_store_cut_upper(30, -5);
    tt_store_all_lower(0x123, 30, 99);
    EXPECT_EQ(std::memcmp(exact, &before, sizeof before), 0);
    // The plain stores share a second entry, the marked ones a third.
    EXPECT_EQ(entries_for(5), 3);
}

// One entry from the previous search, three from this one: the old one goes
// first, deep as it is; then, among this search's entries, the shallowest.
TEST_F(TransTableTest, ReplacementPrefersStaleThenShallowEntries) {
    tt_store_lower(key_of(10), 0, 12, 0);
    tt_store_lower(key_of(11), 0, 5, 0);
    tt_store_lower(key_of(12), 0, 3, 0);
    tt_store_upper(key_of(13), 9, 0);
    tt_age_advance();  // the next search refreshes three of them in place
    tt_store_lower(key_of(11), 0, 5, 0);
    tt_store_lower(key_of(12), 0, 3, 0);
    tt_store_upper(key_of(13), 9, 0);
    ASSERT_EQ(bucket()[0].key_high, 10u);

    struct Step {
        uint32_t key;
        int depth;
        uint32_t replaced;
    };
    const Step steps[] = {{20, 1, 10}, {21, 4, 20}, {22, 3, 12}, {23, 8, 22}};
    for (const Step& step : steps) {
        tt_store_lower(key_of(step.key), 0, step.depth, 0);
        EXPECT_EQ(entry_for(step.replaced), nullptr) << "storing " << step.key;
        EXPECT_NE(entry_for(step.key), nullptr);
    }
    EXPECT_NE(entry_for(11), nullptr);
    EXPECT_NE(entry_for(13), nullptr);
}

// The age part counts the entry's age minus the current one: an entry of the
// previous search (255) goes before one from two searches back (254).
TEST_F(TransTableTest, ReplacementTakesThePreviousSearchBeforeOlderOnes) {
    for (uint32_t h = 10; h < 14; ++h) tt_store_lower(key_of(h), 0, 2, 0);  // age 1
    tt_age_advance();
    tt_store_lower(key_of(11), 0, 2, 0);  // refreshed: age 2
    tt_age_advance();
    tt_store_lower(key_of(12), 0, 2, 0);  // age 3, the current search
    tt_store_lower(key_of(13), 0, 2, 0);
    tt_store_lower(key_of(20), 0, 2, 0);
    EXPECT_EQ(entry_for(11), nullptr);
    EXPECT_NE(entry_for(10), nullptr);
}

TEST_F(TransTableTest, ReplacementTiesGoToTheEarliestEntry) {
    for (uint32_t h = 50; h < 54; ++h) tt_store_upper(key_of(h), 4, 0);
    tt_store_upper(key_of(60), 5, 0);  // deeper than the rest now
    EXPECT_EQ(bucket()[0].key_high, 60u);
    tt_store_upper(key_of(61), 2, 0);
    EXPECT_EQ(bucket()[1].key_high, 61u);
}

// A shallower exact result leaves a deeper bound alone and goes elsewhere.
TEST_F(TransTableTest, ExactStoreShallowerThanABoundGoesElsewhere) {
    at(6);
    tt_store_lower(key_of(6), 0x100, 12, 20);
    tt_store_exact(0x200, 10, 25);
    ASSERT_EQ(entries_for(6), 2);
    EXPECT_EQ(bucket()[0].flags, TT_LOWER);
    EXPECT_EQ(bucket()[0].lower_depth, 12);
    EXPECT_EQ(bucket()[0].move, 0x100);
    EXPECT_EQ(bucket()[1].flags, TT_EXACT);
    EXPECT_EQ(bucket()[1].lower_depth, 10);
}

// One deep enough takes the first fitting entry over and wipes the later
// duplicates that are not deeper than itself.
TEST_F(TransTableTest, ExactStoreErasesShallowerAndEqualDuplicates) {
    at(6);
    tt_store_exact(0x200, 10, 25);
    tt_store_lower(key_of(6), 0x400, 12, 1);  // an exact entry is never updated: second entry
    tt_store_all_lower(0x500, 15, 2);  // no bound of its kind: third entry
    tt_store_lower(key_of(6), 0x600, 4, 3);  // shallower than each: fourth entry
    ASSERT_EQ(entries_for(6), 4);

    tt_store_exact(0x300, 12, 26);
    const TransEntry& e = bucket()[0];
    EXPECT_EQ(e.flags, TT_EXACT);
    EXPECT_EQ(e.lower_depth, 12);
    EXPECT_EQ(e.upper_depth, 12);
    EXPECT_EQ(e.lower_score, 26);
    EXPECT_EQ(e.upper_score, 26);
    EXPECT_EQ(e.move, 0x300);
    for (int i : {1, 3}) {
        const TransEntry& x = bucket()[i];
        EXPECT_EQ(x.key_high, 0u) << i;
        EXPECT_EQ(x.flags, 0) << i;
        EXPECT_EQ(x.lower_depth | x.upper_depth | x.move, 0) << i;
        EXPECT_EQ(x.age, tt_age ^ 128) << i;
    }
    EXPECT_EQ(bucket()[2].lower_depth, 15) << "a deeper duplicate stays";
    EXPECT_EQ(bucket()[2].flags, TT_LOWER | TT_LOWER_ALL);
}

TEST_F(TransTableTest, PvTableKeepsExactResultsByFullKey) {
    const uint64_t key = 0xabcdef0000005678ULL;
    pos->hash_key = key;
    tt_store_exact(0x8155, 4, -12);
    const PvEntry* b = pv_bucket(key);
    EXPECT_EQ(b, pv_table + 0x5678);
    EXPECT_EQ(b[0].key, key);
    EXPECT_EQ(b[0].move, 0x0155);
    EXPECT_EQ(b[0].score, -12);
    EXPECT_EQ(b[0].depth, 4);
    EXPECT_EQ(b[0].age, 1);
    // The same key is updated in place, whatever the depth.
    tt_store_exact(0x0166, 2, 7);
    EXPECT_EQ(b[0].move, 0x0166);
    EXPECT_EQ(b[0].depth, 2);
    EXPECT_EQ(b[1].key, 0u);
    // A key differing only in its upper half takes another entry.
    pos->hash_key = key ^ (uint64_t(1) << 40);
    tt_store_exact(0x0177, 9, 1);
    EXPECT_EQ(b[1].key, pos->hash_key);
    EXPECT_EQ(b[0].move, 0x0166);
}

}  // namespace
