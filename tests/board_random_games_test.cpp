// Long random games through every kind of move: after each move the
// incremental record must equal a fresh set-up of the same position, and
// every move tried must be taken back to the identical board.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "eval/material.h"
#include "movegen/movegen.h"
#include "tests/support/board_support.h"

namespace {

const char* const START_POSITIONS[] = {
    START_FEN,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/1P4P1/8/2pP4/4Pp2/8/1p4p1/R3K2R w KQkq c6 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
};

bool is_special(Move m) { return move_special(m) != 0; }

// A name for the kind of a move, per colour, for the coverage check.
std::string kind_of(Color side, Move m) {
    static const char* const NAMES[8] = {"", "castle", "", "en passant", "knight", "bishop", "rook", "queen"};
    std::string name = side == White ? "White " : "Black ";
    name += NAMES[move_special(m)];
    if (move_special(m) == move_special(MOVE_CASTLE)) name += file_of(move_to(m)) == 6 ? " short" : " long";
    return name;
}

template <Color C> Move* generate(Move* list) {
    compute_attack_maps();
    if (in_check<C>(pos)) return gen_evasions<C>(list, ~Bitboard(0));
    Move* end = gen_captures<C>(list, men<Them<C>>());
    return gen_quiet<C>(end);
}

// Makes and takes back every generated move, checking that the board and the
// record come back bit for bit; returns the legal ones.
template <Color C> int legal_moves(Move* legal) {
    Move list[MAX_MOVES];
    Move* end = generate<C>(list);
    static Board before;
    std::memcpy(&before, &board, sizeof board);
    const PositionInfo record = *pos;
    const int count = rep_count;
    int n = 0;
    for (Move* m = list; m < end; ++m) {
        make_move<C>(*m);
        compute_attack_maps();
        const bool king_safe = (attacks_by<Them<C>>(pos) & pieces<C>(KING)) == 0;
        unmake_move<C>(*m);
        EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0) << fen_of_board() << " move " << *m;
        EXPECT_EQ(std::memcmp(&record, pos, offsetof(PositionInfo, white_attacks)), 0);
        EXPECT_EQ(rep_count, count);
        if (king_safe) legal[n++] = *m & 0xffff;
    }
    return n;
}

void expect_record_matches_fresh_setup(const std::string& context) {
    const FreshSetup fresh = fresh_setup_of_current();
    ASSERT_EQ(std::memcmp(&fresh.board, &board, BOARD_BYTES), 0) << context;
    ASSERT_EQ(pos->hash_key, fresh.record.hash_key) << context;
    ASSERT_EQ(pos->pawn_key, fresh.record.pawn_key) << context;
    // Make-move marks a promotion to a code already present even where the
    // table still has the counts; a set-up marks only counts it lacks.
    ASSERT_EQ(pos->material_index & ~MATERIAL_OUTSIDE, fresh.record.material_index & ~MATERIAL_OUTSIDE) << context;
    if (fresh.record.material_index & MATERIAL_OUTSIDE) {
        ASSERT_TRUE(pos->material_index & MATERIAL_OUTSIDE) << context;
    }
    ASSERT_EQ(pos->psq_score, fresh.record.psq_score) << context;
    ASSERT_EQ(pos->castling, fresh.record.castling) << context;
    ASSERT_EQ(pos->fifty_count, fresh.record.fifty_count) << context;
    ASSERT_EQ(pos->ep_square, fresh.record.ep_square) << context;
    // The rights still held castle with the same men, the same way.
    for (int i = 0; i < 4; ++i)
        if (pos->castling & 1 << i) {
            ASSERT_EQ(std::memcmp(&castling_rights[i], &fresh.rights[i], sizeof(CastlingRight)), 0) << context;
        }
}

// Plays games of random legal moves from each start, special moves preferred,
// checking every move; returns the kinds of special moves played.
std::set<std::string> play_random_games(const std::vector<const char*>& starts, int games, uint32_t seed) {
    std::mt19937 random(seed);
    std::set<std::string> kinds_seen;
    for (const char* start : starts) {
        for (int game = 0; game < games; ++game) {
            read_fen(start);
            EXPECT_FALSE(position_broken) << start;
            std::string line = start;
            line += " moves";
            for (int ply = 0; ply < 180; ++ply) {
                Move legal[MAX_MOVES];
                const bool white = board.side_to_move == White;
                const int n = white ? legal_moves<White>(legal) : legal_moves<Black>(legal);
                if (n == 0) break;
                // Special moves are rare; take one half the time when there is one.
                Move specials[MAX_MOVES];
                int special_count = 0;
                for (int i = 0; i < n; ++i)
                    if (is_special(legal[i])) specials[special_count++] = legal[i];
                const Move m = special_count && random() % 2 ? specials[random() % special_count] : legal[random() % n];
                if (is_special(m)) kinds_seen.insert(kind_of(white ? White : Black, m));
                line += ' ';
                line += std::to_string(m);
                const int count = rep_count;
                white ? make_move<White>(m) : make_move<Black>(m);
                EXPECT_EQ(rep_count, count + 1);
                EXPECT_EQ(rep_keys[rep_count], pos->hash_key);
                expect_record_matches_fresh_setup(line);
                if (::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure()) return kinds_seen;
            }
        }
    }
    return kinds_seen;
}

void expect_every_kind(const std::set<std::string>& kinds_seen, std::initializer_list<const char*> kinds) {
    for (const char* side : {"White ", "Black "})
        for (const char* kind : kinds)
            EXPECT_TRUE(kinds_seen.count(std::string(side) + kind)) << side << kind << " never played";
}

TEST(RandomGames, IncrementalStateEqualsAFreshSetup) {
    const std::vector<const char*> starts(std::begin(START_POSITIONS), std::end(START_POSITIONS));
    expect_every_kind(play_random_games(starts, 6, 0x5eed),
                      {"castle short", "castle long", "en passant", "knight", "bishop", "rook", "queen"});
}

// Chess960 start positions (the king beside a rook, between them, on b1 or
// g1) and castling cases where the king or the rook stays or the two swap.
const char* const CHESS960_STARTS[] = {
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
    "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1",
    "qrnbnkbr/pppppppp/8/8/8/8/PPPPPPPP/QRNBNKBR w HBhb - 0 1",
    "rbbnknrq/pppppppp/8/8/8/8/PPPPPPPP/RBBNKNRQ w GAga - 0 1",
    "nrkbbrqn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBRQN w FBfb - 0 1",
    "rnkrbbqn/pppppppp/8/8/8/8/PPPPPPPP/RNKRBBQN w DAda - 0 1",
    "1rk2r2/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w GAfb - 0 1",
    "r5kr/8/8/8/8/8/8/RK5R w HAha - 0 1",
    "rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1",
};

// The same with Chess960 castling: the rook files, the castling tables and
// the keys must agree with a fresh set-up after every move.
TEST(RandomGames, Chess960IncrementalStateEqualsAFreshSetup) {
    chess960 = true;
    const std::vector<const char*> starts(std::begin(CHESS960_STARTS), std::end(CHESS960_STARTS));
    const std::set<std::string> kinds_seen = play_random_games(starts, 4, 0x960);
    chess960 = false;
    expect_every_kind(kinds_seen, {"castle short", "castle long", "en passant", "queen"});
}

}  // namespace
