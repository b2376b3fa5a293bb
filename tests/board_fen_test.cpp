/*
 * Feeds FEN texts to read_fen and checks the global state it leaves, the warnings it prints and
 * the text position it returns. Nearly every test goes through read_capturing and then looks at
 * board, pos and position_broken, which hold the result of the latest read only. The chess960 flag
 * is global too and decides how the castling field is read and written, so a test that sets it
 * clears it again. The last test reads cut-off and random texts from heap copies of exact size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/castling.h"
#include "eval/material.h"
#include "tests/support/board_support.h"

namespace {

// What read_fen printed, with the text position it returned.
struct Reading {
    std::string output;
    // Points into the caller's text, so it may be used only while that text exists.
    const char* rest;
};

Reading read_capturing(const char* text) {
    ::testing::internal::CaptureStdout();
    // The read needs a statement of its own before the return: the elements in the braces are
    // evaluated from left to right, so a call placed there would run after the output had been
    // fetched.
    const char* rest = read_fen(text);
    // Fetching the output also ends the capture, which must happen before the next one can start.
    return {::testing::internal::GetCapturedStdout(), rest};
}

struct FenCase {
    const char* what;
    const char* fen;
    const char* output;  // every line printed, in order
    int side;
    // One bit for each right, in the order KQkq: 1, 2, 4 and 8. Kkq without Q is 1 + 4 + 8 = 13.
    int castling;
    // The square number, file + 8 * rank counted from 0: e3 is 4 + 8 * 2 = 20 and e6 is 4 + 8 * 5
    // = 44. 0 means none, which is free for this because a1 can never be an en passant square.
    int ep;
    // Values above 255 are expected as 255, not wrapped round: as a plain byte 256 would become 0
    // and 300 would become 44.
    int fifty;
    // A warning alone does not set this. Wrong king counts, too many men and pawns on the first or
    // last rank do; illegal castling rights and a king that could be captured are reported, but
    // the position stays usable.
    bool broken;
};

// An en passant square is kept only if a pawn of the side to move can take there, the pawn that
// passed is in place, and both its start square and the target are empty. In the case with too
// many men, 8 + 3 = 11 knights, 8 + 1 = 9 pawns and one king make 21 men, so each of the three
// limits gives its own line.
const FenCase CASES[] = {
    {"start position", START_FEN, "", White, 15, 0, 0, false},
    {"empty board", "8/8/8/8/8/8/8/8 w - - 0 1",
     "info string error positional: king white != 1\ninfo string error positional: king black != 1\n", White, 0, 0, 0,
     true},
    {"ep square nobody can take", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "", Black, 15, 0, 0,
     false},
    {"ep square a Black pawn can take", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "", Black, 15,
     20, 0, false},
    {"ep square for White", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "", White, 0, 44, 0, false},
    {"ep square on the wrong rank", "4k3/8/8/8/8/8/3P4/4K3 w - e3 0 1", "", White, 0, 0, 0, false},
    {"ep square without the pawn that passed", "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "", White, 0, 0, 0, false},
    {"ep square with the start square occupied", "4k3/4n3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "", White, 0, 0, 0, false},
    {"ep square itself occupied", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", "", White, 0, 0, 0, false},
    {"ep square for the side not to move", "4k3/8/8/3Pp3/8/8/8/4K3 b - e6 0 1", "", Black, 0, 0, 0, false},
    {"ep square out of range", "4k3/8/8/3Pp3/8/8/8/4K3 w - z9 0 1", "", White, 0, 0, 0, false},
    // 0xff is -1 as a signed byte: (-1 - 'a') + 8 * ('C' - '1') = 46, g6, on every system.
    {"ep square from a byte above 127",
     "4k3/8/8/5Pp1/8/8/8/4K3 w - \xff"
     "C 0 1",
     "", White, 0, 46, 0, false},
    {"h1 rook missing", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1",
     "info string error positional: illegal castling\n", White, 14, 0, 0, false},
    {"several rights without their men: one warning", "1nbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBK1BNR w KQkq - 0 1",
     "info string error positional: illegal castling\n", White, 0, 0, 0, false},
    {"rights in another order are none", "r3k2r/8/8/8/8/8/8/R3K2R b kqKQ - 0 1", "", Black, 0, 0, 0, false},
    {"partial rights", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "", White, 13, 0, 0, false},
    {"White to move and the Black king in check", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",
     "info string error positional: white captures king\n", White, 0, 0, 0, false},
    {"Black to move and the White king in check", "4k3/8/8/8/8/8/8/q3K3 b - - 0 1",
     "info string error positional: black captures king\n", Black, 0, 0, 0, false},
    {"half-move clock stops at the byte's largest value", "4k3/8/8/8/8/8/8/4K3 w - - 300 1", "", White, 0, 0, 255,
     false},
    {"half-move clock of 256 is no 0", "4k3/8/8/8/8/8/8/4K3 w - - 256 1", "", White, 0, 0, 255, false},
    {"half-move clock far past the byte", "4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", "", White, 0, 0, 255,
     false},
    {"negative half-move clock", "4k3/8/8/8/8/8/8/4K3 w - - -5 1", "", White, 0, 0, 0, false},
    {"half-move clock at the byte's largest value", "4k3/8/8/8/8/8/8/4K3 w - - 255 1", "", White, 0, 0, 255, false},
    {"half-move clock without digits", "4k3/8/8/8/8/8/8/4K3 w - - x 1", "", White, 0, 0, 0, false},
    {"pawn on the eighth rank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
     "info string error positional: pawn rank one or eight\n", White, 0, 0, 0, true},
    {"nine pawns and too many men", "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/P2NK1NN w - - 0 1",
     "info string error positional: knight white > 10\n"
     "info string error positional: pawn white > 8\n"
     "info string error positional: piece white > 16\n"
     "info string error positional: pawn rank one or eight\n",
     White, 0, 0, 0, true},
    {"ten queens", "qqqqkqqq/qqq5/8/8/8/8/8/4K3 b - - 0 1", "info string error positional: queen black > 9\n", Black, 0,
     0, 0, true},
    {"two kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "info string error positional: king white != 1\n", White, 0, 0, 0,
     true},
    {"surplus on a rank and unknown letters", "4k3/8/8/8/8/8/xyz8PP/4K3 w - - 0 1", "", White, 0, 0, 0, false},
    {"fields missing after the side", "4k3/8/8/8/8/8/8/4K3 b", "", Black, 0, 0, 0, false},
};

TEST(Fen, FieldsWarningsAndBrokenPositions) {
    // Nothing is reset between the cases, so a field that a read failed to set would show the
    // value of the case before: the empty board must turn the 15 of the start position into 0.
    for (const FenCase& c : CASES) {
        SCOPED_TRACE(c.what);
        const Reading reading = read_capturing(c.fen);
        EXPECT_EQ(reading.output, c.output);
        EXPECT_EQ(board.side_to_move, c.side);
        // The position read is the bottom of the ply stack, not a further ply on top of the last
        // one.
        EXPECT_EQ(pos, ply_stack);
        EXPECT_EQ(pos->castling, c.castling);
        EXPECT_EQ(pos->ep_square, c.ep);
        EXPECT_EQ(pos->fifty_count, c.fifty);
        EXPECT_EQ(position_broken, c.broken);
        // The repetition history starts afresh, with the key of the new position as its first
        // entry.
        EXPECT_EQ(rep_count, 0);
        EXPECT_EQ(rep_keys[0], pos->hash_key);
    }
}

// With UCI_Chess960 the castling field names rook files (Shredder-FEN) or
// takes K and Q for the outermost rook (X-FEN); a right that names no usable
// rook is dropped with a warning naming the problem.
struct Chess960FenCase {
    const char* what;
    const char* fen;
    const char* output;
    // A dropped right leaves its bit clear and the others stand: for HAB the third letter is
    // refused and 3, h1 and a1, remains.
    int castling;
    const char* rooks;  // the rook square of each right held, in bit order
};

// Upper-case letters name White's rooks and lower-case ones Black's. K and Q mean the outermost
// rook on their side of the king, so an inner rook needs its file letter: with rooks on a1, b1 and
// h1, KB gives h1 and b1. The king need not stand on the e-file, but it must be on its back rank.
const Chess960FenCase CHESS960_CASES[] = {
    {"Shredder-FEN of the standard start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "", 15,
     "h1a1h8a8"},
    {"X-FEN of the standard start", START_FEN, "", 15, "h1a1h8a8"},
    {"X-FEN of a Chess960 start", "qrnbnkbr/pppppppp/8/8/8/8/PPPPPPPP/QRNBNKBR w KQkq - 0 1", "", 15, "h1b1h8b8"},
    {"an inner rook by its file, the outer by K", "rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", "", 15, "h1b1h8b8"},
    {"Q for a rook beside the king on g1", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQ - 0 1", "", 3, "h1f1"},
    {"Q with no rook on that side", "4k3/8/8/8/8/8/8/4K2R w KQ - 0 1",
     "info string error positional: illegal castling: Q names no rook on the back rank for white\n", 1, "h1"},
    {"a file with no rook", "4k3/8/8/8/8/8/8/R3K3 w GA - 0 1",
     "info string error positional: illegal castling: G names no rook on the back rank for white\n", 2, "a1"},
    {"the king's own file", "4k3/8/8/8/8/8/8/4K2R w EH - 0 1",
     "info string error positional: illegal castling: E names no rook on the back rank for white\n", 1, "h1"},
    {"a Black file with only a White rook there", "4k3/8/8/8/8/8/8/4K2R w h - 0 1",
     "info string error positional: illegal castling: h names no rook on the back rank for black\n", 0, ""},
    {"king off the back rank", "4k3/8/8/8/8/8/4K3/R6R w HA - 0 1",
     "info string error positional: illegal castling: H names a right without a king on the back rank for white\n"
     "info string error positional: illegal castling: A names a right without a king on the back rank for white\n",
     0, ""},
    {"more than two rights for one side", "4k3/8/8/8/8/8/8/RR2K2R w HAB - 0 1",
     "info string error positional: illegal castling: B is more than two rights for white\n", 3, "h1a1"},
    {"two rights on one side of the king", "4k3/8/8/8/8/8/8/4K1RR w HG - 0 1",
     "info string error positional: illegal castling: G is a second right on one side of the king for white\n", 1,
     "h1"},
    {"a letter that names nothing", "4k2r/8/8/8/8/8/8/4K3 b hx - 0 1",
     "info string error positional: illegal castling: x is no castling letter\n", 4, "h8"},
};

TEST(Fen, Chess960CastlingFields) {
    // Must be set before the reads, as the same field means something else without it.
    chess960 = true;
    for (const Chess960FenCase& c : CHESS960_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_capturing(c.fen).output, c.output);
        EXPECT_EQ(pos->castling, c.castling);
        std::string rooks;
        // Bit i of the castling field and castling_rights[i] describe the same right, so the
        // squares come out in the order of the expected string.
        for (int i = 0; i < 4; ++i)
            if (pos->castling & 1 << i) {
                const Square s = castling_rights[i].rook_from;
                rooks += char('a' + file_of(s));
                rooks += char('1' + rank_of(s));
            }
        EXPECT_EQ(rooks, c.rooks);
        EXPECT_FALSE(position_broken);
    }
    chess960 = false;
}

// The FEN written back (as "d" shows it) names the castling rooks by file.
TEST(Fen, Chess960FenIsWrittenInShredderForm) {
    chess960 = true;
    read_capturing("rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1");
    // The K and k of the input come back as H and h, the files of the rooks they were resolved to.
    EXPECT_EQ(fen_of_board(), "rr2k2r/8/8/8/8/8/8/RR2K2R w HBhb - 0 1");
    chess960 = false;
    // Read again after the flag is cleared, since the rights were set up under the other rule.
    read_capturing("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(fen_of_board(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
}

// Without the option the field reads as in standard chess: file letters are
// no rights, and KQkq need the king on e1 or e8 and the rooks in the corners.
TEST(Fen, WithoutChess960FileLettersAreNoRights) {
    const Reading shredder = read_capturing("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    // File letters are passed over without a warning, while the K and Q further down are known
    // letters whose king and rooks are not in place, and so they do warn.
    EXPECT_EQ(shredder.output, "");
    EXPECT_EQ(pos->castling, 0);
    const Reading xfen = read_capturing("qrnbnkbr/pppppppp/8/8/8/8/PPPPPPPP/QRNBNKBR w KQkq - 0 1");
    EXPECT_EQ(xfen.output, "info string error positional: illegal castling\n");
    EXPECT_EQ(pos->castling, 0);
}

// The derived state must be that of the squares alone, in every detail.
TEST(Fen, DerivedStateMatchesTheSquares) {
    read_capturing("r1bqk2r/pp1n1ppp/2pbpn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQkq - 4 7");
    // Bishops have different codes for light and dark squares. A square is dark when file + rank,
    // counted from 0, is even: c1 is 2 + 0 and d6 is 3 + 5, while d3 is 3 + 2 and c8 is 2 + 7.
    EXPECT_EQ(board.squares[sq("c1")], BISHOP_DARK);
    EXPECT_EQ(board.squares[sq("d3")], BISHOP_LIGHT);
    EXPECT_EQ(board.squares[sq("c8")], BLACK_OFFSET + BISHOP_LIGHT);
    EXPECT_EQ(board.squares[sq("d6")], BLACK_OFFSET + BISHOP_DARK);
    Bitboard white = 0, black = 0;
    for (Square s = 0; s < 64; ++s) {
        const int code = board.squares[s];
        // Each piece board must have the bit exactly when the square holds that code, so a stray
        // bit fails as well as a missing one. BLACK_PIECES is passed over because its board
        // collects all Black men; it is compared with the collected set after the loop.
        for (int c = 1; c < 16; ++c)
            if (c != BLACK_PIECES) {
                EXPECT_EQ((board.piece_bb[c] >> s) & 1, Bitboard(code == c)) << s << " " << c;
            }
        if (is_white_code(code)) white |= bit(s);
        if (is_black_code(code)) black |= bit(s);
    }
    EXPECT_EQ(board.piece_bb[WHITE_PIECES], white);
    EXPECT_EQ(board.piece_bb[BLACK_PIECES], black);
    EXPECT_EQ(board.occupied, white | black);
    EXPECT_EQ(board.white_king_sq, sq("e1"));
    EXPECT_EQ(board.black_king_sq, sq("e8"));
    EXPECT_EQ(pos->fifty_count, 4);
    EXPECT_EQ(pos->material_index & MATERIAL_OUTSIDE, 0u);
}

// The cases lie on both sides of the limits: two queens, three rooks, three knights or two bishops
// on squares of one colour are outside, while two rooks, two knights or a bishop of each colour
// are inside. The bishops on a1 and c1 both stand on dark squares, those on a6 and g8 both on
// light ones.
TEST(Fen, MaterialOutsideTheTable) {
    const struct {
        const char* fen;
        bool outside;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/RRR1K3 w - - 0 1", true},
        {"rr2k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},  // two dark-squared bishops
        {"4k3/8/8/8/8/8/8/BB2K3 w - - 0 1", false},  // one of each
        {"4kbb1/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"4k1b1/8/b7/8/8/8/8/4K3 w - - 0 1", true},  // two light-squared bishops
        {"nnn1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"nn2k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        read_capturing(c.fen);
        EXPECT_EQ((pos->material_index & MATERIAL_OUTSIDE) != 0, c.outside) << c.fen;
    }
}

TEST(Fen, ReturnedTextPosition) {
    const char* with_moves = "4k3/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2";
    // After the sixth field the blank is skipped too, so the caller can go on directly with the
    // word that follows.
    EXPECT_STREQ(read_capturing(with_moves).rest, "moves e1e2");
    const char* exact = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
    // Compares addresses, not characters: a text that is used up must give the position of its own
    // terminator, also when fields are missing or blanks trail.
    EXPECT_EQ(read_capturing(exact).rest, exact + std::strlen(exact));
    const char* short_text = "4k3/8/8/8/8/8/8/4K3 w -";
    EXPECT_EQ(read_capturing(short_text).rest, short_text + std::strlen(short_text));
    const char* trailing_blanks = "4k3/8/8/8/8/8/8/4K3 w - - 0   ";
    EXPECT_EQ(read_capturing(trailing_blanks).rest, trailing_blanks + std::strlen(trailing_blanks));
}

// The reads work in pairs: the first sets the side, and the second, with an unknown letter or no
// side field at all, must leave it as it was.
TEST(Fen, SideFieldLeavesTheSideWhenUnrecognised) {
    read_capturing("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    read_capturing("4k3/8/8/8/8/8/8/4K3 x - - 0 1");
    EXPECT_EQ(board.side_to_move, Black);
    read_capturing("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    read_capturing("4k3/8/8/8/8/8/8/4K3");
    EXPECT_EQ(board.side_to_move, White);
}

// Truncations of a real FEN and long runs of arbitrary bytes: nothing is read
// beyond the end of the text (the address sanitizer watches the heap copies).
TEST(Fen, ArbitraryTextIsSafe) {
    const std::string full = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    // Both ends count: length 0 is the empty text and the last one is the full FEN.
    for (std::size_t length = 0; length <= full.size(); ++length) {
        const std::string cut = full.substr(0, length);
        // The copy is exactly as long as the text and its terminator, so reading one byte further
        // leaves the allocation.
        char* text = new char[length + 1];
        std::memcpy(text, cut.c_str(), length + 1);
        const Reading reading = read_capturing(text);
        // The returned position may be the terminator at the furthest. It points into the copy and
        // is therefore checked before the copy is freed.
        EXPECT_GE(reading.rest, text);
        EXPECT_LE(reading.rest, text + length);
        delete[] text;
    }
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 6; ++trial) {
        // Trials 0 to 2 use the long texts and 3 to 5 the short ones; since odd and even trials
        // differ in their characters, both kinds occur at both lengths.
        const std::size_t length = trial < 3 ? 100000 : 64;
        std::string garbage(length, ' ');
        for (char& c : garbage) {
            const uint32_t r = random();
            // No zero byte can arise, so the text ends only at its last byte. Odd trials take 1 +
            // r % 255, which is 1 to 255; even trials pick from 31 characters that occur in FEN,
            // and r % 31 stops short of the literal's terminator.
            c = trial % 2 ? char(1 + r % 255) : "pnbrqkPNBRQK12345678/ wb-KQkqe3"[r % 31];
        }
        char* text = new char[length + 1];
        std::memcpy(text, garbage.c_str(), length + 1);
        const Reading reading = read_capturing(text);
        EXPECT_LE(reading.rest, text + length);
        delete[] text;
    }
}

}  // namespace
