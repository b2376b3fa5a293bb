// The tablebase probes against the fathom tool, which reads each FEN itself
// in a process of its own: win-draw-loss and distance to zeroing of random
// legal positions of every table in the shared folder (both colours, both
// sides to move, en passant included), the result of every root move, the
// root ranks and the tool's best move; the ranks without distance tables;
// the search scores of the results; and probes from several threads at once.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "tests/support/tablebase_support.h"

namespace {

// Positions of each table: its two colourings, each side to move.
constexpr int POSITIONS_PER_COLOURING = 2;

struct ProbeCase {
    std::string fen;
    std::string table;
};

std::vector<ProbeCase> probe_cases(int men) {
    std::vector<ProbeCase> cases;
    std::mt19937_64 rng(20240611 + men);
    for (const std::string& table : table_names(syzygy_dir())) {
        if (int(table.size()) - 1 != men) continue;
        const std::string strong = table.substr(0, table.find('v')), weak = table.substr(table.find('v') + 1);
        for (const bool strong_is_white : {true, false})
            for (const bool white_to_move : {true, false})
                for (int i = 0; i < POSITIONS_PER_COLOURING; ++i)
                    cases.push_back({strong_is_white ? random_position(strong, weak, white_to_move, rng)
                                                     : random_position(weak, strong, white_to_move, rng),
                                     table});
    }
    return cases;
}

std::vector<ProbeCase> en_passant_cases() {
    std::vector<ProbeCase> cases;
    std::mt19937_64 rng(77);
    for (int i = 0; i < 24; ++i) cases.push_back({random_en_passant_position(i % 2 == 0, rng), "KPvKP"});
    return cases;
}

// The tool lists a move as winning or losing only when the fifty-move rule
// leaves it so; the rest it calls drawing.
int tool_class(Wdl wdl) { return wdl == WDL_WIN ? 1 : wdl == WDL_LOSS ? -1 : 0; }

// The move is in the top rank, and every move there keeps the root's result.
void expect_top_rank(const TablebaseRoot& root, Move best) {
    bool found = false;
    for (int i = 0; i < root.count && root.moves[i].rank == root.moves[0].rank; ++i) {
        EXPECT_EQ(root.moves[i].wdl, root.wdl);
        found |= root.moves[i].move == best;
    }
    EXPECT_TRUE(found) << "the tool's move is not in the top rank";
}

int legal_move_count() {
    int legal = 0;
    for (const Move m : all_moves()) legal += legal_move(m);
    return legal;
}

const TablebaseRootMove* root_move(const TablebaseRoot& root, const std::string& san) {
    const Move m = move_of_san(san);
    for (int i = 0; i < root.count; ++i)
        if (m && root.moves[i].move == m) return &root.moves[i];
    return nullptr;
}

// Every legal move once, best rank first, with the rank the tool printed.
void expect_ranks(const TablebaseRoot& root, const std::vector<RankedMove>& tool_ranks) {
    ASSERT_EQ(root.count, legal_move_count());
    std::set<Move> seen;
    for (int i = 0; i < root.count; ++i) {
        EXPECT_TRUE(legal_move(root.moves[i].move)) << "move " << i;
        EXPECT_TRUE(seen.insert(root.moves[i].move).second) << "move " << i << " twice";
        if (i > 0) {
            EXPECT_GE(root.moves[i - 1].rank, root.moves[i].rank) << "ranked best first";
        }
    }
    ASSERT_EQ(int(tool_ranks.size()), root.count);
    for (const RankedMove& t : tool_ranks) {
        const TablebaseRootMove* r = root_move(root, t.san);
        ASSERT_NE(r, nullptr) << t.san;
        EXPECT_EQ(r->rank, t.rank) << t.san;
    }
}

// Everything the engine says of the position set up, against the tool.
void expect_agreement(const ProbeCase& c) {
    SCOPED_TRACE(c.fen);
    set_legal_position(c.fen);
    const FathomAnswer tool = ask_fathom(c.fen);
    ASSERT_TRUE(tool.probed) << "the tool could not probe it";
    const Wdl wdl = probe_wdl();
    TablebaseRoot root;
    if (legal_move_count() == 0) {
        // The tool calls every position without moves a "Win" (for the side that moved last).
        EXPECT_NE(wdl, WDL_FAILED);
        EXPECT_FALSE(probe_root(true, false, root));
        return;
    }
    EXPECT_EQ(wdl, wdl_named(tool.wdl));

    ASSERT_TRUE(probe_root(true, false, root));
    EXPECT_TRUE(root.by_dtz);
    EXPECT_EQ(root.wdl, wdl);
    EXPECT_EQ(std::abs(root.dtz), tool.dtz);
    EXPECT_EQ(root.dtz < 0, wdl < WDL_DRAW);
    expect_ranks(root, tool.dtz_ranks);
    for (const auto& [list, kind] : {std::pair{&tool.winning, 1}, {&tool.drawing, 0}, {&tool.losing, -1}})
        for (const std::string& san : *list) {
            const TablebaseRootMove* r = root_move(root, san);
            ASSERT_NE(r, nullptr) << san;
            EXPECT_EQ(tool_class(r->wdl), kind) << san;
        }
    // The tool's move keeps the root's result and is among the top rank, also
    // when a repetition leaves only the shortest wins there.
    const Move best = move_of_san(tool.first_move);
    expect_top_rank(root, best);
    TablebaseRoot repeated;
    ASSERT_TRUE(probe_root(true, true, repeated));
    expect_top_rank(repeated, best);
    for (int i = 0; i < repeated.count && repeated.moves[i].rank == repeated.moves[0].rank; ++i) {
        const Move m = repeated.moves[i].move;
        const auto* same =
            std::find_if(root.moves, root.moves + root.count, [m](const auto& r) { return r.move == m; });
        EXPECT_EQ(same->rank, root.moves[0].rank) << "a subset of the top rank";
    }
}

// Without distance tables: the tool's win-draw-loss ranks, unless the
// distances need no table (a draw's are all 0). True when ranked by them.
bool expect_wdl_ranking(const ProbeCase& c) {
    SCOPED_TRACE(c.fen);
    set_legal_position(c.fen);
    const FathomAnswer tool = ask_fathom(c.fen);
    EXPECT_TRUE(tool.probed) << "the tool could not probe it";
    TablebaseRoot root;
    if (legal_move_count() == 0) {
        EXPECT_FALSE(probe_root(true, false, root));
        return false;
    }
    EXPECT_TRUE(probe_root(true, false, root));
    EXPECT_EQ(root.wdl, wdl_named(tool.wdl));
    if (!root.by_dtz) {
        EXPECT_EQ(root.dtz, 0);
    }
    expect_ranks(root, root.by_dtz ? tool.dtz_ranks : tool.wdl_ranks);
    expect_top_rank(root, move_of_san(tool.first_move));
    return !root.by_dtz;
}

struct AgreementGroup {
    const char* name;
    std::vector<ProbeCase> (*cases)();
};

void PrintTo(const AgreementGroup& g, std::ostream* out) { *out << g.name; }

class TablebaseAgreement : public ::testing::TestWithParam<AgreementGroup> {};

TEST_P(TablebaseAgreement, ProbesMatchTheFathomTool) {
    SKIP_WITHOUT_TABLES(true);
    load_shared_tables();
    const std::vector<ProbeCase> cases = GetParam().cases();
    ASSERT_FALSE(cases.empty());
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.table);
        expect_agreement(c);
        if (HasFatalFailure()) return;
    }
}

const AgreementGroup AGREEMENT_GROUPS[] = {
    {"ThreeMen", [] { return probe_cases(3); }},
    {"FourMen", [] { return probe_cases(4); }},
    {"FiveMen", [] { return probe_cases(5); }},
    {"EnPassant", en_passant_cases},
};

INSTANTIATE_TEST_SUITE_P(Tables, TablebaseAgreement, ::testing::ValuesIn(AGREEMENT_GROUPS),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(TablebaseRanking, WithoutDistanceTablesRanksByWinDrawLoss) {
    SKIP_WITHOUT_TABLES(true);
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    for (const std::string& table : table_names(syzygy_dir()))
        link_shared_table(table + ".rtbw", scratch.path / (table + ".rtbw"));
    const TablebaseLoad load = load_tablebases(scratch.path.string().c_str());
    EXPECT_EQ(load.dtz_tables, 0);
    ASSERT_GT(load.wdl_tables, 0);
    std::vector<ProbeCase> cases = probe_cases(5);
    for (const ProbeCase& c : en_passant_cases()) cases.push_back(c);
    int by_wdl = 0;
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.table);
        by_wdl += expect_wdl_ranking(c);
        if (HasFatalFailure()) break;
    }
    EXPECT_GT(by_wdl, 0) << "no position needed a distance table";
    load_tablebases("");
}

// Positions where only the fifty-move rule saves the weaker side, found with
// the engine's own probe (checked against the tool above) from a fixed seed.
std::string position_with(Wdl wanted) {
    std::mt19937_64 rng(31);
    for (;;) {
        const std::string fen = random_position("KBB", "kn", rng() % 2 == 0, rng);
        if (probe_wdl() == wanted) return fen;
    }
}

TEST(TablebaseRanking, TheFiftyMoveRuleDecidesCursedWinsAndBlessedLosses) {
    SKIP_WITHOUT_TABLES(true);
    load_shared_tables();
    for (const auto& [spoiled, kept] : {std::pair{WDL_CURSED_WIN, WDL_WIN}, {WDL_BLESSED_LOSS, WDL_LOSS}}) {
        const std::string fen = position_with(spoiled);
        SCOPED_TRACE(fen);
        EXPECT_EQ(wdl_named(ask_fathom(fen).wdl), spoiled);
        set_legal_position(fen);
        TablebaseRoot with_rule, without_rule;
        ASSERT_TRUE(probe_root(true, false, with_rule));
        ASSERT_TRUE(probe_root(false, false, without_rule));
        EXPECT_EQ(with_rule.wdl, spoiled);
        EXPECT_EQ(without_rule.wdl, kept);
        EXPECT_EQ(without_rule.dtz, with_rule.dtz);
        ASSERT_EQ(without_rule.count, with_rule.count);
        for (int i = 0; i < with_rule.count; ++i) {
            const TablebaseRootMove &a = with_rule.moves[i], &b = without_rule.moves[i];
            EXPECT_EQ(a.move, b.move);
            EXPECT_EQ(a.rank, b.rank);
            EXPECT_EQ(b.wdl, a.wdl == WDL_CURSED_WIN ? WDL_WIN : a.wdl == WDL_BLESSED_LOSS ? WDL_LOSS : a.wdl);
        }
    }
}

struct ScoreCase {
    Wdl wdl;
    int ply;
    bool rule50;
    int score;
};

TEST(TablebaseScore, WinsLieBetweenEvaluationsAndMatesNearerFirst) {
    const ScoreCase CASES[] = {
        {WDL_WIN, 0, true, TABLEBASE_WIN},      {WDL_WIN, 7, false, TABLEBASE_WIN - 7},
        {WDL_LOSS, 7, true, 7 - TABLEBASE_WIN}, {WDL_DRAW, 3, true, 0},
        {WDL_CURSED_WIN, 3, true, 1},           {WDL_CURSED_WIN, 3, false, TABLEBASE_WIN - 3},
        {WDL_BLESSED_LOSS, 3, true, -1},        {WDL_BLESSED_LOSS, 3, false, 3 - TABLEBASE_WIN},
    };
    for (const ScoreCase& c : CASES)
        EXPECT_EQ(tablebase_score(c.wdl, c.ply, c.rule50), c.score) << c.wdl << " at ply " << c.ply;
    for (int ply = 0; ply < PLY_STACK_SIZE; ++ply) {
        const int win = tablebase_score(WDL_WIN, ply, true);
        EXPECT_GT(win, -MATE_THRESHOLD_SEARCH) << "above the evaluations and the search's mate threshold";
        EXPECT_LT(win, MATE - (PLY_STACK_SIZE - 1)) << "below the slowest mate";
        EXPECT_LT(win, tablebase_score(WDL_WIN, ply - 1, true)) << "a nearer win first";
        EXPECT_EQ(tablebase_score(WDL_LOSS, ply, true), -win);
    }
}

// Snapshots of positions, so that other threads can probe them on their own boards.
struct PositionCopy {
    Board board;
    PositionInfo record;
};

TEST(TablebaseThreads, ProbesFromManyThreadsAgreeWithOne) {
    SKIP_WITHOUT_TABLES(false);
    load_shared_tables();
    std::vector<PositionCopy> positions;
    std::vector<Wdl> expected;
    std::mt19937_64 rng(11);
    for (const std::string& table : table_names(syzygy_dir()))
        for (int i = 0; i < 8; ++i) {
            const std::string strong = table.substr(0, table.find('v')), weak = table.substr(table.find('v') + 1);
            random_position(strong, weak, i % 2 == 0, rng);
            positions.push_back({board, *pos});
            expected.push_back(probe_wdl());
        }
    // Fresh tables: every thread starts probing at once.
    load_shared_tables();
    constexpr int THREADS = 4;
    std::atomic<int> disagreements{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < positions.size(); ++k) {
                const size_t i = (k * 7 + size_t(t) * 13) % positions.size();
                board = positions[i].board;
                ply_stack[0] = positions[i].record;
                pos = ply_stack;
                if (probe_wdl() != expected[i]) ++disagreements;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(disagreements.load(), 0);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), WDL_FAILED), 0);
}

TEST(TablebaseBuild, WithoutTheProberNothingLoads) {
#if VELDOR_SYZYGY
    GTEST_SKIP() << "this build probes tablebases";
#else
    const TablebaseLoad load = load_tablebases(syzygy_dir().c_str());
    EXPECT_EQ(load.pieces, 0);
    ASSERT_EQ(load.left_out.size(), 1u);
    EXPECT_EQ(load.left_out[0].reason, "this build of the engine probes no tablebases");
    EXPECT_TRUE(load_tablebases("<empty>").left_out.empty());
    EXPECT_EQ(tablebase_pieces(), 0);
    set_legal_position("k7/8/8/8/8/8/8/KQ6 w - - 0 1");
    EXPECT_EQ(probe_wdl(), WDL_FAILED);
    TablebaseRoot root;
    EXPECT_FALSE(probe_root(true, false, root));
#endif
}

}  // namespace
