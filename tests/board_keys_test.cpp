#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

#include "board/castling.h"
#include "board/keys.h"
#include "board/mtwist.h"
#include "tests/support/board_support.h"

namespace {

// The keys in the order they are drawn.
uint64_t drawn_key(int n) {
    if (n == 0) return side_key;
    if (n <= 4) return castle_keys[1 << (n - 1)];
    if (n < 5 + 1024) return piece_keys[(n - 5) / 64][(n - 5) % 64];
    return ep_keys[n - 5 - 1024];
}

// The library's MT19937 loaded with the linear-congruential seeding; its
// outputs are the standard generator's, block after block.
std::vector<uint32_t> reference_outputs(int blocks) {
    std::ostringstream state;
    uint32_t word = KEY_SEED;
    for (int i = 0; i < 624; ++i) {
        state << word << ' ';
        word *= 69069u;
    }
    state << 624;  // position in the block: regenerate before the first output
    std::mt19937 generator;
    std::istringstream in(state.str());
    in >> generator;
    std::vector<uint32_t> outputs(624 * blocks);
    for (auto& output : outputs) output = generator();
    return outputs;
}

TEST(Keys, DrawOrderFollowsTheGeneratorAcrossBlockEnds) {
    const std::vector<uint32_t> out = reference_outputs(4);
    auto key = [&](int high, int low) { return uint64_t(out[high]) << 32 | (low < 0 ? 0 : out[low]); };
    struct Case {
        int key_number;  // 1-based, as drawn
        uint64_t expected;
    } const cases[] = {
        {1, key(1, 2)},  // output 0 of the first block is passed over
        {2, key(4, 5)},
        {3, key(7, 8)},
        {208, key(622, 623)},  // the first block ends exactly
        {209, key(624, 625)},  // a fresh block is taken without a skip
        {210, key(627, 628)},
        {416, key(624 + 621, 624 + 622)},
        {417, key(624 + 623, 1248)},  // the key straddles two blocks
        {418, key(1248 + 2, 1248 + 3)},
        {624, key(1248 + 620, 1248 + 621)},
        {625, key(1248 + 623, -1)},  // low half zero: piece_keys[9][43]
        {626, key(1872, 1873)},
        {627, key(1872 + 3, 1872 + 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(drawn_key(c.key_number - 1), c.expected) << "key " << c.key_number;
    EXPECT_EQ(piece_keys[9][43] & 0xffffffffu, 0u);
    EXPECT_NE(piece_keys[9][43], 0u);
}

TEST(Keys, CastleKeysAreLinearInTheRights) {
    EXPECT_EQ(castle_keys[0], 0u);
    for (int rights = 0; rights < 16; ++rights)
        for (int other = 0; other < 16; ++other)
            EXPECT_EQ(castle_keys[rights] ^ castle_keys[other], castle_keys[rights ^ other]);
    EXPECT_NE(castle_keys[1], castle_keys[2]);
}

TEST(Keys, PositionKeysComposeFromTheTables) {
    read_fen(START_FEN);
    const uint64_t start = pos->hash_key;
    uint64_t expected = side_key ^ castle_keys[15];
    uint64_t pawns =
        PAWN_KEY_BASE ^ castle_keys[15] ^ piece_keys[KING][sq("e1")] ^ piece_keys[BLACK_OFFSET + KING][sq("e8")];
    for (Square s = 0; s < 64; ++s) {
        const int code = board.squares[s];
        if (!code) continue;
        expected ^= piece_keys[code][s];
        if (piece_kind(code) == PAWN) pawns ^= piece_keys[code][s];
    }
    EXPECT_EQ(start, expected);
    EXPECT_EQ(pos->pawn_key, pawns);

    // The side to move enters the position key only.
    read_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(pos->hash_key, start ^ side_key);
    EXPECT_EQ(pos->pawn_key, pawns);

    // So does a usable en-passant square.
    read_fen("4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1");
    const uint64_t with_ep = pos->hash_key, pawn_with_ep = pos->pawn_key;
    ASSERT_EQ(pos->ep_square, sq("e6"));
    read_fen("4k3/8/8/3Pp3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(with_ep ^ pos->hash_key, ep_keys[4]);
    EXPECT_EQ(pawn_with_ep, pos->pawn_key);

    // Without pawns the kings and the base constant remain.
    read_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(pos->pawn_key, PAWN_KEY_BASE ^ piece_keys[KING][sq("e1")] ^ piece_keys[BLACK_OFFSET + KING][sq("e8")]);
}

}  // namespace

// A Chess960 right keys its rook's file: the same men and rights with another
// castling rook are another position, and the corner rooks add nothing.
TEST(Keys, CastlingRookFilesAreInTheKey) {
    chess960 = true;
    read_fen("4k3/8/8/8/8/8/8/RR2K3 w A - 0 1");
    const uint64_t outer = pos->hash_key;
    EXPECT_EQ(pos->castling, CASTLE_WHITE_LONG);
    read_fen("4k3/8/8/8/8/8/8/RR2K3 w B - 0 1");
    EXPECT_EQ(pos->castling, CASTLE_WHITE_LONG);
    EXPECT_NE(pos->hash_key, outer);
    read_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    const uint64_t shredder = pos->hash_key;
    chess960 = false;
    read_fen(START_FEN);
    EXPECT_EQ(pos->hash_key, shredder);
}
