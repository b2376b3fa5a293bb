// The lower node routines (quiescence, low-depth and PV quiescence search)
// and the pieces they share: results on small positions, run for each
// position and its colour mirror; draws by rule; the table; and the
// position left exactly as found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/node.h"
#include "tests/support/board_support.h"

namespace {

// ------------------------------------------------------------ set-up

// The position as the driver hands it to the search: record 1 is the root,
// record 0 is empty, the repetition list holds the root's key, and a new
// search generation has begun on an empty table.
void set_up_root(const std::string& fen) {
    read_fen(fen.c_str());
    tt_clear();
    reset_history();
    clear_move_gain();
    clear_eval_cache();
    ply_stack[1] = ply_stack[0];
    std::memset(&ply_stack[0], 0, sizeof ply_stack[0]);
    std::memset(&ply_stack[2], 0, 254 * sizeof ply_stack[0]);
    pos = ply_stack + 1;
    rep_count = 0;
    rep_keys[0] = pos->hash_key;
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    tt_age_advance();
}

// Hundreds of set-ups clear the table: a small one keeps that cheap. The
// engine's size comes back after each group of tests.
class SmallTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { set_hash_size(4); }
    static void TearDownTestSuite() { set_hash_size(128); }
};
class SearchConventions : public SmallTableTest {};
class LowNode : public SmallTableTest {};
class DrawsByRule : public SmallTableTest {};
class QuiescenceTable : public SmallTableTest {};
class LowerNodes : public SmallTableTest {};

enum class Node { QSearch, QSearchCheck, Low, LowCheck, PvQSearch, PvQSearchCheck };

const char* name_of(Node n) {
    static const char* const NAMES[] = {"qsearch",        "qsearch_check", "low_node",
                                        "low_node_check", "pv_qsearch",    "pv_qsearch_check"};
    return NAMES[int(n)];
}

template <Color C> int run_as(Node n, int v, int depth) {
    switch (n) {
    case Node::QSearch: return qsearch<C>(v, depth);
    case Node::QSearchCheck: return qsearch_check<C>(v, depth);
    case Node::Low: return low_node<C>(v, depth);
    case Node::LowCheck: return low_node_check<C>(v, depth);
    // The full-window routines get the window just below v.
    case Node::PvQSearch: return pv_qsearch<C>(v - 1, v, depth);
    case Node::PvQSearchCheck: return pv_qsearch_check<C>(v - 1, v, depth);
    }
    return 0;
}

// Runs the routine for the side to move of the current position.
int run(Node n, int v, int depth) {
    return board.side_to_move == White ? run_as<White>(n, v, depth) : run_as<Black>(n, v, depth);
}

// ------------------------------------------------------------ shared pieces

TEST_F(SearchConventions, NullMoveDepth) {
    struct Case {
        int depth, margin, expected;
    };
    const Case cases[] = {
        {8, 1, 0},
        {8, 225, 0},
        {8, 1000, 0},  // r is at least 8.1: nothing left at depth 8
        {9, 100, 0},
        {10, 100, 1},
        {16, 1, 8},
        {20, 100, 11},
        {20, -50, 12},  // margin below 1 counts as 1
        {30, 4, 22},
        {40, 225, 29},
        {40, 1000, 29},  // margin above 225 counts as 225
        // r rounded step by step: a fused multiply-add (ARM) would give 29, 46 and 50.
        {40, 49, 30},
        {60, 1, 47},
        {65, 144, 49},
    };
    for (const Case& c : cases)
        EXPECT_EQ(null_move_depth(c.depth, c.margin), c.expected) << "depth " << c.depth << " margin " << c.margin;
}

TEST_F(SearchConventions, HistoryUpdates) {
    set_up_root(START_FEN);
    const Move m = move_of("g1f3");
    struct Case {
        uint16_t start;
        int depth;
        bool cut_off;
        uint16_t expected;
    };
    const Case cases[] = {
        {0x8000, 20, true, 0x89ec}, {0x8000, 20, false, 0x7600}, {0xff00, 30, true, 0xff00},
        {0, 30, false, 0},          {2048, 2, true, 2542},       {2048, 2, false, 2032},
    };
    for (const Case& c : cases) {
        history[KNIGHT][sq("f3")] = c.start;
        if (c.cut_off)
            reward_quiet(m, c.depth);
        else
            punish_quiet(m, c.depth);
        EXPECT_EQ(history[KNIGHT][sq("f3")], c.expected) << std::hex << c.start << (c.cut_off ? " raised" : " lowered");
    }
}

TEST_F(SearchConventions, KillersKeepTheTwoLatestDistinctCutOffs) {
    set_up_root(START_FEN);
    const Move a = move_of("g1f3"), b = move_of("b1c3");
    reward_quiet(a | MOVE_MARKER | 0x12340000, 4);  // identity only
    EXPECT_EQ(pos->killer1, a);
    reward_quiet(a, 4);
    EXPECT_EQ(pos->killer1, a);
    EXPECT_EQ(pos->killer2, 0);
    reward_quiet(b, 4);
    EXPECT_EQ(pos->killer1, b);
    EXPECT_EQ(pos->killer2, a);
}

TEST_F(SearchConventions, RepetitionScan) {
    set_up_root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    struct Case {
        int back, fifty;
        bool repeated;
    };
    const Case cases[] = {
        {4, 4, true},  {2, 10, false},  // two plies back is never compared
        {4, 3, false},  // the scan needs four reversible plies
        {6, 5, false}, {6, 6, true},   {10, 40, true}, {12, 40, false},  // beyond the start of the list
    };
    const uint64_t key = pos->hash_key;
    for (const Case& c : cases) {
        rep_count = 10;
        for (int i = 0; i <= rep_count; ++i) rep_keys[i] = 0x5555000000000000ULL + i;
        rep_keys[rep_count] = key;
        if (c.back <= rep_count) rep_keys[rep_count - c.back] = key;
        pos->fifty_count = uint8_t(c.fifty);
        EXPECT_EQ(repetition(), c.repeated) << c.back << " plies back, fifty count " << c.fifty;
    }
}

TEST_F(SearchConventions, ReversalPruning) {
    set_up_root("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2");
    const Move back = move_of("f3g1");
    struct Case {
        const char* name;
        int v, fifty;
        uint16_t previous;
        bool pruned;
    };
    const Case cases[] = {
        {"straight back", 1, 2, uint16_t(move_of("g1f3")), true},
        {"value not above 0", 0, 2, uint16_t(move_of("g1f3")), false},
        {"fifty count below 2", 1, 1, uint16_t(move_of("g1f3")), false},
        {"another previous move", 1, 2, uint16_t(move_of("b1c3")), false},
        {"previous move with a marker", 1, 2, uint16_t(move_of("g1f3") | MOVE_MARKER), false},
    };
    for (const Case& c : cases) {
        pos->fifty_count = uint8_t(c.fifty);
        (pos - 1)->move = c.previous;
        EXPECT_EQ(is_reversal(back, c.v), c.pruned) << c.name;
    }
    // Going back onto a square that is occupied again is not a retreat.
    (pos - 1)->move = uint16_t(move_of("f2f3"));
    pos->fifty_count = 2;
    EXPECT_FALSE(is_reversal(move_of("f3f2"), 1));
}

// ------------------------------------------------------------ results

enum class Expect { EvalPlus, Exactly, AtLeastV, JustBelowV };

struct ResultCase {
    const char* name;
    const char* fen;
    Node node;
    int depth;  // depth or quiescence depth
    int v_offset;  // the value, relative to the root's evaluation
    Expect kind;
    int expected;
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name << ": " << c.fen; }

const ResultCase RESULT_CASES[] = {
    {"stand pat reaches v", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Node::QSearch, 0, 5, Expect::EvalPlus, 5},
    {"stand pat far above v", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Node::QSearch, 0, -300, Expect::EvalPlus, 5},
    {"far below v an attacked pawn is credited", "k7/8/8/3p4/8/4N3/8/K7 w - - 0 1", Node::QSearch, 0, 166,
     Expect::EvalPlus, 165},
    {"no attacked pawn, no credit", "k7/8/8/3p4/8/8/4N3/K7 w - - 0 1", Node::QSearch, 0, 166, Expect::EvalPlus, 5},
    {"a hanging queen is taken", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", Node::QSearch, 0, 500, Expect::AtLeastV, 0},
    {"a losing capture that uncovers mate is searched", "7k/7p/3p4/2n1R3/8/8/1B6/K5R1 w - - 0 1", Node::QSearch, 0, 400,
     Expect::Exactly, MATE - 1},
    // Quiet checks: at qdepth 0 within 292 of v, at -1 within 196, never from -2.
    {"quiet mate at qdepth 0", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::QSearch, 0, 292, Expect::Exactly, MATE - 1},
    {"no quiet checks 293 below v", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::QSearch, 0, 293, Expect::EvalPlus, 5},
    {"quiet mate at qdepth -1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::QSearch, -1, 196, Expect::Exactly, MATE - 1},
    {"no quiet checks at -1 197 below v", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::QSearch, -1, 197, Expect::EvalPlus,
     5},
    {"no quiet checks at qdepth -2", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::QSearch, -2, 100, Expect::EvalPlus, 5},
    // In check: mated near v, the static baseline further below.
    {"mated near v", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", Node::QSearchCheck, 0, 10, Expect::Exactly, -MATE},
    {"mated, baseline below v", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", Node::QSearchCheck, 0, 11, Expect::EvalPlus, 10},
    {"mated, raised baseline far below v", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", Node::QSearchCheck, 0, 211,
     Expect::EvalPlus, 210},
    {"low node in check mated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", Node::LowCheck, 3, 0, Expect::Exactly, -MATE},
    {"pv quiescence in check mated", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", Node::PvQSearchCheck, 0, 10, Expect::Exactly,
     -MATE},
    // Both interpositions lose the bishop and are left out: not a proven mate.
    {"skipped interpositions are no proof of mate", "R6k/6pp/3b4/8/8/8/8/6K1 b - - 0 1", Node::QSearchCheck, 0, 0,
     Expect::JustBelowV, 0},
    {"low node: skipped interpositions", "R6k/6pp/3b4/8/8/8/8/6K1 b - - 0 1", Node::LowCheck, 3, 0, Expect::JustBelowV,
     0},
    // Stalemate is a draw only for a picker in normal mode.
    {"stalemate in normal mode", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", Node::Low, 2, 0, Expect::Exactly, 0},
    {"stalemate with gain moves", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", Node::Low, 2, 20, Expect::EvalPlus, 0},
    {"stalemate with captures and checks", "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", Node::Low, 2, 100, Expect::EvalPlus, 0},
    {"low node sees the quiet mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::Low, 2, 100, Expect::Exactly, MATE - 1},
    // The low node's exits before anything else.
    {"hopeless", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Node::Low, 4, 1126, Expect::JustBelowV, 0},
    {"static cut-off", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Node::Low, 4, -110, Expect::EvalPlus, 0},
    // Full-window quiescence.
    {"pv quiet mate at qdepth 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", Node::PvQSearch, 1, 100, Expect::Exactly,
     MATE - 1},
    // The capture uncovering mate loses the rook by exchange: only the
    // first level tries such captures (no quiet checks this far below).
    {"pv losing capture at the first level", "7k/7p/3p4/2n1R3/8/8/1B6/K5R1 w - - 0 1", Node::PvQSearch, 1, 501,
     Expect::Exactly, MATE - 1},
    {"pv losing capture not at the second", "7k/7p/3p4/2n1R3/8/8/1B6/K5R1 w - - 0 1", Node::PvQSearch, 0, 501,
     Expect::EvalPlus, 165},
    {"pv stand pat 170 below alpha", "k7/8/8/3p4/8/4N3/8/K7 w - - 0 1", Node::PvQSearch, 1, 176, Expect::EvalPlus, 165},
};

class LowerNodeResults : public ::testing::TestWithParam<ResultCase> {
protected:
    static void SetUpTestSuite() { set_hash_size(4); }
    static void TearDownTestSuite() { set_hash_size(128); }
};

TEST_P(LowerNodeResults, ForBothColours) {
    const ResultCase& c = GetParam();
    for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen)}) {
        set_up_root(fen);
        const int eval = pos->eval_score;
        const int v = eval + c.v_offset;
        const int result = run(c.node, v, c.depth);
        switch (c.kind) {
        case Expect::EvalPlus: EXPECT_EQ(result, eval + c.expected) << fen; break;
        case Expect::Exactly: EXPECT_EQ(result, c.expected) << fen; break;
        case Expect::AtLeastV: EXPECT_GE(result, v) << fen; break;
        case Expect::JustBelowV: EXPECT_EQ(result, v - 1) << fen; break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Search, LowerNodeResults, ::testing::ValuesIn(RESULT_CASES),
                         [](const ::testing::TestParamInfo<ResultCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The static cut-off returns without storing; one point less and the node
// searches (its null move fails high) and leaves a lower bound.
TEST_F(LowNode, StaticCutOffStoresNothing) {
    struct Case {
        int v_offset;
        bool stored;
    };
    for (const Case c : {Case{-110, false}, Case{-109, true}}) {
        set_up_root("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
        low_node<White>(pos->eval_score + c.v_offset, 4);
        bool found = false;
        const TransEntry* e = tt_bucket(pos->hash_key);
        for (int i = 0; i < BUCKET_SIZE; ++i)
            found |= e[i].key_high == uint32_t(pos->hash_key >> 32) && e[i].lower_depth == 4;
        EXPECT_EQ(found, c.stored) << c.v_offset;
    }
}

// A deep enough lower bound ends the low node and leaves its move in the
// next-move slot; a shallower one does not end it.
TEST_F(LowNode, TableCutOffNeedsTheDepthAndHandsItsMoveOn) {
    struct Case {
        int stored_depth;
        bool cut;
    };
    const Move m = move_of("d1d7");
    for (const Case c : {Case{4, true}, Case{3, false}}) {
        set_up_root("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
        const int eval = pos->eval_score;
        tt_store_lower(pos->hash_key, m, c.stored_depth, eval + 30);
        const int score = low_node<White>(eval + 20, 4);
        if (c.cut) {
            EXPECT_EQ(score, eval + 30);
            EXPECT_EQ(next_move_slot(), m);
        } else {
            EXPECT_NE(next_move_slot(), 0);  // the search went on and made moves
        }
    }
}

// ------------------------------------------------------------ draws by rule

struct DrawCase {
    const char* fen;  // fifty-move count 100 in the FEN
    Node node;
    int v;
    int expected;
};

// The fifty-move rule comes before the clamp in quiescence and the check
// version of the low node, after it (and after the hopeless exit) in the
// low node; it holds even for a mated side.
TEST_F(DrawsByRule, FiftyMoveRuleAndItsPlaceInTheEntry) {
    const char* quiet = "4k3/8/8/8/8/8/8/3QK3 w - - 100 80";
    const char* mated = "k7/1Q6/1K6/8/8/8/8/8 b - - 100 80";
    const DrawCase cases[] = {
        {quiet, Node::QSearch, 0, 0},
        {quiet, Node::QSearch, 40000, 0},
        {quiet, Node::Low, 40000, ZERO_WINDOW_CLAMP},
        {quiet, Node::Low, -40000, -ZERO_WINDOW_CLAMP},
        {quiet, Node::Low, 0, 0},
        {quiet, Node::PvQSearch, 40000, 0},
        {mated, Node::QSearchCheck, 0, 0},
        {mated, Node::LowCheck, 0, 0},
        {mated, Node::LowCheck, 40000, 0},
        {mated, Node::PvQSearchCheck, 0, 0},
    };
    for (const DrawCase& c : cases)
        for (const std::string& fen : {std::string(c.fen), mirror_fen(c.fen)}) {
            set_up_root(fen);
            EXPECT_EQ(run(c.node, c.v, 3), c.expected) << name_of(c.node) << " v " << c.v << " " << fen;
        }
    // The hopeless exit of the low node comes first of all.
    set_up_root(quiet);
    EXPECT_EQ(low_node<White>(pos->eval_score + 1126, 4), pos->eval_score + 1125);
}

// A position met four plies earlier is a draw in every routine; one met two
// plies earlier is not a repetition and changes nothing.
TEST_F(DrawsByRule, Repetition) {
    struct Case {
        const char* fen;
        Node node;
        int depth;
        int v_offset;
    };
    const char* mate_threat = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 8 30";
    const char* mated = "k7/1Q6/1K6/8/8/8/8/8 b - - 8 30";
    const Case cases[] = {
        {mate_threat, Node::QSearch, 0, 100}, {mate_threat, Node::Low, 3, 100}, {mate_threat, Node::PvQSearch, 1, 100},
        {mated, Node::QSearchCheck, 0, 0},    {mated, Node::LowCheck, 3, 0},    {mated, Node::PvQSearchCheck, 1, 0},
    };
    for (const Case& c : cases) {
        set_up_root(c.fen);
        const int v = pos->eval_score + c.v_offset;
        const int plain = run(c.node, v, c.depth);
        ASSERT_NE(plain, 0) << name_of(c.node);
        for (int back : {2, 4}) {
            set_up_root(c.fen);
            rep_count = 6;
            for (int i = 0; i < rep_count; ++i) rep_keys[i] = 0x77000000000000ULL + i;
            rep_keys[rep_count] = pos->hash_key;
            rep_keys[rep_count - back] = pos->hash_key;
            EXPECT_EQ(run(c.node, v, c.depth), back == 4 ? 0 : plain) << name_of(c.node) << " back " << back;
        }
    }
}

// ------------------------------------------------------------ the table

TEST_F(QuiescenceTable, BoundsEndTheSearchWhateverTheirDepth) {
    set_up_root("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
    const int eval = pos->eval_score;
    tt_store_lower(pos->hash_key, 0, 1, eval - 40);
    EXPECT_EQ(qsearch<White>(eval - 60, 0), eval - 40);
    tt_clear();
    tt_store_upper(pos->hash_key, 1, eval - 80);
    EXPECT_EQ(qsearch<White>(eval - 70, 0), eval - 80);
    // Any exact entry ends the PV quiescence search, even inside the window.
    tt_store_exact(0, 1, 1234);
    EXPECT_EQ(pv_qsearch<White>(1000, 2000, 1), 1234);
}

TEST_F(QuiescenceTable, PvQuiescenceKeepsTheBestMoveForTheVariation) {
    for (const std::string& fen :
         {std::string("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1"), mirror_fen("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1")}) {
        set_up_root(fen);
        const bool white = board.side_to_move == White;
        const int eval = pos->eval_score;
        const int score = white ? pv_qsearch<White>(-MATE, MATE, 1) : pv_qsearch<Black>(-MATE, MATE, 1);
        EXPECT_GT(score, eval + 500);  // the queen is won
        const PvEntry* b = pv_bucket(pos->hash_key);
        const PvEntry* e = std::find_if(b, b + 4, [](const PvEntry& x) { return x.key == pos->hash_key; });
        ASSERT_NE(e, b + 4) << fen;
        EXPECT_EQ(e->move, white ? move_of("e4d5") : move_of("e5d4"));
        EXPECT_EQ(e->score, score);
        EXPECT_EQ(e->depth, 1);
    }
}

// ------------------------------------------------------------ state

struct Snapshot {
    uint8_t board_bytes[BOARD_BYTES];
    PositionInfo* current;
    int count;
    uint64_t keys[REP_KEYS_SIZE];
    PositionInfo record;

    static Snapshot take() {
        Snapshot s;
        std::memcpy(s.board_bytes, &board, BOARD_BYTES);
        s.current = pos;
        s.count = rep_count;
        std::memcpy(s.keys, rep_keys, sizeof s.keys);
        std::memcpy(&s.record, pos, sizeof s.record);
        return s;
    }
};

void expect_unchanged(const Snapshot& s, const std::string& what) {
    EXPECT_EQ(std::memcmp(s.board_bytes, &board, BOARD_BYTES), 0) << what;
    EXPECT_EQ(pos, s.current) << what;
    EXPECT_EQ(rep_count, s.count) << what;
    EXPECT_EQ(std::memcmp(s.keys, rep_keys, (rep_count + 1) * sizeof rep_keys[0]), 0) << what;
    // Only the killers of the node's own record may change, and the copy of
    // its flags that the null move takes.
    PositionInfo now;
    std::memcpy(&now, pos, sizeof now);
    now.killer1 = s.record.killer1;
    now.killer2 = s.record.killer2;
    now.saved_flags = s.record.saved_flags;
    EXPECT_EQ(std::memcmp(&now, &s.record, sizeof now), 0) << what;
    const FreshSetup fresh = fresh_setup_of_current();
    EXPECT_EQ(std::memcmp(&fresh.board, &board, BOARD_BYTES), 0) << what;
}

// Busy positions, searched at a range of values and depths by every routine
// that fits them: the board, the ply pointer, the repetition list and the
// current record come back as they were. The quiescence routines, whose
// pruning does not depend on the move order, also agree across colours on
// whether the value is reached (the bounds themselves do depend on the
// order, which is not mirrored; so do the low nodes' move-count prunings).
TEST_F(LowerNodes, LeaveThePositionAsFoundAndAgreeAcrossColours) {
    const char* const quiet[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 4 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    };
    const char* const checked[] = {
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp2ppp/3p4/1B2p3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
        "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",
    };
    struct Plan {
        Node node;
        int depths[3];
    };
    const Plan quiet_plans[] = {{Node::QSearch, {0, -1, -2}}, {Node::Low, {2, 4, 7}}, {Node::PvQSearch, {1, 0, -2}}};
    const Plan check_plans[] = {
        {Node::QSearchCheck, {0, -1, -2}}, {Node::LowCheck, {1, 3, 6}}, {Node::PvQSearchCheck, {1, 0, -2}}};
    const auto exercise = [](const char* fen, const Plan* plans) {
        for (int p = 0; p < 3; ++p)
            for (int depth : plans[p].depths)
                for (int offset : {-400, -60, 0, 60, 400}) {
                    bool reached[2];
                    for (int side = 0; side < 2; ++side) {
                        set_up_root(side ? mirror_fen(fen) : std::string(fen));
                        const Snapshot before = Snapshot::take();
                        const int v = pos->eval_score + offset;
                        reached[side] = run(plans[p].node, v, depth) >= v;
                        expect_unchanged(before, std::string(name_of(plans[p].node)) + " " + fen);
                    }
                    if (plans[p].node == Node::Low || plans[p].node == Node::LowCheck) continue;
                    EXPECT_EQ(reached[0], reached[1])
                        << name_of(plans[p].node) << " depth " << depth << " offset " << offset << " " << fen;
                }
    };
    for (const char* fen : quiet) exercise(fen, quiet_plans);
    for (const char* fen : checked) exercise(fen, check_plans);
}

}  // namespace
