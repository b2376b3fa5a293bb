#include "search/tt.h"

#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "board/position.h"

TransEntry* trans_table;
uint64_t tt_entries;
uint64_t tt_mask;
uint8_t tt_age;
PvEntry pv_table[PV_TABLE_ENTRIES];

namespace {

#ifdef __linux__
// An anonymous mapping: zero pages, none touched before use, so start-up
// and a new size do not have to clear 128 MB or more. Huge pages are asked
// for because every probe lands on a random page: with small pages nearly
// each one would also miss the address translation cache.
void* zeroed_block(uint64_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}
void release_block(void* block, uint64_t bytes) {
    if (block) munmap(block, bytes);
}
#else
// Large blocks come from the allocator as fresh zero pages.
void* zeroed_block(uint64_t bytes) { return std::calloc(bytes, 1); }
void release_block(void* block, uint64_t) { std::free(block); }
#endif

// No entry written since the block was installed: it is still all zero.
// Tested before it is cleared, so that the stores of many threads do not
// keep writing one shared line.
std::atomic<bool> table_untouched{false};

bool install_table(uint64_t entries) {
    void* block = zeroed_block(entries * sizeof(TransEntry));
    if (!block) return false;
    release_block(trans_table, tt_entries * sizeof(TransEntry));
    trans_table = static_cast<TransEntry*>(block);
    tt_entries = entries;
    tt_mask = entries - BUCKET_SIZE;
    table_untouched.store(true, std::memory_order_relaxed);
    return true;
}

// The entry of a bucket to overwrite: the most stale one, and among entries
// of equal age the shallowest (the earliest on ties). The age difference is
// taken modulo 256, so an entry of the previous search counts 255.
inline int replacement_value(int age, int depth) { return ((age - tt_age) & 255) * 256 + 256 - depth; }

inline int deeper_bound(const TransEntry& e) { return e.upper_depth > e.lower_depth ? e.upper_depth : e.lower_depth; }

inline uint32_t key_high_of(uint64_t key) { return uint32_t(key >> 32); }

// The bucket as this thread sees it; stores work on the copy and write back
// the entries they change.
struct BucketCopy {
    TransEntry* at;
    TransEntry entry[BUCKET_SIZE];
};

inline BucketCopy read_bucket(uint64_t key) {
    BucketCopy b;
    b.at = tt_bucket(key);
    for (int i = 0; i < BUCKET_SIZE; ++i) b.entry[i] = load_entry(b.at + i);
    return b;
}

int victim(const BucketCopy& b) {
    int chosen = 0, best = -1;
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const int value = replacement_value(b.entry[i].age, deeper_bound(b.entry[i]));
        if (value > best) {
            best = value;
            chosen = i;
        }
    }
    return chosen;
}

inline void note_new_entry() {
    if (table_untouched.load(std::memory_order_relaxed)) table_untouched.store(false, std::memory_order_relaxed);
}

inline TransEntry fresh_entry(uint64_t key) {
    note_new_entry();
    TransEntry e{};
    e.key_high = key_high_of(key);
    e.age = tt_age;
    return e;
}

// Lower-bound stores; AllNode marks the bound as an all node's and only
// updates bounds of its own kind in place.
template <bool AllNode>
void store_lower(uint64_t key, int move, int depth, int score) {
    const BucketCopy b = read_bucket(key);
    const uint32_t high = key_high_of(key);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        TransEntry e = b.entry[i];
        if (e.key_high != high || depth < e.lower_depth) continue;
        const bool own_kind =
            AllNode ? (e.lower_depth == 0 || (e.flags & TT_LOWER_ALL)) : !(e.flags & TT_EXACT);
        if (!own_kind) continue;
        e.lower_depth = uint8_t(depth);
        e.move = uint16_t(move & 0x7fff);
        e.lower_score = int16_t(score);
        e.age = tt_age;
        e.flags = AllNode ? uint8_t(e.flags | TT_LOWER | TT_LOWER_ALL) : uint8_t((e.flags & ~TT_LOWER_ALL) | TT_LOWER);
        store_entry(b.at + i, e);
        return;
    }
    TransEntry e = fresh_entry(key);
    e.lower_depth = uint8_t(depth);
    e.move = uint16_t(move & 0x7fff);
    e.lower_score = int16_t(score);
    e.flags = AllNode ? uint8_t(TT_LOWER | TT_LOWER_ALL) : TT_LOWER;
    store_entry(b.at + victim(b), e);
}

// Upper-bound stores; CutNode marks the bound as a cut node's failure.
template <bool CutNode>
void store_upper(uint64_t key, int depth, int score) {
    const BucketCopy b = read_bucket(key);
    const uint32_t high = key_high_of(key);
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        TransEntry e = b.entry[i];
        if (e.key_high != high || depth < e.upper_depth) continue;
        const bool own_kind =
            CutNode ? (e.upper_depth == 0 || (e.flags & TT_UPPER_CUT)) : !(e.flags & TT_EXACT);
        if (!own_kind) continue;
        e.upper_depth = uint8_t(depth);
        e.upper_score = int16_t(score);
        e.age = tt_age;
        e.flags = CutNode ? uint8_t(e.flags | TT_UPPER | TT_UPPER_CUT) : uint8_t((e.flags & ~TT_UPPER_CUT) | TT_UPPER);
        store_entry(b.at + i, e);
        return;
    }
    TransEntry e = fresh_entry(key);
    e.upper_depth = uint8_t(depth);
    e.upper_score = int16_t(score);
    e.flags = CutNode ? uint8_t(TT_UPPER | TT_UPPER_CUT) : TT_UPPER;
    store_entry(b.at + victim(b), e);
}

void store_pv(uint64_t key, int move, int depth, int score) {
    PvEntry* bucket = pv_bucket(key);
    int chosen = 0, best = -1;
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const PvEntry e = load_entry(bucket + i);
        if (e.key == key) {
            chosen = i;
            break;
        }
        const int value = replacement_value(e.age, e.depth);
        if (value > best) {
            best = value;
            chosen = i;
        }
    }
    store_entry(bucket + chosen, PvEntry{key, score, uint16_t(move & 0x7fff), uint8_t(depth), tt_age});
}

}  // namespace

uint64_t tt_entries_for(uint64_t mb) {
    uint64_t p = 1;
    while (p * 2 <= mb) p *= 2;
    return p * ENTRIES_PER_MB;
}

void set_hash_size(uint64_t mb) {
    tt_age = 0;
    // A size the machine cannot give falls back to smaller ones, but not
    // below the table already held: then that one stays, cleared.
    const uint64_t wanted = tt_entries_for(mb);
    const uint64_t floor = trans_table ? (tt_entries < wanted ? tt_entries : wanted) : ENTRIES_PER_MB;
    bool installed = false;
    for (uint64_t entries = wanted; !installed && entries >= floor; entries /= 2) installed = install_table(entries);
    if (!installed && trans_table) std::memset(trans_table, 0, tt_entries * sizeof(TransEntry));
    std::memset(pv_table, 0, sizeof pv_table);
}

void tt_clear() {
    // Cleared in place: the pages a search has faulted in stay mapped, so the
    // next game's searches do not pay the first-touch faults again (on a
    // 128 MB table that is a tenth of a two-second search). A table nothing
    // was written to since it was mapped is still zero.
    if (!table_untouched.load(std::memory_order_relaxed)) std::memset(trans_table, 0, tt_entries * sizeof(TransEntry));
    std::memset(pv_table, 0, sizeof pv_table);
    tt_age = 0;
}

void tt_age_advance() { tt_age = uint8_t(tt_age + 1); }

void tt_store_lower(uint64_t key, int move, int depth, int score) { store_lower<false>(key, move, depth, score); }
void tt_store_all_lower(int move, int depth, int score) { store_lower<true>(pos->hash_key, move, depth, score); }
void tt_store_upper(uint64_t key, int depth, int score) { store_upper<false>(key, depth, score); }
void tt_store_cut_upper(int depth, int score) { store_upper<true>(pos->hash_key, depth, score); }

void tt_store_exact(int move, int depth, int score) {
    const uint64_t key = pos->hash_key;
    store_pv(key, move, depth, score);
    const BucketCopy b = read_bucket(key);
    const uint32_t high = key_high_of(key);
    TransEntry exact{};
    exact.key_high = high;
    exact.upper_depth = exact.lower_depth = uint8_t(depth);
    exact.move = uint16_t(move & 0x7fff);
    exact.lower_score = exact.upper_score = int16_t(score);
    exact.age = tt_age;
    exact.flags = TT_EXACT;
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const TransEntry& e = b.entry[i];
        if (e.key_high != high || depth < deeper_bound(e)) continue;
        store_entry(b.at + i, exact);
        // Shallower duplicates of the key further on are now worthless; the
        // emptied slot gets a middling replacement value.
        for (int j = i + 1; j < BUCKET_SIZE; ++j) {
            if (b.entry[j].key_high != high || deeper_bound(b.entry[j]) > depth) continue;
            TransEntry erased{};
            erased.age = uint8_t(tt_age ^ 128);
            store_entry(b.at + j, erased);
        }
        return;
    }
    note_new_entry();
    store_entry(b.at + victim(b), exact);
}
