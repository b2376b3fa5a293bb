// The search as a GUI sees it, through the real binary over pipes: limits,
// commands during a search, pondering, and positions that cannot be searched.
#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

static const std::regex INFO_LINE(
    "info depth [0-9]+ seldepth [0-9]+ score (cp -?[0-9]+|mate -?[0-9]+)( upperbound| lowerbound)? time [0-9]+ "
    "nodes [0-9]+ nps [0-9]+ hashfull [0-9]+( cpuload [0-9]+)?( pv [a-h][1-8][a-h][1-8][nbrq]?( "
    "[a-h][1-8][a-h][1-8][nbrq]?)*)?");

// Every line of a search has one of the known forms; the final full line
// carries no bound word.
static void expect_search_lines(const std::vector<std::string>& lines) {
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("info depth", 0) == 0 && l.find(" score ") != std::string::npos) {
            EXPECT_TRUE(std::regex_match(l, INFO_LINE)) << l;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(l, m, std::regex(" nps ([0-9]+)")));
            EXPECT_EQ(std::stoull(m[1]) % 1000, 0u) << l;
        } else {
            EXPECT_TRUE(
                std::regex_match(l,
                                 std::regex("info depth [0-9]+|info currmove \\S+ currmovenumber [0-9]+|"
                                            "info time [0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ cpuload [0-9]+")))
                << l;
        }
    }
    const std::string last = final_info(lines);
    EXPECT_TRUE(last.find("upperbound") == std::string::npos && last.find("lowerbound") == std::string::npos) << last;
}

TEST_F(EngineSearch, DepthLimitEndsAfterThatIteration) {
    const SearchOutcome out = search("startpos moves e2e4", "go depth 5");
    expect_search_lines(out.lines);
    EXPECT_EQ(final_info(out.lines).rfind("info depth 5 ", 0), 0u) << final_info(out.lines);
    for (const std::string& l : out.lines) EXPECT_FALSE(l.rfind("info depth 6", 0) == 0) << l;
}

TEST_F(EngineSearch, MovetimeIsUsedAndNotOverrun) {
    const SearchOutcome out = search("startpos moves d2d4 d7d5 c2c4", "go movetime 1000");
    expect_search_lines(out.lines);
    EXPECT_GE(out.ms, 950);
    EXPECT_LT(out.ms, 3000);
}

TEST_F(EngineSearch, ClockedSearchesAnswerWithinTheClock) {
    const struct {
        const char* position;
        const char* go;
        int own_clock_ms;
    } cases[] = {
        {"startpos", "go wtime 10000 btime 10000", 10000},
        {"startpos moves e2e4", "go wtime 10000 btime 4000 winc 200 binc 200", 4000},
        {"startpos moves e2e4 e7e5", "go wtime 3000 btime 3000 movestogo 10", 3000},
        {"fen 8/5pk1/6p1/7p/7P/6P1/5PK1/3R4 b - - 0 50", "go wtime 60000 btime 2000 winc 100 binc 100 movestogo 3",
         2000},
        {"startpos moves g1f3", "go btime 300 wtime 300", 300},
    };
    for (const auto& c : cases) {
        const SearchOutcome out = search(c.position, c.go);
        expect_search_lines(out.lines);
        EXPECT_LT(out.ms, c.own_clock_ms) << c.go;
    }
}

TEST_F(EngineSearch, InfiniteAnswersIsreadyAtOnceAndStopsOnStop) {
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go infinite");
    pause_ms(300);
    const int64_t sent = wall_ms();
    engine.send("isready");
    const std::vector<std::string> before = engine.read_until("readyok", false, 2000);
    EXPECT_LT(wall_ms() - sent, 1000);
    EXPECT_FALSE(any_starts_with(before, "bestmove"));
    EXPECT_FALSE(any_starts_with(lines_within(engine, 300), "bestmove"));
    const SearchOutcome out = answer_to("stop", 2000);
    EXPECT_LT(out.ms, 1000);
    expect_search_lines(out.lines);
    expect_legal_answer("startpos moves e2e4 e7e5", out.lines.back());
    // Idle again: a second stop prints nothing.
    engine.send("stop");
    EXPECT_TRUE(sync_engine(engine).empty());
}

TEST_F(EngineSearch, OtherCommandsDuringASearchAreDropped) {
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    pause_ms(100);
    for (const char* line : {"position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "go depth 1", "uci"}) engine.send(line);
    const SearchOutcome out = answer_to("stop", 2000);
    EXPECT_FALSE(any_starts_with(out.lines, "uciok"));
    EXPECT_FALSE(any_starts_with(out.lines, "id "));
    expect_legal_answer("startpos moves e2e4", out.lines.back());
    // The position was not replaced and no second search runs.
    EXPECT_FALSE(any_starts_with(sync_engine(engine), "bestmove"));
    const SearchOutcome again = answer_to("go depth 2");
    expect_legal_answer("startpos moves e2e4", again.lines.back());
}

TEST_F(EngineSearch, QuitDuringASearchEndsWithoutAnswer) {
    engine.send("position startpos");
    engine.send("go infinite");
    pause_ms(200);
    engine.send("quit");
    EXPECT_FALSE(any_starts_with(engine.read_available(500), "bestmove"));
    EXPECT_EQ(engine.wait_exit(5000), 0);
}

// The search ends with its answer, and then the game is reset: a go with no
// position searches the initial one.
TEST_F(EngineSearch, UcinewgameDuringASearchEndsItThenResets) {
    engine.send("position startpos moves c2c4");
    engine.send("go infinite");
    pause_ms(200);
    const SearchOutcome out = answer_to("ucinewgame", 2000);
    expect_search_lines(out.lines);
    expect_legal_answer("startpos moves c2c4", out.lines.back());
    expect_legal_answer("startpos", answer_to("go depth 3").lines.back());
    search("startpos moves c2c4 e7e5", "go depth 3");
}

// A move list stops at its first bad move, so the answer is for the
// position before it, with that position's side to move.
TEST_F(EngineSearch, MoveListStopsAtItsFirstBadMove) {
    const struct {
        const char* sent;
        const char* stands_for;
    } cases[] = {
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1 d2d3", "startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"},
        {"startpos moves e2e4 e2e4 e7e5", "startpos moves e2e4"},
        {"startpos moves e2e4 e7e5 0000 d2d4", "startpos moves e2e4 e7e5"},
        {"fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3 e8d8", "fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"},
    };
    for (const auto& c : cases) {
        engine.send(std::string("position ") + c.sent);
        const SearchOutcome out = answer_to("go depth 3", 5000);
        ASSERT_FALSE(out.lines.empty()) << c.sent;
        EXPECT_EQ(std::count_if(out.lines.begin(), out.lines.end(),
                                [](const std::string& l) { return l.rfind("info string illegal move ", 0) == 0; }),
                  1)
            << c.sent;
        expect_legal_answer(c.stands_for, out.lines.back());
    }
}

// About 100000 characters on one line, far more than any read takes at once.
TEST_F(EngineSearch, GameOfTwentyThousandPliesOnOneLine) {
    std::string game = "startpos moves";
    for (int i = 0; i < 5000; ++i) game += " g1f3 g8f6 f3g1 f6g8";
    game += " e2e4";
    ASSERT_GT(game.size(), 100000u);
    const SearchOutcome out = search(game, "go depth 4");
    // Black to move in the initial position after e2e4.
    expect_legal_answer("startpos moves e2e4", out.lines.back());
}

// go ponder on a 60 s clock, then "ponderhit" after a short while.
class Pondering : public EngineSearch {
protected:
    static constexpr const char* POSITION = "startpos moves e2e4 c7c5 g1f3";

    // Returns the milliseconds from "ponderhit" to the answer.
    int64_t ponder_then_hit(const char* mode, const char* position = POSITION) {
        set_options({"Ponder value true", std::string("Move on Ponderhit value ") + mode});
        engine.send(std::string("position ") + position);
        engine.send("go ponder wtime 60000 btime 60000");
        EXPECT_FALSE(any_starts_with(lines_within(engine, 400), "bestmove")) << mode;
        const SearchOutcome out = answer_to("ponderhit", 20000);
        expect_search_lines(out.lines);
        if (!out.lines.empty()) expect_legal_answer(position, out.lines.back());
        return out.ms;
    }
};

TEST_F(Pondering, AlwaysAnswersAtOnce) { EXPECT_LT(ponder_then_hit("Always"), 1000); }

TEST_F(Pondering, NeverRestartsTheBudget) {
    // The earliest stop of a 60 s sudden-death budget is a quarter of its
    // 1.19 s soft limit, measured from 10 ms before the ponderhit.
    const int64_t ms = ponder_then_hit("Never");
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 15000);
}

TEST_F(Pondering, SometimesAnswersAtOnceOnlyForAnEasyMove) {
    const int64_t ms = ponder_then_hit("Sometimes");
    EXPECT_GE(ms, 250);  // the second move of the line is no easy move
    EXPECT_LT(ms, 15000);
    // The only legal move, in a dead draw whose score cannot drop, is easy.
    EXPECT_LT(ponder_then_hit("Sometimes", "fen 8/8/8/8/8/1n6/2k5/K7 w - - 0 1"), 1000);
}

TEST_F(Pondering, StopEndsAPonderSearch) {
    set_options({"Ponder value true"});
    engine.send(std::string("position ") + POSITION);
    engine.send("go ponder wtime 60000 btime 60000");
    EXPECT_FALSE(any_starts_with(lines_within(engine, 300), "bestmove"));
    const SearchOutcome out = answer_to("stop", 2000);
    EXPECT_LT(out.ms, 1000);
    expect_legal_answer(POSITION, out.lines.back());
}

TEST_F(EngineSearch, RootWithoutLegalMoves) {
    const struct {
        const char* position;
        const char* score;
    } cases[] = {
        {"startpos moves f2f3 e7e5 g2g4 d8h4", "score mate 0 time"},
        {"fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0 time"},
    };
    for (const auto& c : cases) {
        engine.send(std::string("position ") + c.position);
        const SearchOutcome out = answer_to("go depth 6", 5000);
        ASSERT_GE(out.lines.size(), 2u);
        EXPECT_EQ(out.lines.back(), "bestmove 0000");
        const std::string info = out.lines[out.lines.size() - 2];
        EXPECT_EQ(info.rfind("info depth 0 ", 0), 0u) << info;
        EXPECT_NE(info.find(c.score), std::string::npos) << info;
        EXPECT_EQ(info.find(" pv"), std::string::npos) << info;
    }
}

TEST_F(EngineSearch, UnsearchablePositionsAnswerAtOnce) {
    const char* positions[] = {
        "fen 8/8/8/8/8/8/8/8 w - - 0 1",  // no kings
        "fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",  // the side not to move is in check
        "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w KQkq - 0 1",  // pawn on the first rank
    };
    for (const char* position : positions) {
        for (const char* go : {"go depth 8", "go infinite", "go wtime 1000 btime 1000"}) {
            engine.send(std::string("position ") + position);
            const SearchOutcome out = answer_to(go, 3000);
            ASSERT_GE(out.lines.size(), 2u) << position;
            EXPECT_EQ(out.lines.back(), "bestmove 0000") << position;
            EXPECT_EQ(out.lines[out.lines.size() - 2].find(" pv"), std::string::npos) << position;
        }
        // Still ready for a good position.
        search("startpos moves b1c3", "go depth 3", 5000);
    }
}

TEST_F(EngineSearch, BareGoAnalysesUntilStop) {
    engine.send("position startpos");
    engine.send("go");
    EXPECT_FALSE(any_starts_with(lines_within(engine, 300), "bestmove"));
    const SearchOutcome out = answer_to("stop", 2000);
    expect_legal_answer("startpos", out.lines.back());
}

// Analysis and pondering may run out of iterations on a forced mate; the
// answer still waits for "stop" or "ponderhit".
TEST_F(EngineSearch, ExhaustedAnalysisWaitsForTheGui) {
    const char* mate_in_one = "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
    engine.send(std::string("position ") + mate_in_one);
    engine.send("go infinite");
    EXPECT_FALSE(any_starts_with(lines_within(engine, 1500), "bestmove"));
    const SearchOutcome analysed = answer_to("stop", 2000);
    EXPECT_EQ(analysed.lines.back(), "bestmove a1a8");

    set_options({"Ponder value true", "Move on Ponderhit value Never"});
    engine.send("go ponder wtime 60000 btime 60000");
    EXPECT_FALSE(any_starts_with(lines_within(engine, 1500), "bestmove"));
    const SearchOutcome pondered = answer_to("ponderhit", 15000);
    EXPECT_EQ(pondered.lines.back(), "bestmove a1a8");
}

// At the mated node of a mate in one there is nothing to search, however
// deep the iteration: analysis must run through all its iterations at once
// and keep serving input all the while, whichever side mates and whether or
// not the mated side has evasions that turn out illegal (a pinned queen).
TEST_F(EngineSearch, MateInOneAnalysisStaysResponsive) {
    const struct {
        const char* position;
        const char* answer;
    } cases[] = {
        {"fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "bestmove a1a8"},
        {"fen r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "bestmove a8a1"},
        {"fen 6k1/6pp/3Nq3/8/2B5/8/8/R5K1 w - - 0 1", "bestmove a1a8"},
    };
    for (const auto& c : cases) {
        engine.send(std::string("position ") + c.position);
        engine.send("go infinite");
        // The last iteration: 125 plies.
        const std::vector<std::string> lines = engine.read_until("info depth 125 ", true, 20000);
        ASSERT_FALSE(lines.empty()) << c.position;
        EXPECT_NE(lines.back().find(" score mate 1 "), std::string::npos) << lines.back();
        int64_t sent = wall_ms();
        engine.send("isready");
        EXPECT_FALSE(any_starts_with(engine.read_until("readyok", false, 5000), "bestmove")) << c.position;
        EXPECT_LT(wall_ms() - sent, 2000) << c.position;
        sent = wall_ms();
        const SearchOutcome out = answer_to("stop", 5000);
        EXPECT_LT(out.ms, 2000) << c.position;
        EXPECT_EQ(out.lines.back(), c.answer) << c.position;
    }
}
