#include "eval/pawns.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/kpk.h"
#include "eval/masks.h"
#include "eval/psq.h"
#include "platform/output.h"

constinit PER_THREAD PawnEntry* PawnHash = nullptr;

void init_pawn_hash() {
    PawnHash = static_cast<PawnEntry*>(std::calloc(PAWN_HASH_SIZE, sizeof(PawnEntry)));
    if (!PawnHash) {
        // The evaluation cannot run without its cache; there is nothing to fall back on.
        write_info_string("cannot allocate the pawn cache");
        std::exit(1);
    }
}

void free_pawn_hash() {
    std::free(PawnHash);
    PawnHash = nullptr;
}

// ---------------------------------------------------------------------------
// King shelter

struct ShelterRecord {
    Bitboard files[3];  // from the nearer board edge inwards
    uint8_t own[3][8];  // indexed by the own pawn's rank index, 0 = none
    uint8_t storm[3][8];  // indexed by the enemy pawn's rank index, 0 = none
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

void build_shelter_tables() {
    for (int f = 0; f < 8; ++f) {
        ShelterRecord& rec = shelter_table[f];
        for (int i = 0; i < 3; ++i) {
            rec.files[i] = file_bb(SHELTER_FILES[f][i]);
            for (int r = 0; r < 8; ++r) {
                rec.own[i][r] = SHELTER_OWN[i][r];
                rec.storm[i][r] = SHELTER_STORM[i][r];
            }
        }
        const int edge = f < 4 ? f : 7 - f;
        for (int r = 0; r < 8; ++r) rec.diag[r] = SHELTER_DIAG[edge][r];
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
// rank; 0 when b is empty.
template <Color C> static int home_rank(Bitboard b) { return b ? relative_rank<C>(nearest_to_home<C>(b)) : 0; }

template <Color C> int king_shelter(Square k) {
    const ShelterRecord& rec = shelter_table[file_of(k)];
    const Bitboard own = pieces<C>(PAWN) & ranks_from<C>(rank_of(k));
    const Bitboard enemy = pieces<Them<C>>(PAWN);
    int own_rank[3], enemy_rank[3];
    int s = 0;
    for (int i = 0; i < 3; ++i) {
        own_rank[i] = home_rank<C>(own & rec.files[i]);
        enemy_rank[i] = home_rank<C>(enemy & rec.files[i]);
        s += rec.own[i][own_rank[i]];
    }
    if (s == rec.untouched_sum) s = rec.untouched_value;
    s += rec.diag[home_rank<C>(own & inner_diagonal[k])];
    for (int i = 0; i < 3; ++i) {
        const int storm = rec.storm[i][enemy_rank[i]];
        // An enemy pawn stopped right in front of the own pawn storms at half strength.
        s += enemy_rank[i] == own_rank[i] + 1 ? storm / 2 : storm;
    }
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

// Structure terms of colour C's pawns, from C's point of view. Also fills
// C's passed files and bishop-colour weights.
template <Color C> static PackedScore pawn_structure(PawnEntry* e) {
    constexpr Color T = Them<C>;
    const Bitboard own = pieces<C>(PAWN), enemy = pieces<T>(PAWN);
    const unsigned files = file_set(own);
    PackedScore score = popcount(files & ~(files << 1)) * pack_score(0, -3);  // islands
    Bitboard passed = 0;
    unsigned passed_files = 0;
    int light = 0, dark = 0;

    for (Bitboard b = own; b;) {
        const Square u = pop_lsb(b);
        const int f = file_of(u), r = relative_rank<C>(u);

        const int weight = PAWN_COLOUR_WEIGHT[u] * (enemy & bit(u + pawn_push<C>()) ? 2 : 1);
        (bit(u) & DARK_SQUARES ? dark : light) += weight;

        if (f >= 2 && (own & bit(u - 2)) && !(own & file_bb(f - 1) & ranks_from<C>(rank_of(u))))
            score += pack_score(-1, -2);

        const bool closed = forward_file[C][u] & (own | enemy);
        const bool doubled = own & file_bb(f) & ~bit(u);
        const bool isolated = !(own & adjacent_files[f]);
        const bool unsupported = !(own & adjacent_files[f] & ~adjacent_ahead[C][u]);
        const Square stop = u + pawn_push<C>() * (own & pawn_attacks<C>(u) ? 1 : own & pawn_front_two[C][u] ? 2 : 3);
        // Three steps from the sixth rank leave the board: nothing attacks such a stop square.
        const bool stop_attacked = stop >= 0 && stop < 64 && (pawn_attacks<C>(stop) & enemy);

        if (closed) {
            if (doubled) score += pack_score(-2, -4) * (isolated ? 2 : 1);
            if (isolated)
                score += pack_score(-5, -8);
            else if (unsupported && stop_attacked)
                score += pack_score(-5, -5);
            continue;
        }
        if (doubled) score += pack_score(-4, -8) + (isolated ? pack_score(-6, -10) : 0);
        if (isolated)
            score += pack_score(-15, -20);
        else if (unsupported && stop_attacked)
            score += pack_score(-10, -15);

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
