#include "eval/pawns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/kpk.h"
#include "eval/masks.h"
#include "eval/psq.h"
#include "platform/output.h"

constinit PER_THREAD PawnEntry* PawnHash = nullptr;
// The allocated block: one entry longer than the cache, which starts at its
// first 32-byte boundary (the allocator only promises 16).
static constinit PER_THREAD void* pawn_hash_block = nullptr;

void init_pawn_hash() {
    pawn_hash_block = std::calloc(PAWN_HASH_SIZE + 1, sizeof(PawnEntry));
    if (!pawn_hash_block) {
        // The evaluation cannot run without its cache; there is nothing to fall back on.
        write_info_string("cannot allocate the pawn cache");
        std::exit(1);
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(pawn_hash_block);
    PawnHash = reinterpret_cast<PawnEntry*>((start + alignof(PawnEntry) - 1) & ~uintptr_t(alignof(PawnEntry) - 1));
}

void free_pawn_hash() {
    std::free(pawn_hash_block);
    pawn_hash_block = nullptr;
    PawnHash = nullptr;
}

// ---------------------------------------------------------------------------
// King shelter

// Rank indices from the king's side; 7, where no pawn of either colour can
// stand, means none on the file, and its entries are those of rank 0.
struct ShelterRecord {
    Bitboard files[3];  // from the nearer board edge inwards
    uint8_t own[3][8];  // by the own pawn's rank index
    uint8_t storm[3][8][8];  // by the own and then the enemy pawn's rank index
    uint8_t diag[8];
    uint8_t untouched_sum;  // own terms adding up to this mean an unmoved shelter...
    uint8_t untouched_value;  // ...which still costs this much
};

static ShelterRecord shelter_table[8];
// The two diagonal rays from a king square towards the centre files.
static Bitboard inner_diagonal[64];

static constexpr uint8_t SHELTER_OWN[3][8] = {
    {30, 0, 5, 15, 20, 25, 25, 25},
    {55, 0, 15, 40, 50, 55, 55, 55},
    {30, 0, 10, 20, 25, 30, 30, 30},
};
static constexpr uint8_t SHELTER_STORM[3][8] = {
    {5, 0, 35, 15, 5, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
    {10, 0, 50, 20, 10, 0, 0, 0},
};
// By distance of the king file from the edge: a/h, b/g, c/f, d/e.
static constexpr uint8_t SHELTER_DIAG[4][8] = {
    {10, 0, 2, 4, 6, 8, 10, 10},
    {8, 0, 2, 4, 6, 7, 8, 8},
    {6, 0, 2, 3, 4, 5, 6, 6},
    {4, 0, 1, 2, 3, 4, 4, 4},
};
static constexpr int SHELTER_FILES[8][3] = {
    {0, 1, 2}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {5, 4, 3}, {6, 5, 4}, {7, 6, 5}, {7, 6, 5},
};

// A rank index of the shelter records (7 for none) as the tables above write it (0).
static constexpr int none_is_0(int r) { return r == 7 ? 0 : r; }

void build_shelter_tables() {
    for (int f = 0; f < 8; ++f) {
        ShelterRecord& rec = shelter_table[f];
        for (int i = 0; i < 3; ++i) {
            rec.files[i] = file_bb(SHELTER_FILES[f][i]);
            for (int r = 0; r < 8; ++r) {
                rec.own[i][r] = SHELTER_OWN[i][none_is_0(r)];
                // An enemy pawn stopped right in front of the own pawn storms at half strength.
                for (int e = 0; e < 8; ++e) {
                    const int storm = SHELTER_STORM[i][none_is_0(e)];
                    rec.storm[i][r][e] = uint8_t(none_is_0(e) == none_is_0(r) + 1 ? storm / 2 : storm);
                }
            }
        }
        const int edge = f < 4 ? f : 7 - f;
        for (int r = 0; r < 8; ++r) rec.diag[r] = SHELTER_DIAG[edge][none_is_0(r)];
        rec.untouched_sum = 0;
        rec.untouched_value = 10;
    }
    for (Square k = 0; k < 64; ++k) {
        const int step = file_of(k) < 4 ? 1 : -1;
        Bitboard rays = 0;
        for (int dr = -1; dr <= 1; dr += 2)
            for (int f = file_of(k) + step, r = rank_of(k) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += step, r += dr)
                rays |= bit(make_square(f, r));
        inner_diagonal[k] = rays;
    }
}

// Rank index, from colour C's side, of the pawn of b nearest to C's first
// rank; 7 when b is empty: the square beyond is on that rank, and no pawn.
template <Color C> static int home_rank(Bitboard b) {
    constexpr Bitboard beyond = C == White ? bit(63) : bit(0);
    return relative_rank<C>(nearest_to_home<C>(b | beyond));
}

template <Color C> int king_shelter(Square k) {
    const ShelterRecord& rec = shelter_table[file_of(k)];
    const Bitboard own = pieces<C>(PAWN) & ranks_from<C>(rank_of(k));
    const Bitboard enemy = pieces<Them<C>>(PAWN);
    int own_rank[3];
    int s = 0;
    for (int i = 0; i < 3; ++i) {
        own_rank[i] = home_rank<C>(own & rec.files[i]);
        s += rec.own[i][own_rank[i]];
    }
    if (s == rec.untouched_sum) s = rec.untouched_value;
    s += rec.diag[home_rank<C>(own & inner_diagonal[k])];
    for (int i = 0; i < 3; ++i) s += rec.storm[i][own_rank[i]][home_rank<C>(enemy & rec.files[i])];
    return s;
}

template int king_shelter<White>(Square);
template int king_shelter<Black>(Square);

// Best shelter among the king's square and the castled squares still open to
// it: g1 and c1 in Chess960 too, where castling lands the king whatever its
// start.
template <Color C> static PackedScore entry_shelter() {
    constexpr uint8_t SHORT = C == White ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    constexpr uint8_t LONG = C == White ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
    int h = king_shelter<C>(king_square<C>());
    if (pos->castling & SHORT) {
        const int g = king_shelter<C>(relative_square<C>(6)) + 5;
        if (g < h) h = g;
    }
    if (pos->castling & LONG) {
        const int c = king_shelter<C>(relative_square<C>(2)) + 5;
        if (c < h) h = c;
    }
    return pack_score(h, 0);
}

// ---------------------------------------------------------------------------
// Pawn structure

static constexpr uint8_t PAWN_COLOUR_WEIGHT[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 1, 1, 1, 2, 3, 3, 3, 3, 2, 1, 1, 2, 3, 5, 5, 3, 2, 1,
    1, 2, 3, 5, 5, 3, 2, 1, 1, 2, 3, 3, 3, 3, 2, 1, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
};

static constexpr PackedScore PASSED_BASE[8] = {
    0, 0, 0, pack_score(10, 10), pack_score(20, 25), pack_score(40, 50), pack_score(60, 75), 0};
static constexpr PackedScore PASSED_PROTECTED[8] = {
    0, 0, 0, 0, pack_score(5, 10), pack_score(10, 15), pack_score(15, 25), 0};
static constexpr PackedScore PASSED_OUTSIDE[8] = {0, 0, 0, 0, pack_score(2, 5), pack_score(5, 10), pack_score(10, 20),
                                                  0};
static constexpr PackedScore PASSED_CONNECTED[8] = {
    0, 0, 0, 0, pack_score(5, 10), pack_score(10, 15), pack_score(20, 30), 0};
static constexpr PackedScore OPEN_FREE[8] = {0, 0, 0, pack_score(5, 5), pack_score(10, 12), pack_score(20, 25), 0, 0};
static constexpr int PASSED_OPPKING[8] = {0, 0, 0, 2, 4, 6, 10, 0};
static constexpr int PASSED_OWNKING[8] = {0, 0, 0, 1, 2, 3, 5, 0};

static constexpr int DRAW_FACTOR_STEP[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};

// King distance to a pawn of colour C (or a square in front of one): a rank
// counts half when the king stands on the side the pawn advances towards.
// By [colour][king][square]: the distance to every pawn is read on
// each pawn-cache miss.
using DistanceTable = std::array<std::array<std::array<uint8_t, 64>, 64>, 2>;
static constexpr DistanceTable make_pawn_distance_table() {
    DistanceTable t{};
    for (int c = 0; c < 2; ++c)
        for (Square k = 0; k < 64; ++k)
            for (Square s = 0; s < 64; ++s) {
                const bool king_ahead = c == White ? s < k : s > k;
                const int ranks = rank_of(k) > rank_of(s) ? rank_of(k) - rank_of(s) : rank_of(s) - rank_of(k);
                const int files = file_of(k) > file_of(s) ? file_of(k) - file_of(s) : file_of(s) - file_of(k);
                const int dr = ranks * (king_ahead ? 3 : 6), df = files * 6;
                t[c][k][s] = uint8_t(dr > df ? dr : df);
            }
    return t;
}
static constexpr DistanceTable PAWN_DISTANCE = make_pawn_distance_table();
template <Color C> static int pawn_distance(Square k, Square s) { return PAWN_DISTANCE[C][k][s]; }

// Every distance is a multiple of 3, at most 42. By king and level L: the
// squares within 3 * L of it, for White's and for Black's pawns. Testing the
// levels upwards finds the nearest pawn without visiting each pawn.
constexpr int DISTANCE_LEVELS = 15;
static Bitboard distance_rings[64][DISTANCE_LEVELS][2];

static void build_distance_rings() {
    for (Square k = 0; k < 64; ++k)
        for (int level = 0; level < DISTANCE_LEVELS; ++level)
            for (int c = 0; c < 2; ++c)
                for (Square s = 0; s < 64; ++s)
                    if (PAWN_DISTANCE[c][k][s] <= 3 * level) distance_rings[k][level][c] |= bit(s);
}

// Smallest distance from k to any pawn; there must be one. A pawn never
// stands on k, so the search starts one level up.
static int nearest_pawn_distance(Square k, Bitboard white_pawns, Bitboard black_pawns) {
    int level = 1;
    while (!((white_pawns & distance_rings[k][level][White]) | (black_pawns & distance_rings[k][level][Black])))
        ++level;
    return 3 * level;
}

// Set of files holding a man of b, one bit per file.
static unsigned file_set(Bitboard b) {
    b |= b >> 32;
    b |= b >> 16;
    b |= b >> 8;
    return unsigned(b & 0xff);
}

// The men of b and the squares behind them on their files, from colour
// C's side.
template <Color C> static Bitboard rear_fill(Bitboard b) {
    if (C == White) {
        b |= b >> 8;
        b |= b >> 16;
        return b | b >> 32;
    }
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
template <Color C> static Bitboard front_fill(Bitboard b) { return rear_fill<Them<C>>(b); }
// b moved back by n ranks from colour C's side.
template <Color C> static Bitboard back_ranks(Bitboard b, int n) { return C == White ? b >> (8 * n) : b << (8 * n); }
// The squares beside the men of b on the same rank.
static Bitboard beside(Bitboard b) { return ((b & ~FILE_H) << 1) | ((b & ~FILE_A) >> 1); }
// Every file whose bit is set in files.
static Bitboard files_of_set(unsigned files) { return Bitboard(files & 0xff) * FILE_A; }

// PAWN_COLOUR_WEIGHT as three bit planes: the weights of a set add up by
// popcounts.
struct WeightPlanes {
    Bitboard plane[3];
};
static constexpr WeightPlanes make_weight_planes() {
    WeightPlanes p{};
    for (Square s = 0; s < 64; ++s)
        for (int i = 0; i < 3; ++i)
            if (PAWN_COLOUR_WEIGHT[s] & (1 << i)) p.plane[i] |= bit(s);
    return p;
}
static constexpr WeightPlanes WEIGHT_PLANES = make_weight_planes();
static int weight_sum(Bitboard b) {
    return popcount(b & WEIGHT_PLANES.plane[0]) + 2 * popcount(b & WEIGHT_PLANES.plane[1]) +
        4 * popcount(b & WEIGHT_PLANES.plane[2]);
}

// Structure terms of colour C's pawns, from C's point of view. Also fills
// C's passed files and bishop-colour weights. The terms that depend on a
// pawn's neighbourhood alone are counted set by set; only the pawns with an
// open file ahead are visited one by one, for the passed-pawn test.
template <Color C> static PackedScore pawn_structure(PawnEntry* e) {
    constexpr Color T = Them<C>;
    const Bitboard own = pieces<C>(PAWN), enemy = pieces<T>(PAWN);
    const unsigned files = file_set(own);
    PackedScore score = popcount(files & ~(files << 1)) * pack_score(0, -3);  // islands

    // A pawn blocked by an enemy pawn weighs double on its square colour.
    const Bitboard blocked = own & pawn_step<T>(enemy);
    const int light = weight_sum(own & ~DARK_SQUARES) + weight_sum(blocked & ~DARK_SQUARES);
    const int dark = weight_sum(own & DARK_SQUARES) + weight_sum(blocked & DARK_SQUARES);

    // Every term below is made of these three fills (a step commutes with a
    // fill); the other colour's call makes the same ones of the same sets.
    const Bitboard own_rear = rear_fill<C>(own), own_front = front_fill<C>(own), enemy_rear = rear_fill<C>(enemy);

    // A pawn two files from another on its rank, with no own pawn between
    // them on that rank or ahead of it.
    const Bitboard gapped = own & ((own & ~(file_bb(6) | file_bb(7))) << 2) & ~((own_rear & ~FILE_H) << 1);
    score += popcount(gapped) * pack_score(-1, -2);

    // Closed: a pawn of either colour ahead on the file; doubled: an own pawn
    // ahead or behind.
    const Bitboard closed = own & pawn_step<T>(own_rear | enemy_rear);
    const Bitboard doubled = own & (pawn_step<T>(own_rear) | pawn_step<C>(own_front));
    const Bitboard isolated = own & ~files_of_set((files << 1) | (files >> 1));
    const Bitboard unsupported = own & ~beside(own_front);
    // The stop square: one step when an own pawn stands diagonally ahead, two
    // when one stands two ranks ahead on a neighbouring file, else three.
    const Bitboard one_step = own & pawn_attack_set<T>(own);
    const Bitboard two_steps = own & ~one_step & pawn_attack_set<T>(pawn_step<T>(own));
    const Bitboard three_steps = own & ~one_step & ~two_steps;
    const Bitboard enemy_attacks = pawn_attack_set<T>(enemy);
    const Bitboard stop_attacked = (one_step & back_ranks<C>(enemy_attacks, 1)) |
        (two_steps & back_ranks<C>(enemy_attacks, 2)) | (three_steps & back_ranks<C>(enemy_attacks, 3));
    const Bitboard weak = unsupported & stop_attacked & ~isolated;

    score += popcount(closed & doubled) * pack_score(-2, -4) + popcount(closed & doubled & isolated) * pack_score(-2, -4);
    score += popcount(closed & isolated) * pack_score(-5, -8) + popcount(closed & weak) * pack_score(-5, -5);
    const Bitboard open = own & ~closed;
    score += popcount(open & doubled) * pack_score(-4, -8) + popcount(open & doubled & isolated) * pack_score(-6, -10);
    score += popcount(open & isolated) * pack_score(-15, -20) + popcount(open & weak) * pack_score(-10, -15);

    Bitboard passed = 0;
    unsigned passed_files = 0;
    for (Bitboard b = open; b;) {
        const Square u = pop_lsb(b);
        const int f = file_of(u), r = relative_rank<C>(u);
        const Bitboard span_enemies = enemy & passed_span<C>(u);
        const bool passed_pawn = !span_enemies ||
            (!(span_enemies & ~pawn_attacks<C>(u)) && popcount(span_enemies) <= popcount(own & pawn_attacks<T>(u)));
        if (!passed_pawn) {
            score += OPEN_FREE[r];
            continue;
        }
        score += PASSED_BASE[r];
        if (own & pawn_attacks<T>(u)) score += PASSED_PROTECTED[r];
        if (!(enemy & files_left[f]) || !(enemy & files_right[f])) score += PASSED_OUTSIDE[r];
        const int rank = rank_of(u);
        const Bitboard near_ranks = ranks_up[rank >= 2 ? rank - 2 : 0] & ranks_down[rank <= 5 ? rank + 2 : 7];
        for (Bitboard n = passed & adjacent_files[f] & near_ranks; n;)
            score += PASSED_CONNECTED[relative_rank<C>(pop_lsb(n))] + PASSED_CONNECTED[r];
        passed |= bit(u);
        passed_files |= 1u << f;
        if (r >= 3) {
            const Square t = u + pawn_push<C>();
            score += pack_score(0,
                                PASSED_OPPKING[r] * pawn_distance<C>(king_square<T>(), t) -
                                    PASSED_OWNKING[r] * pawn_distance<C>(king_square<C>(), t));
        }
    }
    if (C == White) {
        e->white_light_weight = uint8_t(light), e->white_dark_weight = uint8_t(dark);
        e->white_passed_files = uint8_t(passed_files);
    } else {
        e->black_light_weight = uint8_t(light), e->black_dark_weight = uint8_t(dark);
        e->black_passed_files = uint8_t(passed_files);
    }
    return score;
}

void evaluate_pawns(PawnEntry* e) {
    const Bitboard wp = pieces<White>(PAWN), bp = pieces<Black>(PAWN);
    const Square wk = king_square<White>(), bk = king_square<Black>();
    PackedScore score = pawn_structure<White>(e) - pawn_structure<Black>(e);

    if (wp | bp) {
        const int dw = nearest_pawn_distance(wk, wp, bp);
        const int db = nearest_pawn_distance(bk, wp, bp);
        score += pack_score(0, db - dw);
    }
    if (king_attacks[wk] & bp & ~pawn_attack_set<Black>(bp)) score += pack_score(0, 5);
    if (king_attacks[bk] & wp & ~pawn_attack_set<White>(wp)) score += pack_score(0, -5);
    score += pack_score(5, 0) *
        (popcount(pos->castling & (CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG)) -
         popcount(pos->castling & (CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG)));

    const unsigned fw = file_set(wp), fb = file_set(bp);
    e->stored_key = pos->pawn_key;
    e->pawn_score = score;
    e->white_shelter = entry_shelter<White>();
    e->black_shelter = entry_shelter<Black>();
    e->white_pawn_files = uint8_t(popcount(fw));
    e->black_pawn_files = uint8_t(popcount(fb));
    e->open_files = uint8_t(8 - popcount(fw | fb));
    e->white_draw_factor = uint8_t(DRAW_FACTOR_STEP[popcount(fw & ~fb)] * DRAW_FACTOR_STEP[popcount(fw)]);
    e->black_draw_factor = uint8_t(DRAW_FACTOR_STEP[popcount(fb & ~fw)] * DRAW_FACTOR_STEP[popcount(fb)]);
}

void init_pawn_tables() {
    init_eval_masks();
    build_shelter_tables();
    build_distance_rings();
    build_kpk_tables();
}
