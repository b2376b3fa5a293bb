// Perft counts against the reference counts of tests/data/perft.epd: the
// strongest single check of the generators, make/unmake and the attack maps.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/movegen_support.h"

namespace {

uint64_t perft_of(const std::string& fen, int depth) {
    set_position(fen);
    return side_is_white() ? perft<White>(depth) : perft<Black>(depth);
}

// The largest depth whose reference count stays within limit.
int depth_within(const PerftLine& line, uint64_t limit) {
    int depth = 1;
    while (depth < int(line.counts.size()) && line.counts[depth] <= limit) ++depth;
    return depth;
}

// The last seven lines are the well-known test positions (start position,
// Kiwipete and the others), run deeper than the rest.
constexpr int STANDARD_POSITIONS = 7;

}  // namespace

TEST(Perft, StandardPositionsDeep) {
    const auto& lines = perft_lines();
    ASSERT_GE(lines.size(), size_t(STANDARD_POSITIONS));
    for (size_t i = lines.size() - STANDARD_POSITIONS; i < lines.size(); ++i) {
        const int depth = depth_within(lines[i], 20000000);
        EXPECT_EQ(perft_of(lines[i].fen, depth), lines[i].counts[depth - 1]) << lines[i].fen << " depth " << depth;
    }
}

TEST(Perft, EveryEpdLine) {
    for (const PerftLine& line : perft_lines()) {
        const int depth = depth_within(line, 100000);
        EXPECT_EQ(perft_of(line.fen, depth), line.counts[depth - 1]) << line.fen << " depth " << depth;
    }
}

// The colour mirror of a position has the same counts.
TEST(Perft, MirroredPositionsCountTheSame) {
    for (const PerftLine& line : perft_lines()) {
        const int depth = depth_within(line, 20000);
        EXPECT_EQ(perft_of(mirror_fen(line.fen), depth), line.counts[depth - 1])
            << mirror_fen(line.fen) << " depth " << depth;
    }
}

// The tool prints one line per legal root move and the total last.
TEST(Perft, ToolPrintsDivideAndTotal) {
    const std::string command = std::string(VELDOR_TOOL_RUNNER) + VELDOR_BIN_DIR +
        "/veldor-perft \"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\" 2";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::vector<std::string> lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) lines.emplace_back(buffer);
    ASSERT_EQ(lines.size(), 49u);  // 48 root moves and the total
    uint64_t sum = 0;
    bool castled = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        char move[8];
        unsigned long long count;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%7s %llu", move, &count), 2) << lines[i];
        castled |= std::string(move) == "e1g1";
        sum += count;
    }
    EXPECT_TRUE(castled);
    EXPECT_EQ(sum, 2039u);
    unsigned long long nodes, ms, nps;
    EXPECT_EQ(std::sscanf(lines.back().c_str(), "nodes %llu time %llu nps %llu", &nodes, &ms, &nps), 3) << lines.back();
    EXPECT_EQ(nodes, 2039u);
}
