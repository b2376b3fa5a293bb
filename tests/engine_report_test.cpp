// The engine's reports of a search and the texts of the information and
// bestmove lines made from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "tests/support/regex_support.h"

#include "engine/go.h"
#include "engine/limits.h"
#include "engine/report.h"
#include "engine/root_state.h"
#include "engine/threads.h"
#include "search/tt.h"
#include "tests/support/engine_support.h"
#include "uci/report.h"

// Mate scores count down from 30000 by one per ply, and the text gives full moves. A winning
// distance rounds up: 29997 is 3 plies away, so mate 2, and 28977 is 1023 plies away, so mate 512.
// A losing distance rounds down: -28977 gives mate -511. 28976, at 1024 plies, is the first score
// shown as centipawns again, so these rows pin both sides of the border.
TEST(ScoreText, MateDistancesAndCentipawns) {
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {0, "cp 0"},         {-57, "cp -57"},     {28976, "cp 28976"}, {-28976, "cp -28976"},
        {29999, "mate 1"},   {29998, "mate 1"},   {29997, "mate 2"},   {28977, "mate 512"},
        {-29998, "mate -1"}, {-29996, "mate -2"}, {-30000, "mate 0"},  {-28977, "mate -511"},
    };
    for (const auto& c : cases) EXPECT_STREQ(score_text(shown_score(c.score)), c.text) << c.score;
}

// Both window edges count as outside: a score equal to alpha is already an upper bound, and one
// equal to beta a lower bound. Only a score strictly between them, such as 15 in 10 to 20, gets
// the empty text.
TEST(BoundText, ScoreAgainstWindow) {
    const struct {
        int score, alpha, beta;
        const char* text;
    } cases[] = {
        {10, 10, 20, "upperbound"}, {5, 10, 20, "upperbound"}, {20, 10, 20, "lowerbound"},
        {30, 10, 20, "lowerbound"}, {15, 10, 20, ""},          {0, -32767, 32767, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(bound_text(bound_of(c.score, c.alpha, c.beta)), c.text) << c.score;
}

// A searched position whose reports can be printed and read back.
class Reports : public ::testing::Test {
protected:
    // Runs a real search so that the globals the reports read (best move, depth, score, node
    // counts, PV table) hold consistent values. A root without a move would make the line tests
    // meaningless, hence the assertion.
    void SetUp() override {
        set_game("startpos moves e2e4 e7e5 g1f3");
        search_fixed_depth(4);
        ASSERT_NE(best_move, 0u);
        saved_cpu_count = cpu_count;
    }
    // Only cpu_count is put back here. Other globals a test depends on, such as report_cpuload, it
    // has to set itself.
    void TearDown() override { cpu_count = saved_cpu_count; }

    // The line of the best move as the engine reports it, elapsed
    // microseconds into the search.
    static void print_line(int64_t elapsed, int alpha, int score, int beta) {
        LineReport line = line_report(0, best_move, best_depth, alpha, score, beta);
        // The measured time is overwritten so that the time, nps and cpuload conditions depend on
        // the argument and not on the speed of the machine.
        line.counts.elapsed_us = elapsed;
        report_line(line);
    }
    static void print_progress(int64_t elapsed) {
        // The second part is the span since the previous periodic line, so a test that wants the
        // whole elapsed time as its span first sets last_report_time to 0.
        report_time({{elapsed, search_nodes(), 0, false, 0}, elapsed - last_report_time});
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture locals; whatever
    // they print must be a constant or a global.
    static std::string captured(void (*print)()) {
        testing::internal::CaptureStdout();
        print();
        return testing::internal::GetCapturedStdout();
    }
    uint32_t saved_cpu_count = 0;
};

TEST_F(Reports, FullLineFormatWithEmptyBoundHasOneBlank) {
    report_cpuload = false;
    const std::string fen_before = fen_of_board();
    const uint64_t key_before = pos->hash_key;
    const std::string line = captured([] { print_line(2500000, -32767, best_score, 32767); });
    // The search leaves best_depth at twice the plies, 8 here, yet the line must say depth 4.
    // Single blanks in the pattern make a doubled blank fail where the empty bound text would
    // stand.
    const std::regex format(
        "info depth 4 seldepth [0-9]+ score cp -?[0-9]+ time 2500 nodes ([0-9]+) nps ([0-9]+) hashfull [0-9]+ pv "
        "[a-h][1-8][a-h][1-8]( [a-h][1-8][a-h][1-8][nbrq]?)*\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    const uint64_t nodes = std::stoull(m[1]);
    // The division by milliseconds comes first and truncates: 6000 nodes in 2500 ms give 2 * 1000
    // = 2000, not 2400.
    EXPECT_EQ(std::stoull(m[2]), nodes / 2500 * 1000);
    // The walk leaves the position as it found it.
    EXPECT_EQ(fen_of_board(), fen_before);
    EXPECT_EQ(pos->hash_key, key_before);
    EXPECT_EQ(pos, ply_stack + 1);
}

TEST_F(Reports, BoundWordsAndFirstMillisecond) {
    report_cpuload = false;
    // The score equals beta, so the word is lowerbound. 900 microseconds truncate to 0 ms, where
    // nps must be 0 instead of a division by zero.
    const std::string low = captured([] { print_line(900, -100, 50, 50); });
    EXPECT_NE(low.find(" lowerbound time 0 nodes "), std::string::npos) << low;
    EXPECT_TRUE(std::regex_search(low, std::regex(" nps 0 hashfull [0-9]+ pv "))) << low;
    const std::string high = captured([] { print_line(900, 50, 50, 100); });
    EXPECT_NE(high.find(" upperbound time 0 "), std::string::npos) << high;
}

TEST_F(Reports, CpuloadOnlyOnceAndOnlyAfterAFifthOfASecond) {
    cpu_count = 4;
    report_cpuload = true;
    // Exactly 200000 microseconds is still too early, and this line must leave the request
    // pending, because the flag is not set again before the next one.
    const std::string early = captured([] { print_line(200000, -32767, 0, 32767); });
    EXPECT_EQ(early.find("cpuload"), std::string::npos) << early;
    const std::string first = captured([] { print_line(200001, -32767, 0, 32767); });
    // Before the pv, which runs to the end of the line.
    EXPECT_TRUE(std::regex_search(first, std::regex(" nps [0-9]+ hashfull [0-9]+ cpuload [0-9]+ pv [^\n]*\n$")))
        << first;
    // The line before used up the request, so even a much later one has no load field.
    const std::string second = captured([] { print_line(5000000, -32767, 0, 32767); });
    EXPECT_EQ(second.find("cpuload"), std::string::npos) << second;
}

TEST_F(Reports, NoProcessorCountGivesZeroLoad) {
    // A count of zero must not be divided by; both the line with a pv and the periodic line then
    // show a load of 0.
    cpu_count = 0;
    report_cpuload = true;
    const std::string line = captured([] { print_line(300000, -32767, 0, 32767); });
    EXPECT_NE(line.find(" cpuload 0 pv "), std::string::npos) << line;
    last_report_time = 0;
    const std::string periodic = captured([] { print_progress(1500000); });
    EXPECT_TRUE(periodic.ends_with(" cpuload 0\n")) << periodic;
}

TEST_F(Reports, PeriodicLineAdvancesItsMarks) {
    cpu_count = 2;
    last_report_time = 0;
    // Cleared so that the positive value checked below can only come from printing the line.
    cpu_mark = 0;
    const std::string line = captured([] { print_progress(3000000); });
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        line, m, std::regex("info time 3000 nodes ([0-9]+) nps ([0-9]+) hashfull [0-9]+ cpuload [0-9]+\n")))
        << line;
    EXPECT_EQ(std::stoull(m[2]), std::stoull(m[1]) / 3000 * 1000);
    EXPECT_GT(cpu_mark, 0);
    // The engine keeps the time of the line for the next one's span.
    report_progress(3000000);
    EXPECT_EQ(last_report_time, 3000000);
}

static Move ponder_move = 0;  // for the captureless printers below

TEST_F(Reports, PonderMoveIsTheSecondMoveOfTheLine) {
    report_cpuload = false;
    const std::string line = captured([] { print_line(1000, -32767, best_score, 32767); });
    // Skips the four characters of " pv ", so the text starts with the best move and still ends in
    // the line feed.
    const std::string pv = line.substr(line.find(" pv ") + 4);
    ponder_move = ponder_reply(best_move, best_score);
    const std::string bestmove = captured([] { report_bestmove(best_move, ponder_move); });
    char best[8], ponder[8];
    move_to_text(best_move, best);
    move_to_text(ponder_move, ponder);
    // No blank after the first move means a line of one move, and then there is nothing to ponder
    // on.
    if (pv.find(' ') == std::string::npos) {
        EXPECT_EQ(ponder_move, 0u);
        EXPECT_EQ(bestmove, std::string("bestmove ") + best + "\n");
    } else {
        EXPECT_EQ(pv.substr(0, pv.find(' ')), best);
        // Compares only as many characters as the ponder move has, so later moves or the line feed
        // do not matter.
        EXPECT_EQ(pv.substr(pv.find(' ') + 1, std::string(ponder).size()), ponder);
        EXPECT_EQ(bestmove, std::string("bestmove ") + best + " ponder " + ponder + "\n");
    }
}

TEST_F(Reports, StaleReplyIsNotOfferedWhenTheLineEndsAtTheBestMove) {
    // With nothing in the PV table the walk stops after the best move.
    std::memset(pv_table, 0, sizeof pv_table);
    report_cpuload = false;
    char best[8];
    move_to_text(best_move, best);
    const std::string line = captured([] { print_line(1000, -32767, 0, 32767); });
    EXPECT_TRUE(line.ends_with(std::string(" pv ") + best + "\n")) << line;
    // The score is unchanged from the search; the empty table alone must make the reply 0, which
    // drops the ponder word from the bestmove line.
    EXPECT_EQ(ponder_reply(best_move, best_score), 0u);
    EXPECT_EQ(captured([] { report_bestmove(best_move, ponder_reply(best_move, best_score)); }),
              std::string("bestmove ") + best + "\n");
}

TEST_F(Reports, NoMoveIsTheNullMoveAndNoPv) {
    best_move = 0;
    best_depth = 0;
    report_cpuload = false;
    // -30000 is mate at distance 0, so the text is mate 0, and an elapsed time of 0 again tests
    // the nps guard.
    const std::string line = captured([] { print_line(0, -32767, -30000, 32767); });
    // The pattern goes from hashfull straight to the line feed, so the word pv must be absent too,
    // not just its moves.
    EXPECT_TRUE(std::regex_match(line,
                                 std::regex("info depth 0 seldepth [0-9]+ score mate 0 time 0 nodes [0-9]+ "
                                            "nps 0 hashfull [0-9]+\n")))
        << line;
    EXPECT_EQ(ponder_reply(best_move, best_score), 0u);
    EXPECT_EQ(captured([] { report_bestmove(best_move, ponder_reply(best_move, best_score)); }), "bestmove 0000\n");
}
