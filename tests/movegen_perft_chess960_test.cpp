// Chess960 perft counts against the independently computed counts of
// tests/data/perft960.epd: start positions, positions after random playouts
// and hand-made castling cases (the king or the rook already on its
// destination, the two side by side or swapping squares, the rook on the
// king's destination, men off both paths, attacked squares crossed by the
// rook only or by the king, the rook shielding the king's destination).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>

#include "board/castling.h"
#include "tests/support/movegen_support.h"

namespace {

class Chess960Perft : public ::testing::Test {
protected:
    void SetUp() override { chess960 = true; }
    void TearDown() override { chess960 = false; }

    static const std::vector<PerftLine>& lines() {
        static const std::vector<PerftLine> all = read_perft_file("perft960.epd");
        return all;
    }

    static uint64_t perft_of(const std::string& fen, int depth) {
        set_position(fen);
        return side_is_white() ? perft<White>(depth) : perft<Black>(depth);
    }

    // Every line at the largest depth whose count stays within limit.
    static void expect_counts(uint64_t limit, bool mirrored) {
        ASSERT_GT(lines().size(), 80u);
        for (const PerftLine& line : lines()) {
            int depth = 1;
            while (depth < int(line.counts.size()) && line.counts[depth] <= limit) ++depth;
            const std::string fen = mirrored ? mirror_fen(line.fen) : line.fen;
            EXPECT_EQ(perft_of(fen, depth), line.counts[depth - 1]) << fen << " depth " << depth;
        }
    }
};

}  // namespace

TEST_F(Chess960Perft, EveryLine) { expect_counts(2000000, false); }

// The colour mirror of a position, rook files and all, has the same counts.
TEST_F(Chess960Perft, MirroredPositionsCountTheSame) { expect_counts(50000, true); }

// The tool's divide of a swap of king and rook, as the oracle gave it, with
// castling written as the king taking its rook.
TEST(Chess960PerftTool, CastlingIsTheKingTakingItsRook) {
    const std::string command = std::string(VELDOR_TOOL_RUNNER) + VELDOR_BIN_DIR +
        "/veldor-perft --chess960 \"4k3/8/8/8/8/8/8/5KRN w G - 0 1\" 2";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::map<std::string, unsigned long long> divide;
    std::string total;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        char move[8];
        unsigned long long count;
        if (std::sscanf(buffer, "%7s %llu", move, &count) == 2 && std::string(move) != "nodes")
            divide[move] = count;
        else
            total = buffer;
    }
    const std::map<std::string, unsigned long long> expected = {
        {"f1g1", 3}, {"f1e1", 5}, {"f1e2", 5}, {"f1f2", 5}, {"f1g2", 5}, {"g1g2", 5}, {"g1g3", 5},
        {"g1g4", 5}, {"g1g5", 5}, {"g1g6", 5}, {"g1g7", 2}, {"g1g8", 3}, {"h1f2", 5}, {"h1g3", 5},
    };
    EXPECT_EQ(divide, expected);
    unsigned long long nodes, ms, nps;
    ASSERT_EQ(std::sscanf(total.c_str(), "nodes %llu time %llu nps %llu", &nodes, &ms, &nps), 3) << total;
    EXPECT_EQ(nodes, 63u);
}
