// UCI_ShowWDL through the real binary: every line with a score carries
// "wdl W D L" after it, well formed and agreeing with the score, and no
// line without one does; off by default.
#include "tests/support/e2e_search_support.h"
#include "tests/support/regex_support.h"

namespace {

class ShowWdl : public EngineSearch {};

struct Wdl {
    int win, draw, loss;
};

// The score and its wdl of an info line; false when the line has neither.
bool score_and_wdl(const std::string& line, std::string& kind, int& value, Wdl& wdl) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(" score (cp|mate) (-?[0-9]+) wdl ([0-9]+) ([0-9]+) ([0-9]+)( |$)")))
        return false;
    kind = m[1];
    value = std::stoi(m[2]);
    wdl = {std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    return true;
}

TEST_F(ShowWdl, EveryScoredLineCarriesAWellFormedWdl) {
    set_options({"UCI_ShowWDL value true", "MultiPV value 2"});
    const char* positions[] = {
        "startpos",
        "fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",  // a pawn up, likely drawn
        "fen 4k3/8/8/8/8/8/1Q6/4K3 w - - 0 1",  // a queen up: mates
        "fen 4k3/8/8/8/8/8/1q6/4K3 w - - 0 1",  // a queen down: is mated
        "fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    };
    for (const char* position : positions) {
        const SearchOutcome out = search(position, "go depth 9");
        int scored = 0;
        for (const std::string& line : out.lines) {
            const bool has_score = line.find(" score ") != std::string::npos;
            EXPECT_EQ(has_score, line.find(" wdl ") != std::string::npos) << line;
            std::string kind;
            int value;
            Wdl w;
            if (!score_and_wdl(line, kind, value, w)) continue;
            ++scored;
            EXPECT_EQ(w.win + w.draw + w.loss, 1000) << line;
            if (kind == "mate") {
                EXPECT_EQ(w.win, value > 0 ? 1000 : 0) << line;
                EXPECT_EQ(w.loss, value > 0 ? 0 : 1000) << line;
            } else if (value > 0) {
                EXPECT_GE(w.win, w.loss) << line;
            } else if (value < 0) {
                EXPECT_LE(w.win, w.loss) << line;
            }
        }
        EXPECT_GT(scored, 0) << position;
    }
}

TEST_F(ShowWdl, OffByDefault) {
    const SearchOutcome out = search("startpos", "go depth 6");
    for (const std::string& line : out.lines) EXPECT_EQ(line.find(" wdl "), std::string::npos) << line;
}

}  // namespace
