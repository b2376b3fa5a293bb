// The position command, move text and moves played outside the search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/game.h"
#include "tests/support/board_support.h"
#include "tests/support/long_game_support.h"
#include "uci/move_text.h"
#include "uci/position_cmd.h"

namespace {

// Runs position commands and move texts through the engine and compares the outcome with a
// position set up directly from an expected FEN. The engine keeps its position in globals, the
// board and the ply entry that pos points at, so a test copies the wanted state into a Snapshot
// before it sets up the position under test. The fixture starts a new game before each of its
// tests, and parse_position then sets a base position or plays moves on the current one. Further
// tests check move words, broken positions, node counters and a game longer than the ply stack.
struct Snapshot {
    uint8_t squares[64];
    uint8_t side_to_move;
    uint64_t hash_key, pawn_key;
    uint8_t castling, ep_square;
};

Snapshot snapshot() {
    Snapshot s;
    std::memcpy(s.squares, board.squares, 64);
    s.side_to_move = board.side_to_move;
    s.hash_key = pos->hash_key;
    s.pawn_key = pos->pawn_key;
    s.castling = pos->castling;
    s.ep_square = pos->ep_square;
    return s;
}

// Leaves the FEN on the global board, so the caller must set up its own position after this call
// and before it runs the command under test.
Snapshot snapshot_of_fen(const char* fen) {
    read_fen(fen);
    return snapshot();
}

// Comparing both keys asks more than equal squares: a key reached by playing moves must equal the
// one read_fen gives for the same position. The fifty-move count and the move number are not part
// of a Snapshot, so a difference in them goes unnoticed here.
void expect_same(const Snapshot& got, const Snapshot& want) {
    EXPECT_EQ(std::memcmp(got.squares, want.squares, 64), 0) << "board " << fen_of_board();
    EXPECT_EQ(got.side_to_move, want.side_to_move);
    EXPECT_EQ(got.hash_key, want.hash_key);
    EXPECT_EQ(got.pawn_key, want.pawn_key);
    EXPECT_EQ(got.castling, want.castling);
    EXPECT_EQ(got.ep_square, want.ep_square);
}

class PositionCommand : public testing::Test {
protected:
    void SetUp() override { new_game(); }
};

TEST(MoveText, ToText) {
    // The longest text is a promotion such as "e7e8q", five characters and the closing zero.
    char buffer[6];
    EXPECT_STREQ(move_to_text(0, buffer), "0000");
    EXPECT_STREQ(move_to_text(make_move_word(sq("e7"), sq("e8"), MOVE_PROMO_QUEEN), buffer), "e7e8q");
    EXPECT_STREQ(move_to_text(make_move_word(sq("b2"), sq("a1"), MOVE_PROMO_KNIGHT), buffer), "b2a1n");
    EXPECT_STREQ(move_to_text(make_move_word(sq("a7"), sq("a8"), MOVE_PROMO_BISHOP), buffer), "a7a8b");
    EXPECT_STREQ(move_to_text(make_move_word(sq("h2"), sq("h1"), MOVE_PROMO_ROOK), buffer), "h2h1r");
    EXPECT_STREQ(move_to_text(make_move_word(sq("e1"), sq("g1"), MOVE_CASTLE), buffer), "e1g1");
    EXPECT_STREQ(move_to_text(make_move_word(sq("e5"), sq("d6"), MOVE_EN_PASSANT), buffer), "e5d6");
    // Bits above the move itself must not reach the text: with the upper half and the marker set,
    // the word still reads h8a1.
    EXPECT_STREQ(move_to_text(make_move_word(sq("h8"), sq("a1")) | 0xabcd0000 | MOVE_MARKER, buffer), "h8a1");
}

// The text holds only squares, so the code comes from what stands on them: e1g1 is castling
// because a king with the right moves two files, while e1f1 is an ordinary step.
TEST_F(PositionCommand, TextToMoveTakesCodesFromThePosition) {
    read_fen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    EXPECT_EQ(text_to_move("e1g1"), make_move_word(sq("e1"), sq("g1"), MOVE_CASTLE));
    EXPECT_EQ(text_to_move("e1c1"), make_move_word(sq("e1"), sq("c1"), MOVE_CASTLE));
    EXPECT_EQ(text_to_move("e1f1"), make_move_word(sq("e1"), sq("f1")));
    EXPECT_EQ(text_to_move("e5d6"), make_move_word(sq("e5"), sq("d6"), MOVE_EN_PASSANT));
    EXPECT_EQ(text_to_move("a1d1"), make_move_word(sq("a1"), sq("d1")));
    // A rook moving two files is no castling, a king on d6 no en passant.
    EXPECT_EQ(text_to_move("h1f1"), make_move_word(sq("h1"), sq("f1")));
    // Text that is too short, off the board, in capitals, without a change of square or with a
    // leading blank gives 0, the word that move_to_text writes as "0000".
    for (const char* bad : {"", "e", "e2", "e2e", "i1a3", "e9e4", "e2e0", "E2E4", "a1a1", " e2e4"})
        EXPECT_EQ(text_to_move(bad), 0u) << '"' << bad << '"';
}

// With UCI_Chess960 castling reads and writes as the king taking its own
// rook, for both rights and both colours; a king's two-square step is then
// no castling, and king takes rook without a right is an ordinary word.
TEST_F(PositionCommand, Chess960CastlingText) {
    // The switch is global and outlives the test, so it is set back to false before the closing
    // checks of ordinary castling text.
    chess960 = true;
    read_fen("1r2k1r1/8/8/8/8/8/8/R3K2R w HAgb - 0 1");
    char buffer[6];
    // The word holds the square the king lands on, not the rook's: "e1h1" becomes a castling word
    // from e1 to g1 and must be written back as "e1h1". For "e8g8" the rook already stands on the
    // king's target, so both squares agree.
    struct Case {
        const char *text, *king_to, *written;
    } const cases[] = {{"e1h1", "g1", "e1h1"}, {"e1a1", "c1", "e1a1"}, {"e8g8", "g8", "e8g8"}, {"e8b8", "c8", "e8b8"}};
    for (const Case& c : cases) {
        const Move castle = make_move_word(sq(c.text), sq(c.king_to), MOVE_CASTLE);
        EXPECT_EQ(text_to_move(c.text), castle) << c.text;
        EXPECT_STREQ(move_to_text(castle, buffer), c.written);
    }
    EXPECT_EQ(text_to_move("e1g1"), make_move_word(sq("e1"), sq("g1")));
    EXPECT_EQ(text_to_move("e1c1"), make_move_word(sq("e1"), sq("c1")));
    // Only the a-file right is left to White, so e1h1 has no castling behind it and gets no
    // castling code.
    read_fen("1r2k1r1/8/8/8/8/8/8/R3K2R w Ag - 0 1");
    EXPECT_EQ(text_to_move("e1h1"), make_move_word(sq("e1"), sq("h1")));
    // Other moves keep their codes from the position.
    read_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(text_to_move("e5d6"), make_move_word(sq("e5"), sq("d6"), MOVE_EN_PASSANT));
    chess960 = false;
    read_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(text_to_move("e1h1"), make_move_word(sq("e1"), sq("h1")));
    EXPECT_STREQ(move_to_text(make_move_word(sq("e1"), sq("g1"), MOVE_CASTLE), buffer), "e1g1");
}

struct PositionCase {
    const char* name;
    const char* before;  // an earlier position command, or nullptr
    // A string rather than a pointer, because some commands are joined together when the table is
    // built. The word "position" itself is left out.
    std::string command;
    const char* expected_fen;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

// These two strings must stand above the table that uses them, since objects in one source file
// are initialized from top to bottom.
const std::string LONG_WORD(2000, 'x');
// Begins with a legal move, so a reader that looked only at the first four characters would
// wrongly play e2e4.
const std::string LONG_TOKEN = "e2e4" + std::string(300, 'q');

// The expected FEN shows how far the list was played. In the case with e2e4 twice, the second
// finds no pawn on e2, so one move stands and Black is to move. An earlier command is given where
// the case must show that the board is kept or played on.
const PositionCase POSITION_CASES[] = {
    {"startpos", nullptr, "startpos", START_FEN},
    {"startpos_empty_moves", nullptr, "startpos moves", START_FEN},
    {"startpos_moves", nullptr, "startpos moves e2e4 e7e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
    {"fen_moves", nullptr, std::string("fen ") + START_FEN + " moves e2e4 e7e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
    {"moves_on_current_position", "startpos moves e2e4", "moves d7d5",
     "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
    // A bad move ends the list: later moves would be played by the wrong side.
    {"illegal_move_in_the_middle_ends_the_list", nullptr, "startpos moves e2e4 e2e4 e7e5 e1e3 g1f3",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"castling_written_as_king_takes_rook", nullptr, "startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1 d2d3",
     "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"},
    {"null_move_ends_the_list", nullptr, "startpos moves e2e4 0000 e7e5",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"many_blanks_between_moves", nullptr, "startpos moves e2e4    e7e5 \t g1f3  ",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    {"two_blanks_after_moves", nullptr, "startpos moves  e2e4 e7e5",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
    {"truncated_move_ends_the_list", nullptr, "startpos moves e2 e2e4", START_FEN},
    {"malformed_moves_end_the_list", nullptr, "startpos moves e2e4 e7e5x d2d4",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"squares_off_the_board", nullptr, "startpos moves e9e4 e2e4", START_FEN},
    {"castling_both_sides", nullptr, "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
     "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2"},
    {"en_passant", nullptr, "fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
    {"promotion_needs_its_letter", nullptr, "fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8 b7b8Q b7b8qq b7b8x",
     "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"},
    {"promotion_to_knight", nullptr, "fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8n",
     "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"promotion_to_bishop", nullptr, "fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8b",
     "1B2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"black_promotes_with_capture", nullptr, "fen 4k3/8/8/8/8/8/6p1/4K2R b - - 0 1 moves g2h1q",
     "4k3/8/8/8/8/8/8/4K2q w - - 0 2"},
    // A king is never captured, even where an illegal move allowed it.
    {"no_king_capture", nullptr, "fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1 moves e2e8", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"},
    {"pinned_man_may_not_move", nullptr, "fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 e7e1",
     "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"},
    {"king_may_not_step_into_check", nullptr, "fen 4k3/3r4/8/8/8/8/8/4K3 w - - 0 1 moves e1d1 e8e7",
     "4k3/3r4/8/8/8/8/8/4K3 w - - 0 1"},
    {"long_token_is_no_move", nullptr, "startpos moves " + LONG_TOKEN, START_FEN},
    {"long_keyword_sets_nothing", "startpos moves e2e4", LONG_WORD + " moves e7e5",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"unknown_first_word", "startpos moves e2e4", "startposmoves e7e5",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"empty_text", "startpos moves e2e4", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {"fen_without_fields", "startpos moves e2e4", "fen", "8/8/8/8/8/8/8/8 b - - 0 1"},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface instead of TestWithParam.
class PositionCaseTest : public PositionCommand, public testing::WithParamInterface<PositionCase> {};

TEST_P(PositionCaseTest, GivesTheFreshSetUp) {
    const PositionCase& c = GetParam();
    Snapshot want = snapshot_of_fen(c.expected_fen);
    // Clears the expected position from the board; otherwise a command that sets nothing would
    // pass by finding the answer already there.
    new_game();
    if (c.before) parse_position(c.before);
    parse_position(c.command.c_str());
    expect_same(snapshot(), want);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Position, PositionCaseTest, testing::ValuesIn(POSITION_CASES),
                         [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// The four boards have no kings, no white king, two white kings and a pawn on the last rank. With
// pos still at the bottom of the stack, no move was played.
TEST_F(PositionCommand, BrokenPositionPlaysNoMoves) {
    for (const char* fen : {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/8 w - - 0 1",
                            "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        parse_position((std::string("fen ") + fen + " moves e8d8 e1d1 d1e1 a8a7").c_str());
        EXPECT_TRUE(position_broken) << fen;
        EXPECT_EQ(pos, ply_stack) << fen;
        // Later moves on the same board are skipped too.
        parse_position("moves e1d1 e8d8");
        EXPECT_EQ(pos, ply_stack) << fen;
    }
    // A new base position clears the flag, and its one move takes pos one entry up.
    parse_position("startpos moves e2e4");
    EXPECT_FALSE(position_broken);
    EXPECT_EQ(pos, ply_stack + 1);
}

TEST_F(PositionCommand, NodeCountersRestartAndPlayingNeverReachesThePollCount) {
    // Starts from a value other than zero, so that the restart can be seen.
    nodes_white = nodes_black = nodes_null = 77;
    parse_position("startpos");
    EXPECT_EQ(nodes_white + nodes_black + nodes_null, 0u);

    struct Count {
        uint64_t before, after;
    };
    // The count stays as it was unless its low twelve bits are zero; then it goes up by one, 0 to
    // 1 and 4096 to 4097. Leaving 4095 alone matters too, since counting that move would give
    // 4096.
    for (Count c : {Count{0, 1}, Count{1, 1}, Count{4095, 4095}, Count{4096, 4097}, Count{8191, 8191}}) {
        parse_position("startpos");
        nodes_white = c.before;
        play_move_uncounted(make_move_word(sq("e2"), sq("e4")));
        EXPECT_EQ(nodes_white, c.after) << c.before;
        EXPECT_NE(nodes_white & 0xfff, 0u);
        nodes_black = c.before;
        play_move_uncounted(make_move_word(sq("e7"), sq("e5")));
        // Black's counter comes back unchanged even at 0 and 4096, unlike White's.
        EXPECT_EQ(nodes_black, c.before);
    }
}

TEST_F(PositionCommand, GameLongerThanThePlyStack) {
    std::string game = long_game(10);
    Snapshot want = snapshot_of_fen("rnbqkbnr/pppp4/8/PPPP4/4pppp/8/4PPPP/RNBQKBNR w KQkq - 40 100");
    parse_position(game.c_str());
    const int index = int(pos - ply_stack);
    // At least 300 entries must stay free above the game.
    EXPECT_LE(index, PLY_STACK_SIZE - 300);
    EXPECT_EQ(pos->fifty_count, 40);
    expect_same(snapshot(), want);
    // The repetition list matches the stack and still holds every position
    // since the last pawn move.
    ASSERT_EQ(rep_count, int(pos - ply_stack));
    // An assertion, because the checks below look back up to fifty_count entries and would
    // otherwise index before the start of the list.
    ASSERT_GE(rep_count, int(pos->fifty_count));
    for (int i = 0; i <= rep_count; i++) EXPECT_EQ(rep_keys[i], ply_stack[i].hash_key) << i;
    // The same position returns every four plies, at 4, 8 and so on to 40 back, while the one two
    // plies back must differ.
    for (int back = 4; back <= pos->fifty_count; back += 4) EXPECT_EQ(rep_keys[rep_count - back], pos->hash_key);
    EXPECT_NE(rep_keys[rep_count - 2], pos->hash_key);
    // And the game goes on from there.
    parse_position((game + " g1f3").c_str());
    EXPECT_EQ(board.squares[sq("f3")], KNIGHT);
}

}  // namespace
