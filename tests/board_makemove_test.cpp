/*
 * Checks making and taking back single moves against two yardsticks: a position set up afresh from
 * the same squares, and a byte copy saved before the move. A table of cases drives castling, en
 * passant, promotions and double steps through one loop, and two further tests cover the null move
 * and the shifting of a full ply stack. All of it works on the shared globals behind board, pos
 * and rep_keys, so each test or case begins with read_fen, and every take-back must follow its own
 * make.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "eval/material.h"
#include "tests/support/board_support.h"

namespace {

// The side is read before the move is made, so it names the mover.
void make(Move m) { board.side_to_move == White ? make_move<White>(m) : make_move<Black>(m); }
// The colours are crossed because making a move has already passed the turn: Black to move means
// White's move is the one to undo.
void unmake(Move m) { board.side_to_move == White ? unmake_move<Black>(m) : unmake_move<White>(m); }

// The incremental record against a fresh set-up of the same squares.
void expect_matches_fresh_setup() {
    const FreshSetup fresh = fresh_setup_of_current();
    EXPECT_EQ(std::memcmp(&fresh.board, &board, BOARD_BYTES), 0) << fen_of_board();
    EXPECT_EQ(pos->hash_key, fresh.record.hash_key) << fen_of_board();
    EXPECT_EQ(pos->pawn_key, fresh.record.pawn_key) << fen_of_board();
    // The outside mark is masked out because making a move and setting up may decide it
    // differently; a promotion to a second knight sets it here. The loop over the cases checks the
    // mark by itself.
    EXPECT_EQ(pos->material_index & ~MATERIAL_OUTSIDE, fresh.record.material_index & ~MATERIAL_OUTSIDE);
    EXPECT_EQ(pos->psq_score, fresh.record.psq_score) << fen_of_board();
    EXPECT_EQ(pos->castling, fresh.record.castling);
    EXPECT_EQ(pos->ep_square, fresh.record.ep_square);
}

// One move from one position, with what the new record and one chosen square must hold afterwards.
struct MoveCase {
    const char* what;
    const char* fen;
    const char* move;
    Move special;
    // Bits 1 and 2 are White's short and long rights, 4 and 8 Black's. From 15, a1a8 costs White's
    // long right and, by taking the rook, Black's long right: 15 - 2 - 8 = 5.
    int castling;  // after the move
    int fifty;
    // Set only when an enemy pawn stands ready to take: e2e4 gives e3 with a Black pawn on d4, but
    // nothing from the start position.
    const char* ep;  // nullptr: none
    // Stays 0 for en passant, so those cases inspect the taken pawn's square instead and expect it
    // empty.
    int captured;
    const char* square;  // a square to inspect afterwards, and the code it holds
    int code;
    bool outside;
};

const MoveCase CASES[] = {
    {"White castles short", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "e1g1", MOVE_CASTLE, 12, 0, nullptr, 0, "f1", ROOK,
     false},
    {"Black castles long", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", "e8c8", MOVE_CASTLE, 3, 0, nullptr, 0, "d8",
     BLACK_OFFSET + ROOK, false},
    {"rook leaving h1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "h1h2", 0, 14, 6, nullptr, 0, "h1", EMPTY, false},
    {"capture on a8 takes Black's long right", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 9", "a1a8", 0, 5, 0, nullptr,
     BLACK_OFFSET + ROOK, "a8", ROOK, false},
    {"king step loses both rights", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", "e8d7", 0, 3, 6, nullptr, 0, "e8", EMPTY,
     false},
    {"double step nobody can take", START_FEN, "e2e4", 0, 15, 0, nullptr, 0, "e4", PAWN, false},
    {"double step beside a Black pawn", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 7 40", "e2e4", 0, 0, 0, "e3", 0, "e4", PAWN,
     false},
    {"double step beside a White pawn", "4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 40", "d7d5", 0, 0, 0, "d6", 0, "d5",
     BLACK_OFFSET + PAWN, false},
    {"White takes en passant", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6", MOVE_EN_PASSANT, 0, 0, nullptr, 0, "e5",
     EMPTY, false},
    {"Black takes en passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", MOVE_EN_PASSANT, 0, 0, nullptr, 0, "e4",
     EMPTY, false},
    {"bishop promotion on a light square", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", MOVE_PROMO_BISHOP, 0, 0, nullptr,
     0, "a8", BISHOP_LIGHT, false},
    {"bishop promotion on a dark square", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", MOVE_PROMO_BISHOP, 0, 0, nullptr,
     0, "b8", BISHOP_DARK, false},
    {"Black bishop promotion on a dark square", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1", MOVE_PROMO_BISHOP, 0, 0,
     nullptr, 0, "a1", BLACK_OFFSET + BISHOP_DARK, false},
    {"second queen", "4k3/P7/8/8/8/8/8/Q3K3 w - - 0 1", "a7a8", MOVE_PROMO_QUEEN, 0, 0, nullptr, 0, "a8", QUEEN, true},
    {"second knight is marked for the table to re-check", "4k3/P7/8/8/8/8/8/N3K3 w - - 0 1", "a7a8", MOVE_PROMO_KNIGHT,
     0, 0, nullptr, 0, "a8", KNIGHT, true},
    {"first rook", "4k3/P7/8/8/8/8/8/N3K3 w - - 0 1", "a7a8", MOVE_PROMO_ROOK, 0, 0, nullptr, 0, "a8", ROOK, false},
    {"capturing promotion on a rook's home", "4k3/8/8/8/8/8/1p6/R3K3 b Q - 3 1", "b2a1", MOVE_PROMO_KNIGHT, 0, 0,
     nullptr, ROOK, "a1", BLACK_OFFSET + KNIGHT, false},
    {"quiet knight move counts on", "4k3/8/8/8/8/8/8/1N2K3 w - - 17 30", "b1c3", 0, 0, 18, nullptr, 0, "c3", KNIGHT,
     false},
};

TEST(MakeMove, SpecialMovesAndTheirUndo) {
    for (const MoveCase& c : CASES) {
        SCOPED_TRACE(c.what);
        read_fen(c.fen);
        static Board before;
        std::memcpy(&before, &board, sizeof board);
        // A copy, since the old record stays in the stack below the new one and must come back
        // unchanged.
        const PositionInfo record = *pos;
        const int count = rep_count;
        const uint64_t white_nodes = nodes_white, black_nodes = nodes_black;
        // Has to be read before the move, which flips the side to move.
        const bool white = board.side_to_move == White;
        const Move m = move_of(c.move, c.special);

        make(m);
        EXPECT_EQ(pos, ply_stack + 1);
        EXPECT_EQ(pos->castling, c.castling);
        EXPECT_EQ(pos->fifty_count, c.fifty);
        EXPECT_EQ(pos->ep_square, c.ep ? sq(c.ep) : 0);
        EXPECT_EQ(pos->captured, c.captured);
        EXPECT_EQ(pos->move, uint16_t(m));
        EXPECT_EQ(board.squares[sq(c.square)], c.code);
        EXPECT_EQ((pos->material_index & MATERIAL_OUTSIDE) != 0, c.outside);
        EXPECT_EQ(rep_count, count + 1);
        // The list includes the current position, so rep_count is the index of its last entry, not
        // the number of entries.
        EXPECT_EQ(rep_keys[rep_count], pos->hash_key);
        EXPECT_EQ(nodes_white - white_nodes, white ? 1u : 0u);
        EXPECT_EQ(nodes_black - black_nodes, white ? 0u : 1u);
        expect_matches_fresh_setup();

        unmake(m);
        EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0);
        EXPECT_EQ(pos, ply_stack);
        EXPECT_EQ(std::memcmp(&record, pos, sizeof record), 0);
        EXPECT_EQ(rep_count, count);
    }
}

TEST(MakeMove, NullMovePassesAndComesBack) {
    read_fen("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 3 1");
    // Recognisable values, to tell apart what the null move copies, negates and clears.
    pos->eval_score = 37;
    pos->positional_score = -12;
    pos->lazy_margin = 4;
    pos->eval_flags = 0xf3;
    static Board before;
    std::memcpy(&before, &board, sizeof board);
    const PositionInfo record = *pos;
    const uint64_t null_nodes = nodes_null;

    make_null_move();
    EXPECT_EQ(pos, ply_stack + 1);
    EXPECT_EQ(board.side_to_move, Black);
    EXPECT_EQ(pos->move, 0);
    EXPECT_EQ(pos->ep_square, 0);
    EXPECT_EQ(pos->fifty_count, 4);
    // Both changes are exclusive-ors: the turn passes, and the e-file en-passant key (index 4)
    // drops out with the lost square.
    EXPECT_EQ(pos->hash_key, record.hash_key ^ side_key ^ ep_keys[4]);
    EXPECT_EQ(pos->pawn_key, record.pawn_key);
    EXPECT_EQ(pos->white_attacks, record.white_attacks);
    EXPECT_EQ(pos->black_attacks, record.black_attacks);
    // The score is seen from the side to move, so 37 turns into -37, less the tempo.
    EXPECT_EQ(pos->eval_score, -NULL_MOVE_TEMPO - 37);
    EXPECT_EQ(pos->positional_score, -12);
    EXPECT_EQ(pos->lazy_margin, 4);
    EXPECT_EQ(pos->eval_flags & (MAT_WHITE_PIECES | MAT_BLACK_PIECES), 0);
    // The full flags are kept in the parent record, which lets the take-back restore them even
    // after they are overwritten.
    EXPECT_EQ(ply_stack[0].saved_flags, 0xf3);
    EXPECT_EQ(rep_keys[rep_count], pos->hash_key);
    EXPECT_EQ(nodes_null, null_nodes + 1);
    expect_matches_fresh_setup();

    ply_stack[0].eval_flags = 0;  // the search may re-evaluate in between
    unmake_null_move();
    EXPECT_EQ(pos, ply_stack);
    EXPECT_EQ(ply_stack[0].eval_flags, 0xf3);
    EXPECT_EQ(board.side_to_move, White);
    EXPECT_EQ(std::memcmp(&before, &board, sizeof board), 0);
    EXPECT_EQ(rep_count, 0);
}

// A game far longer than the ply stack fits once the records before the
// last irreversible move are dropped; repetitions within the kept part
// still show in the list.
TEST(MakeMove, RebasedStackKeepsTheReversibleTail) {
    read_fen("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
    // Four plies that bring the knight and king home again, so the position repeats every fourth
    // ply and no pawn move or capture resets the count.
    const Move shuffle[4] = {move_of("g1f3"), move_of("e8d8"), move_of("f3g1"), move_of("d8e8")};
    make(move_of("e2e3"));
    make(move_of("e8d7"));
    make(move_of("e3e4"));
    make(move_of("d7e8"));
    const uint64_t start_key = pos->hash_key;
    for (int i = 0; i < 1500; ++i) {
        // Checked before each move, so the stack never grows past 601 records above its base.
        if (pos - ply_stack > 600) {
            const int fifty = pos->fifty_count;
            const uint64_t key = pos->hash_key;
            rebase_ply_stack();
            // The count is capped, so it also limits how many records are kept: with the cap at
            // 255, the first shift happens at offset 601 and leaves pos at offset 255.
            ASSERT_EQ(pos - ply_stack, fifty);
            ASSERT_EQ(pos->hash_key, key);
            ASSERT_EQ(rep_count, fifty);
        }
        make(shuffle[i % 4]);
    }
    // Whole shuffle cycles return to the position they started from.
    EXPECT_EQ(pos->hash_key, start_key);
    // The repetition list and the ply stack must have been shifted by the same amount, or their
    // keys would no longer pair up index by index.
    for (int i = 0; i <= rep_count; ++i) EXPECT_EQ(rep_keys[i], ply_stack[i].hash_key);
    EXPECT_EQ(rep_keys[rep_count - 4], pos->hash_key);
    // The count stopped at its largest value instead of wrapping.
    EXPECT_EQ(ply_stack[0].fifty_count, FIFTY_COUNT_MAX);
    EXPECT_EQ(pos->fifty_count, FIFTY_COUNT_MAX);
    expect_matches_fresh_setup();
}

}  // namespace
