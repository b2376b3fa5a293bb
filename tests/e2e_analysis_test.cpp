// The tools and options an analysis GUI uses, through the real binary:
// "d", "eval", "veldor bench", "Clear Hash", hashfull, and bad values of
// the options.
#include <cstdio>
#include <fstream>
#include <memory>
#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

namespace {

std::string output_of(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) out.append(chunk, n);
    return out;
}

std::vector<std::string> eval_positions() {
    std::ifstream in(std::string(VELDOR_DATA_DIR) + "/eval_positions.fen");
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') fens.push_back(line);
    return fens;
}

// The text after "Fen: " and "Key: " in the lines of a "d".
struct BoardShown {
    std::string fen, key;
};

BoardShown shown(const std::vector<std::string>& lines) {
    BoardShown b;
    for (const std::string& l : lines) {
        if (l.rfind("Fen: ", 0) == 0) b.fen = l.substr(5);
        if (l.rfind("Key: ", 0) == 0) b.key = l.substr(5);
    }
    return b;
}

uint64_t field_value(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" " + name + " ([0-9]+)"))) return ~uint64_t(0);
    return std::stoull(m[1]);
}

class Analysis : public EngineSearch {
protected:
    std::vector<std::string> reply(const std::string& line) {
        engine.send(line);
        return sync_engine(engine);
    }
    BoardShown board_of(const std::string& position_args) {
        engine.send("position " + position_args);
        return shown(reply("d"));
    }
    uint64_t nodes_of(const std::string& go) { return field_value(final_info(answer_to(go).lines), "nodes"); }
};

}  // namespace

// "d" shows a FEN that sets up the same position (the same key), and the
// key after moves equals the key of the position set up from scratch.
TEST_F(Analysis, BoardFenRoundTripsAndKeyMatchesAFreshSetUp) {
    std::vector<std::string> games;
    for (const std::string& fen : eval_positions()) games.push_back("fen " + fen);
    games.push_back("startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1");
    games.push_back("fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 57 moves e2e4 e8d7 e4e5 d7e6");
    for (const std::string& game : games) {
        const BoardShown first = board_of(game);
        ASSERT_FALSE(first.fen.empty()) << game;
        EXPECT_TRUE(std::regex_match(first.key, std::regex("[0-9A-F]{16}"))) << first.key;
        const BoardShown again = board_of("fen " + first.fen);
        EXPECT_EQ(again.fen, first.fen) << game;
        EXPECT_EQ(again.key, first.key) << game;
    }
    EXPECT_EQ(board_of("startpos moves e2e4 e7e5 g1f3").fen,
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
    // The move number counts on from the FEN's.
    EXPECT_EQ(board_of("fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 57 moves e2e4 e8d7 e4e5").fen,
              "8/3k4/8/4P3/8/8/8/4K3 b - - 0 58");
    // An en-passant square no pawn can use is not shown.
    EXPECT_EQ(board_of("startpos moves e2e4").fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(board_of("startpos moves e2e4 g8f6 e4e5 d7d5").fen,
              "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
}

// The fifty-move count stops at the byte's largest value instead of
// wrapping: "d" shows it, and a count of 100 or more stays a draw however
// far it went (300 once read as 44, and the search scored a rook up).
TEST_F(Analysis, FiftyMoveCountStopsAtItsLargestValue) {
    const struct {
        const char* game;
        const char* fen_end;  // of the FEN "d" shows
        bool drawn;
    } cases[] = {
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 300 200", " w - - 255 200", true},
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 256 200", " w - - 255 200", true},
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 255 200", " w - - 255 200", true},
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 254 200 moves h1h2 e6d6", " w - - 255 201", true},
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 255 200 moves h1h2 e6d6 h2h1 d6e6", " w - - 255 202", true},
        {"fen 8/8/4k3/8/8/4K3/4P3/7R w - - 99 1", " w - - 99 1", true},
        // Only the pawn's move keeps the win.
        {"fen 8/8/4k3/8/8/3K4/4P3/7R w - - 99 1", " w - - 99 1", false},
        {"fen 8/8/4k3/8/8/3K4/4P3/7R w - - 99 1 moves e2e4", " b - - 0 1", false},
    };
    for (const auto& c : cases) {
        const std::string fen = board_of(c.game).fen;
        EXPECT_EQ(fen.substr(fen.size() - std::string(c.fen_end).size()), c.fen_end) << c.game;
        const std::string last = final_info(search(c.game, "go depth 8").lines);
        if (c.drawn) {
            EXPECT_NE(last.find(" score cp 0 "), std::string::npos) << c.game << ": " << last;
        } else {
            EXPECT_EQ(last.find(" score cp 0 "), std::string::npos) << c.game << ": " << last;
        }
    }
}

TEST_F(Analysis, EvalPrintsWhatTheEvalToolPrints) {
    for (const std::string& fen : eval_positions()) {
        engine.send("position fen " + fen);
        const std::vector<std::string> lines = reply("eval");
        ASSERT_FALSE(lines.empty()) << fen;
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("eval -?[0-9]+"))) << lines.back();
        std::string command_text;
        for (const std::string& l : lines) command_text += l + "\n";
        EXPECT_EQ(command_text, output_of(std::string(VELDOR_BIN_DIR) + "/veldor-eval \"" + fen + "\"")) << fen;
    }
}

// Neither "d" nor "eval" changes what the next search does.
TEST_F(Analysis, InspectingLeavesTheSearchAsItWas) {
    EngineProcess fresh;
    ASSERT_TRUE(fresh.start());
    fresh.send("position startpos moves d2d4 g8f6");
    fresh.send("go depth 7");
    const uint64_t expected = field_value(final_info(fresh.read_until("bestmove", true)), "nodes");
    engine.send("position startpos moves d2d4 g8f6");
    reply("d");
    reply("eval");
    EXPECT_EQ(nodes_of("go depth 7"), expected);
}

TEST_F(Analysis, BrokenPositionsAreRefusedWithAnInfoString) {
    for (const char* fen :
         {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/8 w - - 0 1", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"}) {
        engine.send(std::string("position fen ") + fen);
        sync_engine(engine);
        for (const char* command : {"d", "eval", "go perft 2"}) {
            const std::vector<std::string> lines = reply(command);
            ASSERT_FALSE(lines.empty()) << fen << " " << command;
            EXPECT_TRUE(any_starts_with(lines, "info string ")) << fen << " " << command;
            EXPECT_FALSE(any_starts_with(lines, "bestmove")) << fen << " " << command;
        }
    }
    EXPECT_EQ(board_of("startpos").fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

// After "Clear Hash" a search makes the nodes a fresh process makes; without
// it the table of the first search shortens the second.
TEST_F(Analysis, ClearHashGivesAFreshProcessSearch) {
    const std::string game = "startpos moves e2e4 c7c5 g1f3 d7d6";
    EngineProcess fresh;
    ASSERT_TRUE(fresh.start());
    fresh.send("position " + game);
    fresh.send("go depth 8");
    const uint64_t expected = field_value(final_info(fresh.read_until("bestmove", true)), "nodes");
    engine.send("position " + game);
    EXPECT_NE(nodes_of("go depth 8"), ~uint64_t(0));
    EXPECT_NE(nodes_of("go depth 8"), expected);
    engine.send("position startpos moves a2a3");
    nodes_of("go depth 6");
    engine.send("setoption name Clear Hash");
    engine.send("position " + game);
    EXPECT_EQ(nodes_of("go depth 8"), expected);
}

// hashfull is on every full and periodic line, within 0..1000, and rises as
// a small table fills.
TEST_F(Analysis, HashfullIsShownAndInRange) {
    set_options({"Hash value 4"});
    const SearchOutcome out = search("startpos moves e2e4 e7e5", "go movetime 2500");
    uint64_t highest = 0;
    int periodic = 0;
    for (const std::string& l : out.lines) {
        const bool full = l.rfind("info depth", 0) == 0 && l.find(" score ") != std::string::npos;
        const bool timed = l.rfind("info time ", 0) == 0;
        if (!full && !timed) continue;
        periodic += timed;
        const uint64_t h = field_value(l, "hashfull");
        ASSERT_LE(h, 1000u) << l;
        highest = std::max(highest, h);
    }
    EXPECT_GT(periodic, 0);
    EXPECT_GT(highest, 100u);
}

// Out-of-range and malformed values are clamped or ignored; the engine
// goes on answering.
TEST_F(Analysis, BadOptionValuesLeaveTheEngineAnswering) {
    for (const char* value : {"0", "-3", "99999999999999999999", "abc", "", "2x"}) {
        for (const char* name : {"MultiPV", "UCI_Elo"}) {
            set_options({std::string(name) + " value " + value});
            EXPECT_TRUE(sync_engine(engine).empty()) << name << " " << value;
        }
    }
    set_options({"UCI_LimitStrength value maybe", "MultiPV value 1"});
    search("startpos", "go depth 4");
}

TEST(EngineBench, BenchArgumentPrintsTheBenchToolsSignature) {
    const std::string engine = output_of(std::string(VELDOR_BINARY) + " bench");
    const std::string tool = output_of(std::string(VELDOR_BIN_DIR) + "/veldor-bench");
    const size_t at = engine.find("\nNodes searched: ");
    ASSERT_NE(at, std::string::npos) << engine;
    EXPECT_TRUE(std::regex_search(engine, std::regex("\nNodes searched: [0-9]+\nNodes/second: [0-9]+\n$"))) << engine;
    EXPECT_EQ(engine.substr(0, engine.find("\nNodes/second")), tool.substr(0, tool.find("\nNodes/second")));
}
