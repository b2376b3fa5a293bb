// The bench: its node total is a signature, so two runs must agree, and the
// engine's own bench, on its command line or in its loop, is the tool's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

static std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    return out;
}

// Reads a run of digits at i; false when there is none.
static bool skip_digits(const std::string& text, size_t& i) {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
}

// The node total of the closing summary ("\nNodes searched: N\nNodes/second:
// M\n" at the very end), or "" when the output does not end that way.
static std::string summary_nodes(const std::string& out) {
    const std::string searched = "\nNodes searched: ", rate = "\nNodes/second: ";
    const size_t at = out.rfind(searched);
    if (at == std::string::npos) return "";
    size_t i = at + searched.size();
    const size_t digits = i;
    if (!skip_digits(out, i)) return "";
    const std::string nodes = out.substr(digits, i - digits);
    if (out.compare(i, rate.size(), rate) != 0) return "";
    i += rate.size();
    if (!skip_digits(out, i) || i + 1 != out.size() || out[i] != '\n') return "";
    return nodes;
}

TEST(Bench, NodeCountIsTheSameOnEveryRun) {
    const std::string command = std::string(VELDOR_BIN_DIR) + "/veldor-bench 5";
    const std::string first = output_of(command);
    const std::string nodes1 = summary_nodes(first);
    ASSERT_FALSE(nodes1.empty()) << first;
    EXPECT_GT(std::stoull(nodes1), 0u);
    const std::string second = output_of(command);
    const std::string nodes2 = summary_nodes(second);
    ASSERT_FALSE(nodes2.empty()) << second;
    EXPECT_EQ(nodes1, nodes2);
    // The per-position lines carry no times, so they agree as well.
    EXPECT_EQ(first.substr(0, first.find("\nNodes/second")), second.substr(0, second.find("\nNodes/second")));
}

// The default bench's node total is recorded: a change that alters the
// search fails here unless it records the new total, on purpose, with
// "Bench: N" in its commit message.
TEST(Bench, NodeCountIsTheRecordedSignature) {
    std::ifstream recorded(std::string(VELDOR_DATA_DIR) + "/bench_signature.txt");
    std::string signature;
    ASSERT_TRUE(recorded >> signature) << "no bench_signature.txt";
    EXPECT_EQ(summary_nodes(output_of(std::string(VELDOR_BIN_DIR) + "/veldor-bench")), signature);
}

static int exit_status_of(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "veldor bench DEPTH" and "bench DEPTH" typed in the loop are the tool's bench.
TEST(Bench, EngineArgumentAndLoopCommandMatchTheTool) {
    const std::string tool = summary_nodes(output_of(std::string(VELDOR_BIN_DIR) + "/veldor-bench 4"));
    ASSERT_FALSE(tool.empty());
    EXPECT_EQ(summary_nodes(output_of(std::string(VELDOR_BINARY) + " bench 4")), tool);

    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("setoption name Threads value 2");
    engine.send("setoption name MultiPV value 3");
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("bench 4");
    const std::vector<std::string> lines = engine.read_until("Nodes/second: ", true);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: " + tool);
    // The loop goes on with the game and the options it had.
    engine.send("d");
    const std::vector<std::string> board = engine.read_until("Key: ", true);
    EXPECT_EQ(board[board.size() - 2], "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    engine.send("go depth 3");
    const std::vector<std::string> search = engine.read_until("bestmove", true);
    EXPECT_NE(std::find_if(search.begin(), search.end(),
                           [](const std::string& l) { return l.find(" multipv 3 ") != std::string::npos; }),
              search.end());
    engine.send("bench x");
    EXPECT_EQ(sync_engine(engine), std::vector<std::string>{"info string bench takes a depth from 1 to 255"});
}

TEST(Bench, BadDepthExitsWithStatusTwo) {
    for (const char* args : {" abc", " 0", " -3", " 4x", " 256", " 4 5"})
        EXPECT_EQ(exit_status_of(std::string(VELDOR_BINARY) + " bench" + args), 2) << args;
    EXPECT_EQ(exit_status_of(std::string(VELDOR_BIN_DIR) + "/veldor-bench abc"), 2);
}
