// The words of "go" beyond clocks and depth, through the real binary over
// pipes: node and mate limits, a restricted root, mixed limits, "go ponder"
// whatever the Ponder option, overdrawn clocks and "go perft".
#include "tests/support/e2e_search_support.h"
#include "tests/support/regex_support.h"

namespace {

// Mate in one: Ra8.
const char* const MATE_IN_ONE = "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
// Mate in two: Nf6+ gxf6 Bxf7.
const char* const MATE_IN_TWO = "fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";

uint64_t number_after(const std::string& line, const char* word) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(std::string(" ") + word + " ([0-9]+)"))) return 0;
    return std::stoull(m[1]);
}

int info_depth(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex("^info depth ([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// The first move of every principal variation the search printed.
std::vector<std::string> pv_heads(const std::vector<std::string>& lines) {
    std::vector<std::string> heads;
    for (const std::string& l : lines) {
        const size_t at = l.find(" pv ");
        if (l.rfind("info", 0) == 0 && at != std::string::npos) heads.push_back(words_of(l.substr(at + 4))[0]);
    }
    return heads;
}

// What may stop a search: the final line says which limit did. Zero (or an
// empty text) leaves a check out.
struct GoCase {
    const char* name;
    const char* position;
    const char* earlier_go;  // searched first in the same position
    const char* go;
    uint64_t nodes;  // the final count lies in [nodes, nodes + a thousandth + 16]
    int depth;  // the final depth
    int depth_below;  // the final depth is smaller
    const char* moves;  // the answer and every reported first move are among these
    const char* answer;  // the move played
    const char* score;  // part of the final line
};

const GoCase GO_CASES[] = {
    {"nodes_1000", "startpos", nullptr, "go nodes 1000", 1000, 0, 0, "", "", ""},
    {"nodes_5000", "startpos moves e2e4", nullptr, "go nodes 5000", 5000, 0, 0, "", "", ""},
    {"nodes_100000", "startpos moves d2d4 d7d5", nullptr, "go nodes 100000", 100000, 0, 0, "", "", ""},
    {"nodes_one", "startpos", nullptr, "go nodes 1", 1, 0, 0, "", "", ""},
    {"nodes_zero", "startpos moves g1f3", nullptr, "go nodes 0", 0, 0, 0, "", "", ""},
    {"nodes_before_clock", "startpos moves e2e4 c7c5", nullptr, "go wtime 60000 btime 60000 nodes 3000", 3000, 0, 0, "",
     "", ""},
    {"nodes_before_depth", "startpos", nullptr, "go depth 40 nodes 20000", 20000, 0, 0, "", "", ""},
    {"depth_before_nodes", "startpos", nullptr, "go nodes 100000000 depth 3", 0, 3, 0, "", "", ""},
    {"movetime_before_nodes", "startpos moves c2c4", nullptr, "go nodes 100000000000 movetime 200", 0, 0, 0, "", "",
     ""},
    {"mate_in_one", MATE_IN_ONE, nullptr, "go mate 1", 0, 0, 0, "", "a1a8", " score mate 1 "},
    {"mate_in_two", MATE_IN_TWO, nullptr, "go mate 2", 0, 0, 0, "", "d5f6", " score mate 2 "},
    {"mate_found_before_depth", MATE_IN_TWO, nullptr, "go mate 3 depth 30", 0, 0, 30, "", "d5f6", " score mate 2 "},
    // A longer mate than asked for does not end the search.
    {"longer_mate_goes_on", MATE_IN_TWO, nullptr, "go depth 6 mate 1", 0, 6, 0, "", "d5f6", " score mate 2 "},
    {"depth_before_mate", "startpos", nullptr, "go mate 3 depth 4", 0, 4, 0, "", "", ""},
    {"nodes_before_mate", "startpos moves e2e4 e7e5", nullptr, "go mate 2 nodes 4000", 4000, 0, 0, "", "", ""},
    {"movetime_before_mate", "startpos", nullptr, "go mate 5 movetime 300", 0, 0, 0, "", "", ""},
    {"clock_before_mate", "startpos moves d2d4", nullptr, "go btime 500 wtime 500 mate 4", 0, 0, 0, "", "", ""},
    {"searchmoves_first", "startpos", nullptr, "go searchmoves a2a3 h2h3 depth 6", 0, 6, 0, "a2a3 h2h3", "", ""},
    {"searchmoves_last", "startpos", nullptr, "go depth 6 searchmoves a2a3 h2h3", 0, 6, 0, "a2a3 h2h3", "", ""},
    {"searchmoves_between", "startpos moves e2e4", nullptr, "go nodes 30000 searchmoves a7a6 h7h6 movetime 5000", 30000,
     0, 0, "a7a6 h7h6", "", ""},
    {"searchmoves_illegal_left_out", "startpos", nullptr, "go searchmoves e1g1 e2e5 b2b3 x depth 5", 0, 5, 0, "b2b3",
     "", ""},
    {"searchmoves_none_legal", "startpos", nullptr, "go searchmoves e7e5 e2 e2e4q depth 4", 0, 4, 0, "", "", ""},
    {"searchmoves_underpromotion", "fen 8/4P1k1/8/8/8/8/8/4K3 w - - 0 1", nullptr, "go searchmoves e7e8n depth 8", 0, 8,
     0, "e7e8n", "", ""},
    {"searchmoves_castling", "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", nullptr, "go searchmoves e1c1 depth 4", 0, 4,
     0, "e1c1", "", ""},
    {"searchmoves_mate", MATE_IN_TWO, nullptr, "go searchmoves e5f7 g5e7 depth 5", 0, 5, 0, "e5f7 g5e7", "", ""},
    {"searchmoves_after_its_own_search", "startpos moves d2d4", "go depth 8 searchmoves a7a6",
     "go depth 8 searchmoves h7h6", 0, 8, 0, "h7h6", "", ""},
    // An empty or overdrawn clock: the shortest search.
    {"clocks_negative", "startpos", nullptr, "go wtime -1 btime -1", 0, 0, 0, "", "", ""},
    {"clocks_zero", "startpos moves e2e4", nullptr, "go wtime 0 btime 0", 0, 0, 0, "", "", ""},
    {"clock_negative_movestogo", "startpos moves e2e4 e7e5", nullptr, "go wtime -1000 btime -1000 movestogo 1", 0, 0, 0,
     "", "", ""},
    {"clock_negative_increment", "startpos moves e2e4", nullptr, "go wtime 5000 btime -200 winc 2000 binc 2000", 0, 0,
     0, "", "", ""},
};

class GoWords : public EngineSearch, public testing::WithParamInterface<GoCase> {};

void PrintTo(const GoCase& c, std::ostream* os) { *os << c.name; }

// Every case ends by itself with a legal answer.
TEST_P(GoWords, EndsWithALegalAnswerAtTheFirstLimit) {
    const GoCase& c = GetParam();
    if (c.earlier_go) search(c.position, c.earlier_go);
    const SearchOutcome out = search(c.position, c.go, 30000);
    ASSERT_FALSE(out.lines.empty());
    const std::string last = final_info(out.lines);
    if (c.nodes) {
        const uint64_t nodes = number_after(last, "nodes");
        EXPECT_GE(nodes, c.nodes) << last;
        EXPECT_LE(nodes, c.nodes + c.nodes / 1000 + 16) << last;
    }
    if (c.depth) {
        EXPECT_EQ(info_depth(last), c.depth) << last;
    }
    if (c.depth_below) {
        EXPECT_LT(info_depth(last), c.depth_below) << last;
    }
    if (*c.moves) {
        const std::vector<std::string> allowed = words_of(c.moves);
        EXPECT_TRUE(contains(allowed, words_of(out.lines.back())[1])) << out.lines.back();
        for (const std::string& head : pv_heads(out.lines)) EXPECT_TRUE(contains(allowed, head)) << head;
    }
    if (*c.answer) {
        EXPECT_EQ(words_of(out.lines.back())[1], c.answer) << out.lines.back();
    }
    if (*c.score) {
        EXPECT_NE(last.find(c.score), std::string::npos) << last;
    }
}

INSTANTIATE_TEST_SUITE_P(Go, GoWords, testing::ValuesIn(GO_CASES),
                         [](const testing::TestParamInfo<GoCase>& info) { return std::string(info.param.name); });

// "go ponder" answers only after "ponderhit" or "stop", whether or not the
// Ponder option is on, and whatever other limit the line carries.
TEST_F(EngineSearch, PonderWaitsForTheGuiWhateverTheOption) {
    const char* position = "startpos moves e2e4 e7e5";
    for (const char* option : {"false", "true"}) {
        for (const char* go : {"go ponder wtime 1000 btime 1000", "go ponder depth 2", "go ponder nodes 500",
                               "go ponder mate 1 movetime 50"}) {
            for (const char* release : {"ponderhit", "stop"}) {
                set_options({std::string("Ponder value ") + option, "Move on Ponderhit value Always"});
                engine.send(std::string("position ") + position);
                engine.send(go);
                EXPECT_FALSE(any_starts_with(lines_within(engine, 500), "bestmove")) << option << " / " << go;
                const SearchOutcome out = answer_to(release, 10000);
                ASSERT_FALSE(out.lines.empty()) << option << " / " << go << " / " << release;
                expect_legal_answer(position, out.lines.back());
            }
        }
    }
}

// A move time beside a clock ends the search as it would alone: each clock
// here gives a budget of well over a second (the move time was once
// ignored, and these took 1.2 s to 9.5 s). The bounds leave room for a
// loaded machine.
TEST_F(EngineSearch, MoveTimeBesideAClockEndsTheSearch) {
    const char* const go_lines[] = {
        "go wtime 60000 btime 60000 movetime 100",
        "go wtime 60000 btime 60000 winc 1000 binc 1000 movetime 100",
        "go movetime 100 wtime 10000 btime 10000 movestogo 1",
        "go btime 30000 wtime 30000 movetime 100 movestogo 5",
    };
    for (const char* go : go_lines) {
        const SearchOutcome out = search("startpos", go);
        ASSERT_FALSE(out.lines.empty()) << go;
        EXPECT_LE(number_after(final_info(out.lines), "time"), 500u) << go;
        EXPECT_LT(out.ms, 1000) << go;
    }
}

// A first move on an empty or overdrawn clock does not spoil the budget of
// later moves: with 60 s left the earliest stop is a quarter of a 1.19 s soft
// limit. (A spoilt period answered within 100 ms.)
TEST_F(EngineSearch, OverdrawnClockLeavesLaterBudgetsAlone) {
    const struct {
        const char* first_go;
        const char* position;  // unrelated to the first, so nothing is in the table
        const char* go;
    } cases[] = {
        {"go wtime -1 btime -1", "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
         "go wtime 60000 btime 60000"},
        {"go wtime 0 btime 0 movestogo 40", "fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
         "go wtime 60000 btime 60000 movestogo 39"},
        {"go wtime 60000 btime -5", "fen r1bqk2r/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R b KQkq - 3 7",
         "go wtime 60000 btime 60000"},
    };
    for (const auto& c : cases) {
        engine.send("ucinewgame");
        search("startpos", c.first_go, 10000);
        const SearchOutcome out = search(c.position, c.go, 30000);
        EXPECT_GE(out.ms, 250) << c.first_go;
        EXPECT_LT(out.ms, 15000) << c.first_go;
    }
}

// The previous search's line reaches the new root, where the table holds
// its exact result: with a clock that move would be played at once, and it
// would be searched first. A restricted root does neither.
TEST_F(EngineSearch, RestrictedRootIgnoresTheMoveInTheTable) {
    const std::string before = "startpos moves e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5";
    const std::string line = final_info(search(before, "go depth 12").lines);
    const std::vector<std::string> pv = words_of(line.substr(line.find(" pv ") + 4));
    ASSERT_GE(pv.size(), 3u) << line;
    const std::string root = before + " " + pv[0] + " " + pv[1];
    set_game(root);
    std::vector<std::string> others;
    for (const std::string& m : legal_move_texts())
        if (m != pv[2] && others.size() < 2) others.push_back(m);
    ASSERT_EQ(others.size(), 2u);
    const SearchOutcome out = search(root, "go wtime 20000 btime 20000 searchmoves " + others[0] + " " + others[1]);
    ASSERT_FALSE(out.lines.empty());
    EXPECT_TRUE(contains(others, words_of(out.lines.back())[1])) << out.lines.back();
    for (const std::string& head : pv_heads(out.lines)) EXPECT_TRUE(contains(others, head)) << head;
}

const std::regex ROOT_COUNT("([a-h][1-8][a-h][1-8][nbrq]?): ([0-9]+)");

// "go perft N": one "move: count" line per legal root move, the counts
// adding up to the known total, then "Nodes searched: N"; no bestmove.
TEST_F(EngineSearch, PerftCountsEveryRootMove) {
    const struct {
        const char* position;
        int depth;
        uint64_t total;
    } cases[] = {
        {"startpos", 3, 8902},
        {"startpos", 1, 20},
        {"startpos", 0, 1},
        {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        {"fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3, 9483},
        {"startpos moves e2e4 g8f6 e4e5 d7d5", 2, 898},
        {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves e2e4", 3, 2748},
        {"fen 8/8/8/8/8/8/8/8 w - - 0 1", 2, 0},  // no kings: nothing to count
    };
    for (const auto& c : cases) {
        const std::string position = c.position;
        engine.send("position " + position);
        engine.send("go perft " + std::to_string(c.depth));
        std::vector<std::string> lines = engine.read_until("Nodes searched: ", true, 30000);
        ASSERT_FALSE(lines.empty()) << position;
        // The set-up warnings of a broken position and the notice that it
        // cannot be used are no part of the count.
        std::erase_if(lines, [](const std::string& l) {
            return l.find("error positional") != std::string::npos || l.rfind("info string ", 0) == 0;
        });
        EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(c.total)) << position;
        lines.pop_back();
        set_game(position);
        const std::vector<std::string> legal =
            c.depth > 0 && c.total > 0 ? legal_move_texts() : std::vector<std::string>{};
        EXPECT_EQ(lines.size(), legal.size()) << position;
        uint64_t sum = 0;
        std::vector<std::string> seen;
        for (const std::string& l : lines) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(l, m, ROOT_COUNT)) << l;
            EXPECT_TRUE(contains(legal, m[1])) << position << ": " << l;
            EXPECT_FALSE(contains(seen, m[1])) << position << ": " << l;
            seen.push_back(m[1]);
            if (c.depth == 1) {
                EXPECT_EQ(m[2], "1") << l;
            }
            sum += std::stoull(m[2]);
        }
        if (c.depth > 0) {
            EXPECT_EQ(sum, c.total) << position;
        }
        EXPECT_TRUE(sync_engine(engine).empty()) << position;
    }
    // Still searching as before.
    search("startpos moves e2e4", "go depth 4");
}

// A game whose last 255 plies are all reversible, long enough that the
// position command nearly rebases it: the repetition list holds what the
// search can reach and the search answers, with a clock and in analysis.
TEST_F(EngineSearch, LongReversibleTailSearches) {
    std::string game = "startpos moves";
    const char* pushes[] = {"a2a3", "h7h6", "b2b3", "g7g6", "c2c3", "f7f6", "d2d3", "e7e6"};
    for (int i = 0; i < 8; ++i) {
        game += std::string(" ") + pushes[i];
        for (int cycle = 0; cycle < 14; ++cycle) game += i % 2 ? " g1h3 b8a6 h3g1 a6b8" : " b8a6 g1h3 a6b8 h3g1";
    }
    // 8 * 57 = 456 plies so far; then 63 cycles and three plies, 255 in all.
    for (int cycle = 0; cycle < 63; ++cycle) game += " b1d2 g8e7 d2b1 e7g8";
    game += " b1d2 g8e7 d2b1";
    for (const char* go : {"go depth 8", "go wtime 2000 btime 2000"}) search(game, go, 30000);
    engine.send("position " + game);
    engine.send("go infinite");
    pause_ms(300);
    const SearchOutcome out = answer_to("stop", 5000);
    ASSERT_FALSE(out.lines.empty());
    expect_legal_answer(game, out.lines.back());
}

}  // namespace
