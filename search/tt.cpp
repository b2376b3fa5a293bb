#include "search/tt.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "board/position.h"
#include "platform/memory.h"

TransEntry* trans_table;
uint64_t tt_entries;
uint64_t tt_mask;
uint8_t tt_age;
PvEntry pv_table[PV_TABLE_ENTRIES];

namespace {

// No search and no store since the block was installed or cleared: it is
// all zero. (A search may update an all-zero entry in place, as its key
// half can be zero, so starting one counts as a write.) Atomic, and tested
// before it is cleared, so that the stores of many threads do not keep
// writing one shared line.
std::atomic<bool> table_untouched{false};
// The leading bytes of the table known to be faulted in.
uint64_t faulted_bytes = 0;

uint64_t table_bytes() { return tt_entries * sizeof(TransEntry); }

bool install_table(uint64_t entries) {
    void* block = zeroed_block(entries * sizeof(TransEntry));
    if (!block) return false;
    release_block(trans_table, table_bytes());
    trans_table = static_cast<TransEntry*>(block);
    tt_entries = entries;
    tt_mask = entries - BUCKET_SIZE;
    table_untouched.store(true, std::memory_order_relaxed);
    faulted_bytes = 0;
    return true;
}

// The largest power-of-two count, at most entries, whose table fits in the
// memory the machine can give (the current table's faulted pages count, as
// a resize frees them), less an eighth left to the rest of the system. A
// table that does not fit would get the process killed once a search has
// touched enough of it.
uint64_t fitting_entries(uint64_t entries) {
    const uint64_t available = available_memory();
    if (!available) return entries;
    const uint64_t room = (available + faulted_bytes) / 8 * 7;
    while (entries > ENTRIES_PER_MB && entries * sizeof(TransEntry) > room) entries /= 2;
    return entries;
}

// The pages faulted in are kept; the rest, which a search may have touched
// a small page at a time, are given back, to be faulted in as large pages.
void clear_entries() {
    if (table_untouched.load(std::memory_order_relaxed)) return;
    std::memset(trans_table, 0, faulted_bytes);
    discard_pages(reinterpret_cast<unsigned char*>(trans_table) + faulted_bytes, table_bytes() - faulted_bytes);
    table_untouched.store(true, std::memory_order_relaxed);
}

// The entry of a bucket to overwrite: the most stale one, and among entries
// of equal age the shallowest (the earliest on ties). The age difference is
// taken modulo 256, so an entry of the previous search counts 255.
inline int replacement_value(int age, int depth) { return ((age - tt_age) & 255) * 256 + 256 - depth; }

inline int deeper_bound(const TransEntry& e) { return e.upper_depth > e.lower_depth ? e.upper_depth : e.lower_depth; }

inline uint32_t key_high_of(uint64_t key) { return uint32_t(key >> 32); }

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

// The entry a store overwrites when it updates none: the one with the
// largest replacement value, the earliest on ties.
struct Victim {
    int index = 0;
    int value = -1;
    void consider(int i, const TransEntry& head) {
        const int v = replacement_value(head.age, deeper_bound(head));
        if (v > value) {
            value = v;
            index = i;
        }
    }
};

// The walk the bound stores share: the first entry of the key whose head
// `updatable` accepts is changed in place by `update`; if there is none,
// `fresh` overwrites the victim.
template <class Updatable, class Update>
void store_bound(uint64_t key, Updatable updatable, Update update, const TransEntry& fresh) {
    TransEntry* bucket = tt_bucket(key);
    const uint32_t high = key_high_of(key);
    Victim victim;
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const uint64_t first = load_word(bucket + i);
        const TransEntry head = entry_head(first);
        if (head.key_high == high && updatable(head)) {
            TransEntry e = whole_entry(bucket + i, first);
            update(e);
            e.age = tt_age;
            store_entry(bucket + i, e);
            return;
        }
        victim.consider(i, head);
    }
    store_entry(bucket + victim.index, fresh);
}

// Lower-bound stores; AllNode marks the bound as an all node's and only
// updates bounds of its own kind in place.
template <bool AllNode> void store_lower(uint64_t key, int move, int depth, int score) {
    TransEntry fresh = fresh_entry(key);
    fresh.lower_depth = uint8_t(depth);
    fresh.move = uint16_t(move & 0x7fff);
    fresh.lower_score = int16_t(score);
    fresh.flags = AllNode ? uint8_t(TT_LOWER | TT_LOWER_ALL) : TT_LOWER;
    const auto updatable = [depth](const TransEntry& head) {
        const bool own_kind =
            AllNode ? (head.lower_depth == 0 || (head.flags & TT_LOWER_ALL)) : !(head.flags & TT_EXACT);
        return depth >= head.lower_depth && own_kind;
    };
    const auto update = [&fresh](TransEntry& e) {
        e.lower_depth = fresh.lower_depth;
        e.move = fresh.move;
        e.lower_score = fresh.lower_score;
        e.flags = AllNode ? uint8_t(e.flags | TT_LOWER | TT_LOWER_ALL) : uint8_t((e.flags & ~TT_LOWER_ALL) | TT_LOWER);
    };
    store_bound(key, updatable, update, fresh);
}

// Upper-bound stores; CutNode marks the bound as a cut node's failure.
template <bool CutNode> void store_upper(uint64_t key, int depth, int score) {
    TransEntry fresh = fresh_entry(key);
    fresh.upper_depth = uint8_t(depth);
    fresh.upper_score = int16_t(score);
    fresh.flags = CutNode ? uint8_t(TT_UPPER | TT_UPPER_CUT) : TT_UPPER;
    const auto updatable = [depth](const TransEntry& head) {
        const bool own_kind =
            CutNode ? (head.upper_depth == 0 || (head.flags & TT_UPPER_CUT)) : !(head.flags & TT_EXACT);
        return depth >= head.upper_depth && own_kind;
    };
    const auto update = [&fresh](TransEntry& e) {
        e.upper_depth = fresh.upper_depth;
        e.upper_score = fresh.upper_score;
        e.flags = CutNode ? uint8_t(e.flags | TT_UPPER | TT_UPPER_CUT) : uint8_t((e.flags & ~TT_UPPER_CUT) | TT_UPPER);
    };
    store_bound(key, updatable, update, fresh);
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

HashSize set_hash_size(uint64_t mb) {
    tt_age = 0;
    // A size the machine cannot give falls back to smaller ones, but not
    // below the table already held: then that one stays, cleared.
    const uint64_t fitting = fitting_entries(tt_entries_for(mb));
    const uint64_t floor = trans_table ? (tt_entries < fitting ? tt_entries : fitting) : ENTRIES_PER_MB;
    bool installed = false;
    for (uint64_t entries = fitting; !installed && entries >= floor; entries /= 2) installed = install_table(entries);
    if (!installed && trans_table) clear_entries();
    std::memset(pv_table, 0, sizeof pv_table);
    return {fitting / ENTRIES_PER_MB, tt_entries / ENTRIES_PER_MB};
}

void tt_clear() {
    // Cleared in place: the pages already faulted in stay mapped, so the
    // next game's searches do not pay the first-touch faults again.
    clear_entries();
    std::memset(pv_table, 0, sizeof pv_table);
    tt_age = 0;
}

bool tt_faulted_in() { return faulted_bytes >= table_bytes(); }

bool tt_in_use() { return !table_untouched.load(std::memory_order_relaxed); }

namespace {

constexpr uint64_t FAULT_PART = 2 << 20;  // one huge page
constexpr uint64_t SMALL_PAGE = 4096;  // the smallest page
// A thread of its own for every 512 MB at least: a smaller table faults in
// within a few tens of milliseconds on one, and a thread started costs
// memory that some systems keep after it ends (Wine, QEMU).
constexpr uint64_t PARTS_PER_WORKER = 256;

unsigned char* table_byte(uint64_t offset) { return reinterpret_cast<unsigned char*>(trans_table) + offset; }

// Each byte is written back as read: a search may already have stored
// entries in these pages. The write is what makes the system give the
// page; a read alone would map the shared zero page.
void touch_pages(uint64_t from, uint64_t to) {
    volatile unsigned char* bytes = table_byte(0);
    for (uint64_t i = from; i < to; i += SMALL_PAGE) bytes[i] = bytes[i];
}

}  // namespace

bool tt_fault_in_part() {
    if (faulted_bytes >= table_bytes()) return false;
    const uint64_t end = std::min(faulted_bytes + FAULT_PART, table_bytes());
    give_large_pages(table_byte(faulted_bytes), end - faulted_bytes);
    touch_pages(faulted_bytes, end);
    faulted_bytes = end;
    return true;
}

// The time goes to the system clearing each new page, which several
// threads do side by side until the memory's bandwidth is spent, as the
// threads of a search would. A thread that cannot be started leaves its
// share to this one.
void tt_fault_in() {
    const uint64_t from = faulted_bytes, to = table_bytes();
    if (from >= to) return;
    give_large_pages(table_byte(from), to - from);
    const uint64_t parts = (to - from + FAULT_PART - 1) / FAULT_PART;
    const uint64_t workers = std::clamp<uint64_t>(parts / PARTS_PER_WORKER, 1, page_fault_workers());
    const uint64_t share = (parts + workers - 1) / workers * FAULT_PART;
    std::vector<std::thread> threads;
    for (uint64_t start = from + share; start < to; start += share) {
        const uint64_t end = std::min(start + share, to);
        try {
            threads.emplace_back(touch_pages, start, end);
        } catch (const std::system_error&) {
            touch_pages(start, end);
        }
    }
    touch_pages(from, std::min(from + share, to));
    for (std::thread& t : threads) t.join();
    faulted_bytes = to;
}

void tt_age_advance() {
    tt_age = uint8_t(tt_age + 1);
    table_untouched.store(false, std::memory_order_relaxed);
}

void tt_store_lower(uint64_t key, int move, int depth, int score) { store_lower<false>(key, move, depth, score); }
void tt_store_all_lower(int move, int depth, int score) { store_lower<true>(pos->hash_key, move, depth, score); }
void tt_store_upper(uint64_t key, int depth, int score) { store_upper<false>(key, depth, score); }
void tt_store_cut_upper(int depth, int score) { store_upper<true>(pos->hash_key, depth, score); }

void tt_store_exact(int move, int depth, int score) {
    const uint64_t key = pos->hash_key;
    store_pv(key, move, depth, score);
    TransEntry* bucket = tt_bucket(key);
    const uint32_t high = key_high_of(key);
    TransEntry exact{};
    exact.key_high = high;
    exact.upper_depth = exact.lower_depth = uint8_t(depth);
    exact.move = uint16_t(move & 0x7fff);
    exact.lower_score = exact.upper_score = int16_t(score);
    exact.age = tt_age;
    exact.flags = TT_EXACT;
    Victim victim;
    for (int i = 0; i < BUCKET_SIZE; ++i) {
        const TransEntry head = entry_head(load_word(bucket + i));
        if (head.key_high != high || depth < deeper_bound(head)) {
            victim.consider(i, head);
            continue;
        }
        store_entry(bucket + i, exact);
        // Shallower duplicates of the key further on are now worthless; the
        // emptied slot gets a middling replacement value.
        for (int j = i + 1; j < BUCKET_SIZE; ++j) {
            const TransEntry later = entry_head(load_word(bucket + j));
            if (later.key_high != high || deeper_bound(later) > depth) continue;
            TransEntry erased{};
            erased.age = uint8_t(tt_age ^ 128);
            store_entry(bucket + j, erased);
        }
        return;
    }
    note_new_entry();
    store_entry(bucket + victim.index, exact);
}

int tt_hashfull() {
    int used = 0;
    for (int i = 0; i < HASHFULL_SAMPLE; ++i) {
        const TransEntry e = entry_head(load_word(trans_table + i));
        used += e.age == tt_age && (e.lower_depth | e.upper_depth) != 0;
    }
    return used;
}
