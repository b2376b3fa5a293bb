// Transposition table (buckets of four 16-byte entries, two bounds each) and
// the small PV table of exact results.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct alignas(16) TransEntry {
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

struct alignas(16) PvEntry {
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

// The search threads share both tables without locks: an entry is read and
// written as two relaxed 64-bit words (plain moves on x86-64), so a reader
// may see the halves of two different writes. Such an entry only gives a
// wrong bound now and then; its move is tested for legality before it is
// played, as every stored move is.
inline uint64_t load_word(const void* at) {
    return std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(const_cast<void*>(at))).load(std::memory_order_relaxed);
}
inline void store_word(void* at, uint64_t word) {
    std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(at)).store(word, std::memory_order_relaxed);
}
template <class Entry> inline Entry load_entry(const Entry* e) {
    static_assert(sizeof(Entry) == 16);
    const uint64_t words[2] = {load_word(e), load_word(reinterpret_cast<const uint64_t*>(e) + 1)};
    Entry copy;
    std::memcpy(&copy, words, sizeof copy);
    return copy;
}
template <class Entry> inline void store_entry(Entry* e, const Entry& value) {
    uint64_t words[2];
    std::memcpy(words, &value, sizeof words);
    store_word(e, words[0]);
    store_word(reinterpret_cast<uint64_t*>(e) + 1, words[1]);
}
// Readers take the first word alone (the key half, the flags, the age and
// the depths) and the second (the move and the scores) only for an entry
// they use. The head has the move and the scores zero.
inline TransEntry entry_head(uint64_t first) {
    TransEntry e{};
    std::memcpy(&e, &first, sizeof first);
    return e;
}
inline TransEntry whole_entry(const TransEntry* at, uint64_t first) {
    const uint64_t words[2] = {first, load_word(reinterpret_cast<const uint64_t*>(at) + 1)};
    TransEntry e;
    std::memcpy(&e, words, sizeof e);
    return e;
}

// Calls visit(e, at) for each entry of key's bucket that holds the key, in
// bucket order, with e the whole entry read from at; a visit that returns
// true ends the walk. Only a matching entry's second word is read. Always
// inlined: the probes of every node walk their bucket this way.
template <class Visit> [[gnu::always_inline]] inline void for_each_entry_of(uint64_t key, Visit&& visit) {
    TransEntry* bucket = tt_bucket(key);
    const uint32_t high = uint32_t(key >> 32);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const uint64_t first = load_word(bucket + i);
        if (entry_head(first).key_high != high) continue;
        if (visit(whole_entry(bucket + i, first), bucket + i)) return;
    }
}

// The PV table's first entry of key in its bucket, or an all-zero entry
// (no move) when it holds none.
inline PvEntry pv_entry_of(uint64_t key) {
    const PvEntry* bucket = pv_bucket(key);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const PvEntry e = load_entry(bucket + i);
        if (e.key == key) return e;
    }
    return PvEntry{};
}

// Marks an entry as used by this search: its first word with the age replaced.
inline void touch_entry(TransEntry* e) {
    uint64_t first = load_word(e);
    std::memcpy(reinterpret_cast<unsigned char*>(&first) + offsetof(TransEntry, age), &tt_age, 1);
    store_word(e, first);
}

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
// has to compact memory for them). A large table is shared out among
// threads of its own, which have ended when it returns.
void tt_fault_in();
// The same for the next 2 MB only; false when the whole table is faulted in.
bool tt_fault_in_part();
// Every page of the table is faulted in.
bool tt_faulted_in();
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
