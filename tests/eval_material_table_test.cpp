// The material table: worked values, draw scales, scale bytes and flags, and
// the out-of-table handling of material_lookup.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "tests/support/board_support.h"
#include "tests/support/material_support.h"

namespace {

constexpr uint8_t ending(int code) { return uint8_t(code << 2); }
constexpr uint8_t WP = MAT_WHITE_PIECES, BP = MAT_BLACK_PIECES, BOTH = WP | BP;
constexpr uint8_t WLM = MAT_WHITE_LONE_MINOR, BLM = MAT_BLACK_LONE_MINOR;

struct EntryCase {
    const char* men;
    int phase, value, scale, flags;
};

const EntryCase ENTRY_CASES[] = {
    // Pawn endings: scale 192 - 8m, one pawn selects the single-pawn rule.
    {"", 0, 0, 192, 0},
    {"P", 0, 125, 184, ending(ENDING_ONE_PAWN)},
    {"p", 0, -125, 184, ending(ENDING_ONE_PAWN)},
    // Phase 6 lies between the phase-8 and phase-0 values (1025 and 1150).
    {"Q", 6, 1056, 128, WP},
    {"q", 6, -1056, 128, BP},
    // A lone minor without pawns cannot win; it is no piece for the null move.
    {"N", 1, 0, 128, WLM},
    {"d", 1, 0, 128, BLM},
    // Two knights: White keeps 3/10 against a pawn, Black never does.
    {"NN", 2, 0, 128, WP},
    {"NNp", 2, 159, 128, WP},
    {"nnP", 2, 0, 128, BP},
    {"NNPp", 2, 660, 128, WP},
    // Rook against a minor without pawns: 1/10 against a bishop, 2/10 against a knight.
    {"Rb", 4, 23, 128, WP | BLM},
    {"Rn", 4, 52, 128, WP | BLM},
    {"RP", 3, 709, 128, WP},
    {"Rp", 3, 471, 128, WP},
    // Bishop and knight mate: full value, corner rule.
    {"NB", 2, 680, 128, WP | MAT_KBNK},
    {"nd", 2, -680, 128, BP | MAT_KBNK},
    // The single-pawn code allows a Black rook but no White one.
    {"rP", 3, -471, 128, BP | ending(ENDING_ONE_PAWN)},
    // Rook endings: 8/10 with one pawn against none, scale 96 + 2m.
    {"RPr", 6, 89, 98, BOTH | ending(ENDING_ROOKS)},
    {"RPPr", 6, 224, 100, BOTH | ending(ENDING_ROOKS)},
    // Bishops: opposite colours 48 + 4m, same colour 120 + 2m.
    {"BPPPPdppp", 2, 121, 64, WLM | BLM | ending(ENDING_BISHOPS_OPPOSITE)},
    {"BPbP", 2, 242, 124, WLM | BLM | ending(ENDING_BISHOPS_SAME)},
    // One knight each: 128 + m; knight against bishop has its own code.
    {"NPn", 2, 37, 129, WLM | BLM | ending(ENDING_KNIGHTS)},
    {"Nb", 2, 0, 128, WLM | BLM | ending(ENDING_KNIGHT_BISHOP)},
    // With more than four pawns on a side a lone minor counts as a piece.
    {"NPPPPPppp", 1, 602, 128, WP | WLM},
    {"NPPPPP", 1, 971, 128, WP | WLM},
    {"QPq", 12, 73, 113, BOTH | ending(ENDING_QUEENS)},
    // Rook and bishop each: opposite bishops 112 + m, same bishops unchanged.
    {"RBrd", 8, 0, 112, BOTH},
    {"RBrdPp", 8, 0, 113, BOTH},
    {"RBrb", 8, 0, 128, BOTH},
    // Larger sets without pawns.
    {"Qn", 7, 727, 128, WP | BLM},
    {"QNBr", 11, 1078, 128, BOTH},
    {"RRr", 9, 513, 128, BOTH},
    {"QNrr", 13, 76, 128, BOTH},
    {"QBrr", 13, 195, 128, BOTH},
    {"RNNBrnb", 11, 91, 128, BOTH},
    // Middlegame sets.
    {"QRNBDPPPPPPPPqrrnbdpppppppp", 27, -401, 128, BOTH},
    {"RNBDPPPPPPPPrnndpppppppp", 12, 44, 128, BOTH},
};

TEST(MaterialTable, WorkedEntries) {
    for (const EntryCase& c : ENTRY_CASES) {
        MaterialIndex m = signature(c.men);
        const MaterialEntry& e = material_table[m >> 8];
        EXPECT_EQ(phase_of(m), c.phase) << c.men;
        EXPECT_EQ(e.value, c.value) << c.men;
        EXPECT_EQ(e.scale, c.scale) << c.men;
        EXPECT_EQ(e.flags, c.flags) << c.men;
    }
}

TEST(MaterialTable, InitialSetIsTheLastEntry) {
    MaterialIndex m = signature("QRRNNBDPPPPPPPPqrrnnbdpppppppp");
    EXPECT_EQ(m >> 8, MaterialIndex(MATERIAL_TABLE_SIZE - 1));
    EXPECT_EQ(phase_of(m), 32);
    EXPECT_EQ(material_table[m >> 8].value, 0);
    EXPECT_EQ(material_table[m >> 8].flags, BOTH);
}

// Swapping the colours of every piece negates the value and swaps the flag
// bits, except for two knights against pawns, where only White keeps chances.
TEST(MaterialTable, ColourSwapNegatesEveryEntry) {
    constexpr int RADIX[12] = {2, 2, 3, 3, 2, 2, 2, 2, 3, 3, 9, 9};
    auto swap_flags = [](int f) {
        int pieces = (f & WP) >> 1 | (f & BP) << 1;
        int minors = (f & WLM) << 1 | (f & BLM) >> 1;
        return (f & (MAT_ENDING_MASK | MAT_KBNK)) | pieces | minors;
    };
    int digits[12] = {}, failures = 0;
    for (int i = 0; i < MATERIAL_TABLE_SIZE && failures < 5; ++i) {
        int swapped_index = 0, place = 1;
        // The same kind of the other colour (bishops keep their square colour).
        constexpr int PARTNER[12] = {1, 0, 3, 2, 6, 7, 4, 5, 9, 8, 11, 10};
        for (int d = 0; d < 12; ++d) {
            swapped_index += digits[PARTNER[d]] * place;
            place *= RADIX[d];
        }
        const MaterialEntry& e = material_table[i];
        const MaterialEntry& s = material_table[swapped_index];
        int others = 0;
        for (int d = 0; d < 8; ++d) others += digits[d];
        // Two bare knights against pawns, of either colour.
        auto knights = [&](int own_n, int their_n, int own_p, int their_p) {
            return digits[own_n] == 2 && digits[their_n] == 0 && digits[own_p] == 0 && digits[their_p] > 0;
        };
        bool knights_against_pawns = others == 0 && (knights(8, 9, 10, 11) || knights(9, 8, 11, 10));
        bool one_pawn_code = ending_code(e.flags) == ENDING_ONE_PAWN || ending_code(s.flags) == ENDING_ONE_PAWN;
        bool symmetric = e.value == -s.value && e.scale == s.scale && (one_pawn_code || e.flags == swap_flags(s.flags));
        if (!symmetric && !knights_against_pawns) {
            ADD_FAILURE() << "index " << i << " value " << e.value << " vs " << s.value;
            ++failures;
        }
        for (int d = 0; d < 12 && ++digits[d] == RADIX[d]; ++d) digits[d] = 0;
    }
}

class MaterialLookup : public ::testing::Test {
protected:
    void TearDown() override { read_fen(START_FEN); }
};

TEST_F(MaterialLookup, SecondQueenUsesTheFallbackUntilItLeaves) {
    read_fen("1r6/P6k/8/8/8/8/8/3QK3 w - - 0 1");
    make_move<White>(move_of("a7a8", MOVE_PROMO_QUEEN));
    ASSERT_TRUE(pos->material_index & MATERIAL_OUTSIDE);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    EXPECT_TRUE(pos->material_index & MATERIAL_OUTSIDE);
    EXPECT_EQ(pos->eval_flags, BOTH);
    MaterialInfo m = material_lookup();
    EXPECT_EQ(m.value, 2 * 975 - 500);
    EXPECT_EQ(m.scale, 128);

    make_move<Black>(move_of("b8a8"));
    ASSERT_TRUE(pos->material_index & MATERIAL_OUTSIDE);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    EXPECT_EQ(pos->material_index, signature("Qr"));
    EXPECT_EQ(material_lookup().value, material_table[signature("Qr") >> 8].value);
}

TEST_F(MaterialLookup, SecondKnightByPromotionReturnsToTheTable) {
    read_fen("8/P6k/8/8/8/8/8/2N1K3 w - - 0 1");
    make_move<White>(move_of("a7a8", MOVE_PROMO_KNIGHT));
    ASSERT_TRUE(pos->material_index & MATERIAL_OUTSIDE);
    MaterialInfo m = material_lookup();
    EXPECT_EQ(pos->material_index, signature("NN"));
    EXPECT_EQ(m.value, 0);
    EXPECT_EQ(pos->eval_flags, WP);
}

struct OutsideCase {
    const char* fen;
    int value;
    uint8_t flags;
};

// Sets the table cannot index, straight from the set-up. Nine White pawns
// next to a full Black army would index past the end of the table.
const OutsideCase OUTSIDE_CASES[] = {
    {"4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1", 975, WP},
    {"4k3/8/8/8/8/2B5/8/B3K3 w - - 0 1", 650, WP},  // two dark-squared bishops
    {"rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 100, BOTH},
    {"4k3/8/8/8/8/8/8/RRR1K2q b - - 0 1", 1500 - 975, BOTH},
    {"3qkq2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 650 + 50 - 1950, BOTH},  // both bishop colours
};

TEST_F(MaterialLookup, FallbackOutsideTheTable) {
    for (const OutsideCase& c : OUTSIDE_CASES) {
        read_fen(c.fen);
        MaterialInfo m = material_lookup();
        EXPECT_EQ(m.value, c.value) << c.fen;
        EXPECT_EQ(m.scale, 128) << c.fen;
        EXPECT_EQ(pos->eval_flags, c.flags) << c.fen;
    }
}

}  // namespace
