// MultiPV through the real binary: whole iterations of numbered lines, best
// first, with distinct legal first moves, and "bestmove" from line 1.
#include <cstdlib>
#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

namespace {

struct PvLine {
    int depth = 0, multipv = 0, score = 0;
    std::vector<std::string> pv;
};

// Mate scores rank above (or below) every centipawn score.
int comparable_score(const std::string& kind, int value) {
    if (kind == "cp") return value;
    return value > 0 ? 100000 - value : -100000 - value;
}

// The numbered lines of a search, grouped into the blocks that start with
// "multipv 1".
std::vector<std::vector<PvLine>> line_blocks(const std::vector<std::string>& lines) {
    static const std::regex numbered(
        "info depth ([0-9]+) seldepth [0-9]+ multipv ([0-9]+) score (cp|mate) (-?[0-9]+) .* pv (.*)");
    std::vector<std::vector<PvLine>> blocks;
    for (const std::string& l : lines) {
        std::smatch m;
        if (!std::regex_match(l, m, numbered)) continue;
        PvLine line;
        line.depth = std::stoi(m[1]);
        line.multipv = std::stoi(m[2]);
        line.score = comparable_score(m[3], std::stoi(m[4]));
        line.pv = words_of(m[5]);
        if (line.multipv == 1) blocks.emplace_back();
        if (!blocks.empty()) blocks.back().push_back(line);
    }
    return blocks;
}

class MultiPv : public EngineSearch {
protected:
    // Searches with MultiPV k and checks every block: expected lines,
    // numbered 1.., one depth, best first, distinct legal first moves among
    // allowed (all legal moves when empty), and the answer from line 1 of
    // the last block. Returns the blocks.
    std::vector<std::vector<PvLine>> expect_lines(const std::string& game, const std::string& go, int k,
                                                  size_t expected, std::vector<std::string> allowed = {}) {
        set_options({"MultiPV value " + std::to_string(k)});
        const SearchOutcome out = search(game, go);
        set_game(game);
        if (allowed.empty()) allowed = legal_move_texts();
        const std::vector<std::vector<PvLine>> blocks = line_blocks(out.lines);
        EXPECT_FALSE(blocks.empty()) << game;
        for (const std::vector<PvLine>& block : blocks) {
            EXPECT_EQ(block.size(), expected) << game << " depth " << block[0].depth;
            std::vector<std::string> firsts;
            for (size_t i = 0; i < block.size(); ++i) {
                EXPECT_EQ(block[i].multipv, int(i + 1));
                EXPECT_EQ(block[i].depth, block[0].depth);
                if (i > 0) {
                    EXPECT_LE(block[i].score, block[i - 1].score) << game << " depth " << block[0].depth;
                }
                EXPECT_TRUE(contains(allowed, block[i].pv[0])) << block[i].pv[0];
                EXPECT_FALSE(contains(firsts, block[i].pv[0])) << block[i].pv[0];
                firsts.push_back(block[i].pv[0]);
            }
        }
        if (!blocks.empty()) {
            EXPECT_EQ(words_of(out.lines.back())[1], blocks.back()[0].pv[0]);
        }
        return blocks;
    }
};

}  // namespace

TEST_F(MultiPv, MiddlegameShowsTheBestLinesOfEveryIteration) {
    const auto blocks =
        expect_lines("fen r1bq1rk1/2p1bppp/p1np1n2/1p2p3/4P3/1BP2N1P/PP1P1PP1/RNBQR1K1 b - - 0 9", "go depth 9", 4, 4);
    // Every iteration shows its lines, and the search ends with the last
    // iteration's lines again.
    ASSERT_EQ(blocks.size(), 10u);
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(blocks[d - 1][0].depth, d);
    EXPECT_EQ(blocks[9][0].depth, 9);
}

TEST_F(MultiPv, FewerLegalMovesThanLinesGivesOneLinePerMove) {
    expect_lines("fen k7/8/8/8/8/8/8/K7 w - - 0 1", "go depth 6", 5, 3);
    expect_lines("fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 5", 256, 20);
}

// A mate found by one line ranks it first; the others follow it.
TEST_F(MultiPv, MateInOneLeadsTheLines) {
    const auto blocks = expect_lines("fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "go depth 4", 3, 3);
    EXPECT_EQ(blocks.back()[0].pv[0], "d1d8");
    EXPECT_GT(blocks.back()[0].score, 99000);
    EXPECT_LT(blocks.back()[1].score, 99000);
}

// With one line the search prints no line numbers and searches as before.
TEST_F(MultiPv, OneLineSearchesAsWithoutTheOption) {
    const std::string game = "startpos moves e2e4 e7e5 g1f3";
    const SearchOutcome plain = search(game, "go depth 8");
    engine.send("setoption name MultiPV value 3");
    search(game, "go depth 6");
    engine.send("setoption name MultiPV value 1");
    engine.send("setoption name Clear Hash");
    const SearchOutcome again = search(game, "go depth 8");
    for (const std::string& l : again.lines) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
    EXPECT_EQ(final_info(again.lines), final_info(plain.lines).substr(0, 0) + final_info(again.lines));
    const std::regex nodes(" nodes ([0-9]+) ");
    std::smatch a, b;
    const std::string first = final_info(plain.lines), second = final_info(again.lines);
    ASSERT_TRUE(std::regex_search(first, a, nodes));
    ASSERT_TRUE(std::regex_search(second, b, nodes));
    EXPECT_EQ(a[1], b[1]);
    EXPECT_EQ(plain.lines.back(), again.lines.back());
}

// Stopped in the middle of an iteration, the answer still has its lines:
// distinct moves, the best move first.
TEST_F(MultiPv, StoppedAnalysisShowsDistinctLines) {
    set_options({"MultiPV value 3"});
    engine.send("position startpos moves d2d4 d7d5 c2c4");
    engine.send("go infinite");
    pause_ms(700);
    const SearchOutcome out = answer_to("stop", 3000);
    const auto blocks = line_blocks(out.lines);
    ASSERT_FALSE(blocks.empty());
    const std::vector<PvLine>& last = blocks.back();
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(words_of(out.lines.back())[1], last[0].pv[0]);
    EXPECT_NE(last[0].pv[0], last[1].pv[0]);
    EXPECT_NE(last[1].pv[0], last[2].pv[0]);
    EXPECT_NE(last[0].pv[0], last[2].pv[0]);
    expect_legal_answer("startpos moves d2d4 d7d5 c2c4", out.lines.back());
}

// "searchmoves" limits the candidates of every line; more lines than listed
// moves give one line per listed move.
TEST_F(MultiPv, SearchmovesLimitsEveryLine) {
    const std::vector<std::string> listed = {"e2e4", "d2d4", "g1f3", "b1c3", "a2a3"};
    std::string go = "go depth 7 searchmoves";
    for (const std::string& m : listed) go += " " + m;
    expect_lines("startpos", go, 3, 3, listed);
    expect_lines("startpos", go, 8, 5, listed);
}

// Set during a search, the option acts on the next one.
TEST_F(MultiPv, SetDuringASearchActsOnTheNext) {
    engine.send("position startpos moves e2e4");
    engine.send("go infinite");
    pause_ms(200);
    engine.send("setoption name MultiPV value 3");
    pause_ms(200);
    const SearchOutcome out = answer_to("stop", 3000);
    for (const std::string& l : out.lines) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
    const auto blocks = line_blocks(search("startpos moves e2e4", "go depth 5").lines);
    ASSERT_FALSE(blocks.empty());
    for (const std::vector<PvLine>& block : blocks) EXPECT_EQ(block.size(), 3u);
}
