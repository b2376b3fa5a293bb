// The protocol front end through the real binary over pipes: start-up, the
// "uci" handshake, options, the end of the process, and bad input of every
// kind, which must leave the engine answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/regex_support.h"

#include "tests/support/engine_process.h"
#include "tests/support/long_game_support.h"

namespace {

const std::vector<std::string> OPTION_LINES = {
    "option name Hash type spin default 128 min 4 max 33554432",
    "option name Ponder type check default false",
    "option name Move on Ponderhit type combo default Sometimes var Never var Sometimes var Always",
    "option name Threads type spin default 1 min 1 max 256",
    "option name Move Overhead type spin default 0 min 0 max 5000",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2400 min 400 max 2400",
    "option name Skill Level type spin default 20 min 0 max 20",
    "option name Level Seed type spin default 0 min 0 max 2147483647",
    "option name Clear Hash type button",
    "option name UCI_ShowWDL type check default false",
    "option name UCI_Chess960 type check default false",
    "option name Debug Log File type string default <empty>",
};
// Offered last, by every build, a build without the tablebase prober too.
const std::vector<std::string> SYZYGY_OPTION_LINES = {
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
};

// A started engine whose banner has been read.
struct Engine : EngineProcess {
    std::vector<std::string> banner;
    Engine() {
        if (!start()) {
            ADD_FAILURE() << "cannot start " << engine_command()[0];
            return;
        }
        std::string line;
        for (int i = 0; i < 3 && read_line(line); i++) banner.push_back(line);
    }
};

// The lines printed in reply to one input line, up to the "readyok" of an
// "isready" sent after it.
std::vector<std::string> reply_to(Engine& engine, const std::string& line) {
    engine.send(line);
    return sync_engine(engine);
}

bool has_prefix(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool any_bestmove(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return has_prefix(l, "bestmove"); });
}

TEST(Handshake, BannerThenUciReplyWordForWord) {
    Engine engine;
    ASSERT_EQ(engine.banner.size(), 3u);
    EXPECT_EQ(engine.banner[0], "Veldor 0.09");
    EXPECT_TRUE(std::regex_match(engine.banner[1],
                                 std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
                                            "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << engine.banner[1];
    EXPECT_FALSE(engine.banner[2].empty());

    engine.send("uci");
    std::vector<std::string> reply = engine.read_until("uciok");
    std::vector<std::string> expected = OPTION_LINES;
    expected.insert(expected.end(), SYZYGY_OPTION_LINES.begin(), SYZYGY_OPTION_LINES.end());
    ASSERT_EQ(reply.size(), 6 + expected.size() + 1);
    EXPECT_EQ(reply[0], "id name Veldor 0.09");
    EXPECT_TRUE(has_prefix(reply[1], "id author ")) << reply[1];
    for (int i = 2; i < 6; i++) EXPECT_TRUE(has_prefix(reply[i], "id ")) << reply[i];
    std::vector<std::string> options(reply.begin() + 6, reply.end() - 1);
    // A build that searches in one thread only offers just that one.
    std::replace(options.begin(), options.end(), std::string("option name Threads type spin default 1 min 1 max 1"),
                 OPTION_LINES[3]);
    EXPECT_EQ(options, expected);
    EXPECT_EQ(reply.back(), "uciok");
    EXPECT_TRUE(reply_to(engine, "").empty());
}

// Lines that name no command exactly are ignored without a word.
TEST(Handshake, NearMissesGetNoReply) {
    Engine engine;
    for (const char* line : {"Uci",
                             "UCI",
                             "ucix",
                             "uci x",
                             "isreadyy",
                             "readyok",
                             "Quit",
                             "qui t",
                             "stop",
                             "ponderhit",
                             "ucinewgame ",
                             "",
                             " ",
                             "   \t  ",
                             "\t",
                             "\r",
                             "hello world",
                             "setoption",
                             "setoption name",
                             "setoption value 4 name Hash",
                             "position",
                             "positions",
                             "position ",
                             "position moves"}) {
        EXPECT_TRUE(reply_to(engine, line).empty()) << '"' << line << '"';
    }
}

// UCI allows any white space between words: runs of blanks and tabs, and
// stray carriage returns, separate them as one blank does, in every command.
// Each line is followed by a command that shows what it did.
TEST(Input, BlanksSeparateWords) {
    const struct {
        const char* line;
        const char* then;
        const char* ends;  // the start of the reply's last line
        const char* holds;  // text one of its lines holds
    } cases[] = {
        {"isready ", "", "readyok", "readyok"},
        {" isready", "", "readyok", "readyok"},
        {"isready\t", "", "readyok", "readyok"},
        {"isready\r\r", "", "readyok", "readyok"},
        {"uci ", "", "uciok", "id name"},
        {"\t uci", "", "uciok", "id name"},
        {"position startpos   moves e2e4", "d", "Fen:", "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"},
        {"position   startpos moves e2e4 \t e7e5", "d",
         "Fen:", "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w"},
        {"position\tfen  8/8/8/4k3/8/8/8/4K2R  w  K  -  0  1", "d", "Fen:", "Fen: 8/8/8/4k3/8/8/8/4K2R w K - 0 1"},
        {"setoption  name  MultiPV  value  3", "go depth 2", "bestmove", " multipv 3 "},
        {"setoption name UCI_ShowWDL value  true", "go depth 2", "bestmove", " wdl "},
        {"go  depth\t1 ", "", "bestmove", "info depth 1 "},
    };
    for (const auto& c : cases) {
        Engine engine;
        engine.send(c.line);
        if (*c.then) engine.send(c.then);
        const std::vector<std::string> reply = engine.read_until(c.ends, true);
        EXPECT_TRUE(std::any_of(reply.begin(), reply.end(),
                                [&](const std::string& l) { return l.find(c.holds) != std::string::npos; }))
            << '"' << c.line << '"';
        sync_engine(engine);
    }
    // "stop" and "quit" with blanks still end a search and the engine.
    Engine engine;
    engine.send("go infinite");
    engine.read_until("info", true);
    engine.send("stop ");
    engine.read_until("bestmove", true);
    engine.send(" quit\t");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(Handshake, BinaryBytesAndLongLines) {
    Engine engine;
    using namespace std::string_literals;
    engine.send_raw("\x01\x02\xff\xfe\x7f garbage\n"s);
    engine.send_raw("\0quit\n"s);  // not "quit": the line ends at the zero byte
    engine.send_raw("is\0ready\n"s);
    // A zero byte ends no line early: these are not "isready" and "quit".
    engine.send_raw("isready\0\n"s);
    engine.send_raw("quit\0quit\n"s);
    engine.send_raw("\r\n\n\r\r\n");
    EXPECT_TRUE(sync_engine(engine).empty());

    EXPECT_TRUE(reply_to(engine, std::string(100000, 'x')).empty());
    EXPECT_TRUE(reply_to(engine, "position startpos moves" + std::string(100000, ' ')).empty());
    std::string moves = "position startpos moves";
    while (moves.size() < 100000) moves += " g1f3 g8f6 f3g1 f6g8";
    EXPECT_TRUE(reply_to(engine, moves).empty());
    // A line longer than any buffer is still one line: the word at its end
    // is no command of its own.
    engine.send(std::string(65535, ' ') + "isready");
    EXPECT_TRUE(sync_engine(engine).empty());
}

struct Ending {
    const char* name;
    const char* input;  // written as it stands, then the input is closed
    std::vector<std::string> expected_output;
};
void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }

const Ending ENDINGS[] = {
    {"quit", "quit\nisready\n", {}},
    {"end_of_input", "", {}},
    {"end_of_input_after_commands", "isready\nucinewgame\nposition startpos moves e2e4\n", {"readyok"}},
    {"last_line_without_line_feed", "isready\nisready", {"readyok", "readyok"}},
    {"crlf_line_endings", "isready\r\nquit\r\nisready\r\n", {"readyok"}},
};

class EndingTest : public testing::TestWithParam<Ending> {};

TEST_P(EndingTest, ExitsWithStatusZero) {
    const Ending& c = GetParam();
    Engine engine;
    engine.send_raw(c.input);
    engine.close_input();
    EXPECT_EQ(engine.wait_exit(), 0);
    EXPECT_EQ(engine.read_available(50), c.expected_output);
}

INSTANTIATE_TEST_SUITE_P(Ending, EndingTest, testing::ValuesIn(ENDINGS),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(Ending, QuitOrEndOfInputDuringSearchPrintsNoBestmove) {
    for (bool quit : {true, false}) {
        Engine engine;
        engine.send("position startpos");
        engine.send("go infinite");
        engine.read_until("info", true);
        if (quit)
            engine.send("quit");
        else
            engine.close_input();
        EXPECT_EQ(engine.wait_exit(), 0);
        for (const std::string& line : engine.read_available(50)) EXPECT_FALSE(has_prefix(line, "bestmove")) << line;
    }
}

// Nobody reads the engine's output any more: the next line it writes fails,
// and it ends as for "quit", idle or searching, whether SIGPIPE reaches it
// ignored (as from a GUI that ignores it) or at its default.
struct GoneReader {
    const char* name;
    bool default_sigpipe;
    const char* before;  // sent while the output is still read
    const char* after;  // sent once it is not
};
void PrintTo(const GoneReader& c, std::ostream* os) { *os << c.name; }

const GoneReader GONE_READERS[] = {
    {"idle_sigpipe_ignored", false, "", "isready\n"},
    {"idle_sigpipe_default", true, "", "isready\n"},
    {"searching_sigpipe_ignored", false, "position startpos\ngo infinite\n", ""},
    {"searching_sigpipe_default", true, "position startpos\ngo infinite\n", ""},
};

class GoneReaderTest : public testing::TestWithParam<GoneReader> {};

TEST_P(GoneReaderTest, EndsAsForQuit) {
    const GoneReader& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.start(engine_command(), c.default_sigpipe));
    engine.send_raw(c.before);
    sync_engine(engine);
    engine.close_output();
    engine.send_raw(c.after);
    // Not killed by a signal (-2), and not running on (-1).
    EXPECT_EQ(engine.wait_exit(15000), 0);
}

INSTANTIATE_TEST_SUITE_P(Ending, GoneReaderTest, testing::ValuesIn(GONE_READERS),
                         [](const testing::TestParamInfo<GoneReader>& info) { return std::string(info.param.name); });

// The poll inside a search reads through the same buffer as the idle loop:
// lines that arrived together are all served, a line that arrives in parts
// is read to its end, and nothing is read twice.
TEST(Input, LinesDuringASearchAreServedOnceEach) {
    Engine engine;
    engine.send("position startpos");
    engine.send("go infinite");
    engine.read_until("info", true);
    engine.send_raw("isready\nisready\nisready\n");
    for (int i = 0; i < 3; i++) engine.read_until("readyok");
    engine.send_raw("isre");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.send_raw("ady\n");
    engine.read_until("readyok");
    engine.send_raw("isready\nstop\nisready\n");
    engine.read_until("readyok");
    std::vector<std::string> rest = engine.read_until("bestmove", true);
    for (const std::string& line : rest) EXPECT_NE(line, "readyok");
    EXPECT_EQ(engine.read_until("readyok").size(), 1u);
    EXPECT_TRUE(sync_engine(engine).empty());
}

struct HashCase {
    const char* line;
    long change_mb;  // expected change of the table size, roughly
};

// Each line is sent after the table is back at its default size; a value
// out of range is clamped. (The largest size, which may not fit this
// machine, has its own tests.)
const HashCase HASH_CASES[] = {
    {"setoption name Hash value 3", -124},
    {"setoption name Hash value -4", -124},
    {"setoption name Hash value", 0},
    {"setoption name hash value 4", -124},
    {"setoption name HASH value 16", -112},
    {"setoption name Hash  value 4", -124},
    {"setoption\tname Hash value\t 4 \r", -124},
    {"setoption value 4 name Hash", 0},
    {"setoption name Hash value 4", -124},
    {"setoption name Hash value 4MB", -124},
};

TEST(Options, HashSizeWithinItsRangeOnly) {
    Engine engine;
    sync_engine(engine);
    const long base_kb = accessible_kb(engine.pid);
    ASSERT_GT(base_kb, 0);
    for (const HashCase& c : HASH_CASES) {
        EXPECT_TRUE(reply_to(engine, c.line).empty()) << c.line;
        long change_mb = (accessible_kb(engine.pid) - base_kb) / 1024;
        EXPECT_NEAR(change_mb, c.change_mb, 8) << c.line;
        reply_to(engine, "setoption name Hash value 128");
    }
}

// A GUI should not set options during a search, but some do: the option
// then takes effect once the search has ended.
TEST(Options, SetDuringASearchActsWhenItEnds) {
    Engine engine;
    sync_engine(engine);
    const long base_kb = accessible_kb(engine.pid);
    engine.send("position startpos");
    engine.send("go infinite");
    engine.read_until("info", true);
    engine.send("setoption name Hash value 4");
    const std::vector<std::string> during = sync_engine(engine);
    EXPECT_FALSE(any_bestmove(during));
    EXPECT_NEAR((accessible_kb(engine.pid) - base_kb) / 1024, 0, 8) << "the search still runs with its table";
    engine.send("stop");
    engine.read_until("bestmove", true);
    sync_engine(engine);
    EXPECT_NEAR((accessible_kb(engine.pid) - base_kb) / 1024, -124, 8);
}

// The Ponder option lets the time budget count on pondering: on a 25 s clock
// it lifts the soft limit from 0.49 s to 0.53 s, above the 0.5 s from which
// the search announces the depth of each iteration it starts (from 5 plies).
bool ponders(Engine& engine) {
    sync_engine(engine);
    engine.send("position startpos");
    engine.send("go wtime 25000 btime 25000 depth 6");
    const std::vector<std::string> lines = engine.read_until("bestmove", true);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return std::regex_match(l, std::regex("info depth [0-9]+")); });
}

TEST(Options, PonderValuesKeptByUci) {
    Engine engine;
    engine.send("uci");
    engine.read_until("uciok");
    EXPECT_FALSE(ponders(engine));
    for (const char* on : {"true", "yes", "1"}) {
        engine.send(std::string("setoption name Ponder value ") + on);
        EXPECT_TRUE(ponders(engine)) << on;
        engine.send("setoption name Ponder value TRUE");  // any case: the option stays on
        EXPECT_TRUE(ponders(engine)) << on;
        engine.send("setoption name Ponder value no");
        EXPECT_FALSE(ponders(engine)) << on;
    }
    engine.send("setoption name Ponder value 1");
    engine.send("uci");
    const std::vector<std::string> reply = engine.read_until("uciok");
    EXPECT_EQ(reply.size(), 6 + OPTION_LINES.size() + SYZYGY_OPTION_LINES.size() + 1);
    EXPECT_TRUE(ponders(engine));
}

struct BadPosition {
    const char* name;
    std::string command;
    std::vector<std::string> warnings;
};
void PrintTo(const BadPosition& c, std::ostream* os) { *os << c.name; }

std::string warning(const char* text) { return std::string("info string error positional: ") + text; }
// The one line that names the move where a move list stops.
std::string refusal(const char* move) {
    return std::string("info string illegal move ") + move + "; the moves from it on are not played";
}

const BadPosition BAD_POSITIONS[] = {
    {"garbage_fen", "position fen garbage", {warning("king white != 1"), warning("king black != 1")}},
    {"truncated_fen", "position fen rnbqkbnr/pppppppp/8", {warning("king white != 1")}},
    {"fen_keyword_alone", "position fen", {warning("king white != 1"), warning("king black != 1")}},
    {"no_kings", "position fen 8/8/8/8/8/8/8/8 w - - 0 1", {warning("king white != 1"), warning("king black != 1")}},
    {"several_kings",
     "position fen k3k3/8/8/8/8/8/8/3KKK2 w - - 0 1",
     {warning("king white != 1"), warning("king black != 1")}},
    {"more_than_16_men",
     "position fen 4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/RNBQKBNR w - - 0 1",
     {warning("piece white > 16")}},
    {"pawn_on_rank_eight", "position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", {warning("pawn rank one or eight")}},
    {"pawn_on_rank_one", "position fen 4k3/8/8/8/8/8/8/p3K3 b - - 0 1", {warning("pawn rank one or eight")}},
    {"illegal_castling", "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", {warning("illegal castling")}},
    {"black_captures_king", "position fen 4k3/8/8/8/8/8/4r3/4K3 b - - 0 1", {warning("black captures king")}},
    {"too_many_files", "position fen 4k3/QQQQQQQQQQ/8/8/8/8/8/4K3 w - - 0 1", {warning("white captures king")}},
    {"too_many_ranks_are_not_read", "position fen 4k3/8/8/8/8/8/8/4K3/8/K7 w - - 0 1", {}},
    {"too_many_ranks_then_moves", "position fen 4k3/8/8/8/8/8/8/4K3/p/p w - - 0 1 moves e1d1 e8d8", {}},
    {"unknown_letters", "position fen 4k3/8/8/xyz/8/8/8/4K3 w - - 0 1 moves e1d1", {}},
    {"illegal_and_truncated_moves", "position startpos moves e2e5 e7 e1g1 e2e4x e7e5 e1e2 z", {refusal("e2e5")}},
    {"truncated_move", "position startpos moves e2e4 e7", {refusal("e7")}},
    {"move_with_a_trailing_letter", "position startpos moves e2e4x", {refusal("e2e4x")}},
    {"castling_written_as_king_takes_rook",
     "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1 f8c5",
     {refusal("e1h1")}},
    {"pinned_man_moves", "position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 e7e1", {refusal("e2d3")}},
    {"promotion_without_letter",
     "position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8 b7b8Q b7b8k",
     {refusal("b7b8")}},
    {"moves_after_broken_position",
     "position fen 8/8/8/8/8/8/8/K7 w - - 0 1 moves a1a2 a2a3",
     {warning("king black != 1"), refusal("a1a2")}},
};

class BadPositionTest : public testing::TestWithParam<BadPosition> {};

// The warnings, and then an engine that still answers and still searches.
TEST_P(BadPositionTest, WarnsAndGoesOn) {
    const BadPosition& c = GetParam();
    Engine engine;
    EXPECT_EQ(reply_to(engine, c.command), c.warnings);
    // "quit" in a move list is no command; the list stops at the first move
    // that cannot be played in the position reached.
    const std::vector<std::string> refused = reply_to(engine, "position moves e2e4 a7a6 quit");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(has_prefix(refused[0], "info string illegal move ")) << refused[0];
    engine.send("go depth 2");
    engine.read_until("bestmove", true);
    EXPECT_EQ(reply_to(engine, "position startpos moves e2e4"), std::vector<std::string>{});
    engine.send("go depth 2");
    std::vector<std::string> search = engine.read_until("bestmove", true);
    ASSERT_FALSE(search.empty());
    EXPECT_NE(search.back(), "bestmove 0000");
}

INSTANTIATE_TEST_SUITE_P(Input, BadPositionTest, testing::ValuesIn(BAD_POSITIONS),
                         [](const testing::TestParamInfo<BadPosition>& info) { return std::string(info.param.name); });

// However long a line, it is read whole and is one command: no part of it
// runs as a command of its own, and the engine reads on after it.
TEST(Input, OverlongLinesAreReadWhole) {
    Engine engine;
    const std::string blanks(70000, ' '), filler = std::string(70000, 'x') + ' ';
    const struct {
        std::string line;
        std::vector<std::string> reply;
    } cases[] = {
        {blanks + "position startpos moves e2e4 uci", {refusal("uci")}},
        {filler + "quit", {}},
        {filler + "go infinite", {}},
        {"setoption name Ponder value " + std::string(70000, 'x') + " go infinite", {}},
        {"position startpos moves" + blanks + "e2e4\r", {}},
        {"position startpos moves" + blanks + "uci", {refusal("uci")}},
        {std::string(300000, 'y'), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(reply_to(engine, c.line), c.reply) << c.line.substr(c.line.size() - 16);
    // Nor does one during a search.
    engine.send("position startpos");
    engine.send("go infinite");
    engine.read_until("info", true);
    engine.send(filler + "stop");
    const std::vector<std::string> during = sync_engine(engine);
    EXPECT_FALSE(any_bestmove(during));
    engine.send("stop");
    engine.read_until("bestmove", true);
    EXPECT_TRUE(engine.read_available(300).empty());
}

TEST(LongGame, GameLongerThanThePlyStackStillSearches) {
    Engine engine;
    std::string game = "position " + long_game(2);
    EXPECT_TRUE(reply_to(engine, game).empty());
    engine.send("go depth 4");
    std::vector<std::string> search = engine.read_until("bestmove", true);
    ASSERT_FALSE(search.empty());
    EXPECT_NE(search.back(), "bestmove 0000");
    // The same game once more, now ending in a position seen before.
    EXPECT_TRUE(reply_to(engine, game + " g1h3 b8a6").empty());
    engine.send("go depth 4");
    search = engine.read_until("bestmove", true);
    ASSERT_FALSE(search.empty());
    EXPECT_NE(search.back(), "bestmove 0000");
    EXPECT_TRUE(sync_engine(engine).empty());
}

}  // namespace
