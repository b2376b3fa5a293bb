// Protocol rules through the real binary, each from the transcript that once
// broke it: answers inside "searchmoves" however early a search stops,
// "ponderhit" outside "go ponder", "infinite" with other limits, a repeated
// "uci", Hash values out of range, a Hash change right before "go", and
// commands that need an idle engine sent during a search.
#include "tests/support/e2e_search_support.h"

namespace {

const char* const ROOK_ENDING = "fen 7k/7p/8/5p2/6pR/8/5PPP/6K1 w - - 0 5";
const char* const BARE_KINGS = "fen 8/8/8/5k2/8/5K2/8/8 b - - 0 1";

struct SearchMovesCase {
    const char* name;
    std::vector<std::string> options;
    const char* position;
    const char* go;  // ends with the list
    std::vector<std::string> allowed;  // the legal moves of the list
    int tries;
};
void PrintTo(const SearchMovesCase& c, std::ostream* os) { *os << c.name; }

const SearchMovesCase SEARCH_MOVES_CASES[] = {
    {"one_node", {}, "startpos", "go nodes 1 searchmoves e2e3", {"e2e3"}, 3},
    {"ten_nodes", {}, "startpos", "go nodes 10 searchmoves g1h3 f2f3", {"g1h3", "f2f3"}, 3},
    {"ten_nodes_multipv", {"MultiPV value 3"}, "startpos", "go nodes 10 searchmoves g1h3 f2f3", {"g1h3", "f2f3"}, 3},
    {"black_one_node", {}, "startpos moves e2e4", "go nodes 1 searchmoves a7a6", {"a7a6"}, 3},
    {"illegal_word_first", {}, "startpos", "go nodes 1 searchmoves e2e5 b1c3", {"b1c3"}, 3},
    {"threads", {"Threads value 4"}, ROOK_ENDING, "go nodes 10000 searchmoves h4h6", {"h4h6"}, 20},
    {"threads_depth", {"Threads value 4"}, "startpos", "go depth 6 searchmoves h2h3 a2a3", {"h2h3", "a2a3"}, 5},
    {"strength_threads",
     {"Threads value 4", "UCI_LimitStrength value true", "UCI_Elo value 1320"},
     ROOK_ENDING,
     "go nodes 10000 searchmoves h4h6",
     {"h4h6"},
     20},
    // Stopped at once: nothing searched, the first listed legal move at the latest.
    {"stopped_at_once", {}, "startpos", "go infinite searchmoves e2e5 h2h3 a2a3", {"h2h3", "a2a3"}, 3},
    {"strength_two_moves",
     {"UCI_LimitStrength value true", "UCI_Elo value 1320"},
     "startpos",
     "go depth 4 searchmoves a2a3 h2h4",
     {"a2a3", "h2h4"},
     10},
};

class SearchMovesAnswer : public EngineSearch, public ::testing::WithParamInterface<SearchMovesCase> {};

TEST_P(SearchMovesAnswer, IsAlwaysAListedMove) {
    const SearchMovesCase& c = GetParam();
    set_options(c.options);
    const bool infinite = std::string(c.go).find("infinite") != std::string::npos;
    for (int i = 0; i < c.tries; ++i) {
        engine.send(std::string("position ") + c.position);
        if (infinite) engine.send(c.go);
        const SearchOutcome out = answer_to(infinite ? "stop" : c.go);
        ASSERT_FALSE(out.lines.empty());
        expect_legal_answer(c.position, out.lines.back());
        EXPECT_TRUE(contains(c.allowed, words_of(out.lines.back())[1])) << out.lines.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Transcripts, SearchMovesAnswer, ::testing::ValuesIn(SEARCH_MOVES_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A search that must wait for "stop": what comes before it, then the go line.
struct HeldCase {
    const char* name;
    std::vector<std::string> options;
    const char* earlier;  // a search or a command in the same position first, or nullptr
    const char* position;
    const char* go;
    const char* interjection;  // sent during the search; it must not end it
};
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

const HeldCase HELD_CASES[] = {
    // "ponderhit" means the pondered move was played: only "go ponder" has one.
    {"ponderhit_always_infinite", {"Move on Ponderhit value Always"}, nullptr, "startpos", "go infinite", "ponderhit"},
    {"ponderhit_after_timed_search", {"MultiPV value 5"}, "go movetime 500", BARE_KINGS, "go", "ponderhit"},
    {"ponderhit_idle_then_ponder", {}, "ponderhit", "startpos", "go ponder", "isready"},
    // "infinite" holds the answer whatever other limits end the iterations.
    {"infinite_with_clocks", {}, nullptr, "startpos", "go wtime 200 btime 200 infinite", "isready"},
    {"infinite_depth", {}, nullptr, "startpos", "go infinite depth 3", "isready"},
    {"infinite_movetime", {}, nullptr, "startpos", "go infinite movetime 100", "isready"},
    {"infinite_nodes", {}, nullptr, "startpos", "go infinite nodes 1000", "isready"},
    {"infinite_mate", {}, nullptr, "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1 infinite", "ponderhit"},
    {"infinite_strength",
     {"UCI_LimitStrength value true", "UCI_Elo value 1320"},
     nullptr,
     "startpos",
     "go infinite nodes 100",
     "ponderhit"},
};

class HeldAnswer : public EngineSearch, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldAnswer, ComesOnlyAfterStop) {
    const HeldCase& c = GetParam();
    set_options(c.options);
    engine.send(std::string("position ") + c.position);
    if (c.earlier && std::string(c.earlier).rfind("go", 0) == 0)
        answer_to(c.earlier);
    else if (c.earlier)
        engine.send(c.earlier);
    sync_engine(engine);
    engine.send(c.go);
    engine.send(c.interjection);
    EXPECT_FALSE(any_starts_with(lines_within(engine, 600), "bestmove"));
    const SearchOutcome out = answer_to("stop");
    ASSERT_FALSE(out.lines.empty());
    expect_legal_answer(c.position, out.lines.back());
    EXPECT_FALSE(any_starts_with(sync_engine(engine), "bestmove"));
}

INSTANTIATE_TEST_SUITE_P(Transcripts, HeldAnswer, ::testing::ValuesIn(HELD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A repeated "uci" changes no option: each case sets one, sends "uci" and
// finds the option still in force.
struct KeptCase {
    const char* name;
    const char* option;
    const char* position;
    const char* command;
    const char* last;  // the start of the reply's last line
    const char* expected;  // part of a line of the reply
};
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

const KeptCase KEPT_CASES[] = {
    {"chess960", "UCI_Chess960 value true", "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go perft 1", "Nodes searched",
     "e1h1: 1"},
    {"multipv", "MultiPV value 2", "startpos", "go depth 3", "bestmove", " multipv 2 "},
};

class RepeatedUci : public EngineSearch, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(RepeatedUci, KeepsTheOptions) {
    const KeptCase& c = GetParam();
    set_options({c.option});
    engine.send("uci");
    engine.read_until("uciok");
    engine.send(std::string("position ") + c.position);
    engine.send(c.command);
    const std::vector<std::string> reply = engine.read_until(c.last, true);
    EXPECT_TRUE(std::any_of(reply.begin(), reply.end(), [&](const std::string& l) {
        return l.find(c.expected) != std::string::npos;
    })) << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Transcripts, RepeatedUci, ::testing::ValuesIn(KEPT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A Hash out of range gives the table (and the info lines) of the nearest
// bound, as every spin option is clamped; the free-memory cap still applies.
struct ClampCase {
    const char* value;
    const char* bound;
};

// "uci" as a point of synchronisation that faults no table in; the lines
// before its reply.
std::vector<std::string> lines_before_uciok(EngineProcess& engine) {
    engine.send("uci");
    std::vector<std::string> before;
    for (const std::string& l : engine.read_until("uciok")) {
        if (l.rfind("id name", 0) == 0) break;
        before.push_back(l);
    }
    return before;
}

TEST(HashRange, OutOfRangeValuesAreClamped) {
    const ClampCase cases[] = {
        {"1", "4"}, {"0", "4"}, {"-7", "4"}, {"33554433", "33554432"}, {"99999999999999999999", "33554432"},
    };
    for (const ClampCase& c : cases) {
        // The bound and the value, each in a fresh engine: the cap depends on
        // the table held before.
        long table_mb[2];
        std::vector<std::string> said[2];
        const char* values[2] = {c.bound, c.value};
        for (int i = 0; i < 2; ++i) {
            EngineProcess engine;
            ASSERT_TRUE(engine.start());
            lines_before_uciok(engine);
            const long base_kb = accessible_kb(engine.pid);
            engine.send(std::string("setoption name Hash value ") + values[i]);
            said[i] = lines_before_uciok(engine);
            table_mb[i] = (accessible_kb(engine.pid) - base_kb) / 1024;
        }
        EXPECT_EQ(said[1], said[0]) << c.value;
        EXPECT_NEAR(table_mb[1], table_mb[0], 8) << c.value;
    }
}

// A new table right before "go", as some GUIs and bots send it: the search
// keeps its limits and serves "stop" and "isready" on a table not faulted
// in. The read time-outs are far above the clocks (an answer seconds late
// was the fault).
struct ColdTableCase {
    const char* name;
    const char* hash;
    const char* go;
    bool stopped;  // "stop" and "isready" follow 100 ms after the go
};
void PrintTo(const ColdTableCase& c, std::ostream* os) { *os << c.name; }

const ColdTableCase COLD_TABLE_CASES[] = {
    {"clock_100ms", "1024", "go wtime 100 btime 100", false},
    {"movetime_20ms", "256", "go movetime 20", false},
    {"infinite_stopped", "1024", "go infinite", true},
};

class ColdTable : public EngineSearch, public ::testing::WithParamInterface<ColdTableCase> {};

TEST_P(ColdTable, SearchKeepsItsLimits) {
    const ColdTableCase& c = GetParam();
    sync_engine(engine);
    for (const char* position : {"startpos", "startpos moves e2e4"}) {
        engine.send(std::string("position ") + position);
        engine.send(std::string("setoption name Hash value ") + c.hash);
        engine.send(c.go);
        if (c.stopped) {
            pause_ms(100);
            engine.send("stop");
            engine.send("isready");
        }
        const std::vector<std::string> lines = engine.read_until("bestmove", true, 3000);
        ASSERT_FALSE(lines.empty()) << position;
        expect_legal_answer(position, lines.back());
        if (c.stopped) {
            EXPECT_EQ(engine.read_until("readyok", false, 3000).size(), 1u);
        }
        engine.send("setoption name Hash value 4");
        sync_engine(engine);
    }
}

INSTANTIATE_TEST_SUITE_P(Transcripts, ColdTable, ::testing::ValuesIn(COLD_TABLE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Commands that need the position or an idle engine, sent during a search:
// one info line each says they were ignored, and the search goes on in the
// position it had.
struct IgnoredCase {
    const char* command;
    const char* reply;
};

TEST_F(EngineSearch, CommandsNeedingAnIdleEngineAreIgnoredDuringASearch) {
    const IgnoredCase cases[] = {
        {"d", "info string d ignored during a search"},
        {"eval", "info string eval ignored during a search"},
        {"go perft 3", "info string go ignored during a search"},
        {"position startpos moves e2e4", "info string position ignored during a search"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string position ignored during a search"},
    };
    const std::string position = "startpos moves d2d4";
    engine.send("position " + position);
    engine.send("go infinite");
    for (const IgnoredCase& c : cases) {
        engine.send(c.command);
        std::vector<std::string> reply;
        for (const std::string& l : sync_engine(engine))
            if (l.rfind("info string", 0) == 0) reply.push_back(l);
        EXPECT_EQ(reply, std::vector<std::string>{c.reply}) << c.command;
    }
    const SearchOutcome out = answer_to("stop");
    ASSERT_FALSE(out.lines.empty());
    expect_legal_answer(position, out.lines.back());
    const SearchOutcome after = answer_to("go depth 2");
    ASSERT_FALSE(after.lines.empty());
    expect_legal_answer(position, after.lines.back());
}

}  // namespace
