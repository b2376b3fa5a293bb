// The speed positions searched to a fixed depth from a new game: each one's
// node count is the recorded one. Work on the engine's speed must leave the
// tree it searches exactly as it was, node for node.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

struct SpeedCase {
    std::string fen, label;
    int depth;
    std::string nodes;
};

// Lines "FEN ;D<depth> <nodes> ;label".
static std::vector<SpeedCase> speed_cases() {
    std::vector<SpeedCase> cases;
    std::ifstream in(std::string(VELDOR_DATA_DIR) + "/speed_nodes.epd");
    for (std::string line; std::getline(in, line);) {
        const size_t count = line.find(" ;D"), label = line.find(" ;", count + 1);
        if (count == std::string::npos || label == std::string::npos) continue;
        const std::string field = line.substr(count + 3, label - count - 3);
        const size_t blank = field.find(' ');
        cases.push_back({line.substr(0, count), line.substr(label + 2), std::stoi(field.substr(0, blank)),
                         field.substr(blank + 1)});
    }
    return cases;
}

// The node count of the last info line before bestmove.
static std::string final_nodes(const std::vector<std::string>& lines) {
    std::string nodes;
    for (const std::string& line : lines) {
        const size_t at = line.find(" nodes ");
        if (line.rfind("info ", 0) != 0 || at == std::string::npos) continue;
        const size_t start = at + 7;
        nodes = line.substr(start, line.find(' ', start) - start);
    }
    return nodes;
}

TEST(SpeedPositions, FixedDepthNodeCountsAsRecorded) {
    const std::vector<SpeedCase> cases = speed_cases();
    ASSERT_EQ(cases.size(), 12u);
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("uci");
    engine.read_until("uciok");
    engine.send("setoption name Hash value 16");
    for (const SpeedCase& c : cases) {
        engine.send("ucinewgame");
        engine.send("position fen " + c.fen);
        engine.send("go depth " + std::to_string(c.depth));
        EXPECT_EQ(final_nodes(engine.read_until("bestmove", true, 120000)), c.nodes) << c.label;
    }
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(5000), 0);
}
