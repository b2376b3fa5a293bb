// Transposition table (buckets of four 16-byte entries, two bounds each) and
// the small PV table of exact results.
#pragma once

#include <cstdint>

struct TransEntry {
    uint32_t key_high;
    uint8_t flags;
    uint8_t age;
    uint8_t upper_depth;
    uint8_t lower_depth;
    uint16_t move;
    int16_t lower_score;
    int16_t upper_score;
    uint16_t unused;
};
static_assert(sizeof(TransEntry) == 16);

struct PvEntry {
    uint64_t key;
    int32_t score;
    uint16_t move;
    uint8_t depth;
    uint8_t age;
};
static_assert(sizeof(PvEntry) == 16);

constexpr uint8_t TT_LOWER = 1;
constexpr uint8_t TT_UPPER = 2;
constexpr uint8_t TT_UPPER_CUT = 4;
constexpr uint8_t TT_LOWER_ALL = 8;
constexpr uint8_t TT_EXACT = 16;

constexpr int BUCKET_SIZE = 4;
constexpr uint64_t ENTRIES_PER_MB = 65536;
constexpr uint32_t PV_TABLE_ENTRIES = 65536;

extern TransEntry* trans_table;
extern uint64_t tt_entries;
extern uint64_t tt_mask;
extern uint8_t tt_age;
extern PvEntry pv_table[PV_TABLE_ENTRIES];

inline TransEntry* tt_bucket(uint64_t key) { return trans_table + (uint32_t(key) & tt_mask); }
inline PvEntry* pv_bucket(uint64_t key) { return pv_table + (uint32_t(key) & 0xfffc); }

// Entries of a table of mb megabytes: the largest power of two not above
// mb, times ENTRIES_PER_MB; 64 bits wide, as 16384 MB is 2^30 entries.
uint64_t tt_entries_for(uint64_t mb);
// What a resize got, in megabytes: the size that fits in the memory the
// machine can give (the size asked for, rounded down to a power of two,
// unless that is too large), and the size of the table now in use (less
// than the fitting one when that could not be allocated).
struct HashSize {
    uint64_t fitting_mb;
    uint64_t used_mb;
};
// Allocates a zeroed table of the fitting size (a smaller one, or keeps the
// old table cleared, if that cannot be had), and clears the PV table and
// the age. Its pages are not touched yet: see tt_fault_in.
HashSize set_hash_size(uint64_t mb);
// Every entry zero; pages already faulted in stay so.
void tt_clear();
// Touches every page of the table not yet faulted in, entries unchanged, so
// that no search pays for the first touches (with a large table and huge
// pages those cost a search hundreds of milliseconds, worse when the system
// has to compact memory for them).
void tt_fault_in();
// The same for the next 2 MB only; false when the whole table is faulted in.
bool tt_fault_in_part();
// A search has started (or an entry was stored) since the table was
// installed or cleared.
bool tt_in_use();
void tt_age_advance();
void tt_store_lower(uint64_t key, int move, int depth, int score);
void tt_store_upper(uint64_t key, int depth, int score);
void tt_store_cut_upper(int depth, int score);
void tt_store_all_lower(int move, int depth, int score);
void tt_store_exact(int move, int depth, int score);

// Permille of the table holding bounds of the current search, from the
// first HASHFULL_SAMPLE entries (the low key bits spread positions evenly).
constexpr int HASHFULL_SAMPLE = 1000;
int tt_hashfull();
