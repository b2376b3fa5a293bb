// The upper node routines called directly on a prepared root: what they
// return for mates, stalemates and draws, what they leave behind on the
// board and in the table, for White and for Black to move.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "search/node.h"
#include "search/search.h"
#include "tests/support/search_nodes_support.h"

namespace {

constexpr const char* QUIET_FEN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
constexpr const char* CHECKED_FEN = "rnbqk1nr/pppp1ppp/4p3/8/1bPP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3";
// White to move is stalemated: a lone king in the corner.
constexpr const char* STALEMATED_FEN = "8/8/8/8/8/6k1/5q2/7K w - - 0 1";
// Black mates with a8a1 (the mirror of the usual back-rank mate).
constexpr const char* BACK_RANK_FEN = "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";

// Sets the root and keeps search_unlimited as the test wants it.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_unlimited = search_unlimited; }
    void TearDown() override { search_unlimited = saved_unlimited; }
    bool saved_unlimited = false;
};

// White's back rank mated after Black's a8a1, as colour C's king sees it:
// colour C to move at ply 1.
template <Color C> void set_mated_after_one_move() {
    set_search_root(fen_for<C>(BACK_RANK_FEN));
    play<Them<C>>(move_for<C>("a8a1"));
    ASSERT_TRUE(in_check<C>(pos));
}

// Makes the current position look as if it had been met `plies_back`
// half moves earlier in the line, with the given reversible-move count.
void pretend_seen_before(int plies_back, int fifty) {
    const uint64_t key = pos->hash_key;
    for (int i = 0; i < 4; ++i) rep_keys[i] = 0;
    rep_keys[4 - plies_back] = key;
    rep_keys[4] = key;
    rep_count = 4;
    pos->fifty_count = uint8_t(fifty);
}

template <Color C> void expect_search_leaves_state() {
    struct Call {
        const char* fen;
        const char* name;
        int (*run)();
    };
    const Call calls[] = {
        {QUIET_FEN, "pv_node", [] { return pv_node<C>(-MATE, MATE, 10, 0); }},
        {QUIET_FEN, "cut_node", [] { return cut_node<C>(pos->eval_score, 10); }},
        {QUIET_FEN, "cut_node deep", [] { return cut_node<C>(pos->eval_score - 20, 16); }},
        {QUIET_FEN, "all_node", [] { return all_node<C>(pos->eval_score + 30, 10); }},
        {QUIET_FEN, "exclusion_node", [] { return exclusion_node<C>(pos->eval_score, 12, move_for<C>("b1c3")); }},
        {CHECKED_FEN, "pv_node in check", [] { return pv_node<C>(-MATE, MATE, 16, 1); }},
        {CHECKED_FEN, "cut_node_check", [] { return cut_node_check<C>(pos->eval_score, 16); }},
        {CHECKED_FEN, "all_node_check", [] { return all_node_check<C>(pos->eval_score, 10); }},
        {CHECKED_FEN, "exclusion_node_check",
         [] { return exclusion_node_check<C>(pos->eval_score, 12, move_for<C>("c1d2")); }},
    };
    for (const Call& call : calls) {
        set_search_root(fen_for<C>(call.fen));
        const GameState before = game_state();
        const uint64_t nodes = nodes_searched();
        const int score = call.run();
        EXPECT_TRUE(same_state(before, game_state())) << call.name;
        EXPECT_GT(nodes_searched(), nodes) << call.name;
        EXPECT_GT(score, -MATE) << call.name;
        EXPECT_LT(score, MATE) << call.name;
    }
}

template <Color C> void expect_mated_scores() {
    set_mated_after_one_move<C>();
    const int mated = 1 - MATE;
    EXPECT_EQ(pv_node<C>(-MATE, MATE, 10, 1), mated);
    EXPECT_EQ(find_entry(pos->hash_key), nullptr) << "no legal move: nothing stored";
    // The failed cut node marks its upper bound as its own.
    EXPECT_EQ(cut_node_check<C>(0, 10), mated);
    const TransEntry* e = find_entry(pos->hash_key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags, TT_UPPER | TT_UPPER_CUT);
    EXPECT_EQ(e->upper_score, mated);
    for (int v : {-500, 0, 500}) {
        EXPECT_EQ(cut_node_check<C>(v, 10), mated) << v;
        EXPECT_EQ(all_node_check<C>(v, 10), mated) << v;
        EXPECT_EQ(exclusion_node_check<C>(v, 10, move_for<C>("g1f1")), mated) << v;
    }
}

template <Color C> void expect_stalemate_scores() {
    set_search_root(fen_for<C>(STALEMATED_FEN));
    const int eval = pos->eval_score;
    for (auto window : {std::pair{-MATE, MATE}, std::pair{5, 10}, std::pair{-10, -5}})
        EXPECT_EQ(pv_node<C>(window.first, window.second, 10, 0), 0) << window.first;
    EXPECT_EQ(find_entry(pos->hash_key), nullptr) << "no legal move: nothing stored";

    // Only a node in normal picker mode may call an empty move list a
    // stalemate; far below the value it merely fails low.
    const struct {
        const char* name;
        int (*node)(int, int);
        int gap;  // value - eval_score
        bool stalemate;
    } cases[] = {
        {"cut_node near", cut_node<C>, 10, true},  {"cut_node below", cut_node<C>, -10, true},
        {"cut_node far", cut_node<C>, 144, false}, {"all_node near", all_node<C>, 191, true},
        {"all_node far", all_node<C>, 192, false},
    };
    for (const auto& c : cases) {
        set_search_root(fen_for<C>(STALEMATED_FEN));
        const int v = eval + c.gap;
        EXPECT_EQ(c.node(v, 8), c.stalemate ? 0 : v - 1) << c.name;
    }
    // With a move left out, an empty list proves nothing: always a fail low.
    for (int gap : {-10, 10, 300}) {
        set_search_root(fen_for<C>(STALEMATED_FEN));
        EXPECT_EQ(exclusion_node<C>(eval + gap, 8, move_for<C>("h1g1")), eval + gap - 1) << gap;
    }
}

template <Color C> void expect_draw_checks_first() {
    struct Call {
        const char* name;
        int (*run)(int v);
    };
    const Call calls[] = {
        {"pv_node", [](int v) { return pv_node<C>(v - 1, v + 1, 10, 1); }},
        {"cut_node_check", [](int v) { return cut_node_check<C>(v, 10); }},
        {"all_node_check", [](int v) { return all_node_check<C>(v, 10); }},
        {"exclusion_node_check", [](int v) { return exclusion_node_check<C>(v, 10, move_for<C>("g1f1")); }},
    };
    const int mated = 1 - MATE;
    const struct {
        const char* what;
        int plies_back;
        int fifty;
        int expected;
    } histories[] = {
        {"met four plies ago", 4, 4, 0},
        {"met only two plies ago", 2, 4, mated},
        {"too few reversible moves to repeat", 4, 3, mated},
        {"fifty-move rule beats mate", 0, 100, 0},
    };
    for (const auto& h : histories) {
        for (const Call& call : calls) {
            set_mated_after_one_move<C>();
            if (h.plies_back)
                pretend_seen_before(h.plies_back, h.fifty);
            else
                pos->fifty_count = uint8_t(h.fifty);
            EXPECT_EQ(call.run(0), h.expected) << call.name << ", " << h.what;
        }
    }
    // A value beyond the mate range answers before the draw tests.
    set_mated_after_one_move<C>();
    pretend_seen_before(4, 4);
    EXPECT_EQ(cut_node_check<C>(-MATE, 10), -ZERO_WINDOW_CLAMP);
    EXPECT_EQ(all_node_check<C>(MATE, 10), ZERO_WINDOW_CLAMP);
    EXPECT_EQ(pv_node<C>(-MATE - 20, -MATE - 10, 10, 1), -MATE);
    EXPECT_EQ(pv_node<C>(MATE + 10, MATE + 20, 10, 1), MATE);
}

template <Color C> void expect_repetition_in_line() {
    // Knights out and back: the root position again, four plies later.
    set_search_root(fen_for<C>(START_FEN));
    play<C>(move_for<C>("g1f3"));
    play<Them<C>>(move_for<C>("g8f6"));
    play<C>(move_for<C>("f3g1"));
    play<Them<C>>(move_for<C>("f6g8"));
    EXPECT_EQ(pv_node<C>(-MATE, MATE, 10, 0), 0);
    for (int v : {-50, 50}) {
        EXPECT_EQ(cut_node<C>(v, 10), 0) << v;
        EXPECT_EQ(all_node<C>(v, 10), 0) << v;
        EXPECT_EQ(exclusion_node<C>(v, 10, move_for<C>("e2e4")), 0) << v;
    }
}

template <Color C> void expect_exclusion_entries_apart() {
    set_search_root(fen_for<C>(QUIET_FEN));
    const Move x = move_for<C>("b1c3");
    const Move y = move_for<C>("d2d3");
    exclusion_node<C>(pos->eval_score + 40, 12, x);
    EXPECT_NE(find_entry(exclusion_key<C>(x)), nullptr);
    EXPECT_EQ(find_entry(exclusion_key<C>(y)), nullptr);
    EXPECT_EQ(find_entry(pos->hash_key), nullptr);
}

template <Color C> void expect_excluded_only_move() {
    // Only g6-g7 is legal.
    for (int v : {-300, 0, 300}) {
        set_search_root(fen_for<C>("8/8/6P1/8/8/p7/P1k5/K7 w - - 0 1"));
        EXPECT_EQ(exclusion_node<C>(v, 10, move_for<C>("g6g7")), v - 1) << v;
    }
    // In check, taking the queen is the only evasion: without it, mated.
    set_search_root(fen_for<C>("7k/5P1p/7P/8/8/8/1q6/K7 w - - 0 1"));
    for (int v : {-300, 0, 300})
        EXPECT_EQ(exclusion_node_check<C>(v, 10, move_for<C>("a1b2")), ply_index() - MATE) << v;
}

template <Color C> void expect_exact_entry_rule() {
    set_search_root(fen_for<C>(QUIET_FEN));
    tt_store_exact(move_for<C>("e1g1", MOVE_CASTLE), 20, 123);
    tt_age_advance();
    search_unlimited = false;
    uint64_t nodes = nodes_searched();
    EXPECT_EQ(pv_node<C>(-500, 500, 10, 0), 123);
    EXPECT_EQ(nodes_searched(), nodes);
    EXPECT_EQ(find_entry(pos->hash_key)->age, tt_age);

    // In analysis the line is searched again, but the entry is still marked
    // as used in this search.
    tt_age_advance();
    search_unlimited = true;
    nodes = nodes_searched();
    pv_node<C>(-500, 500, 10, 0);
    EXPECT_GT(nodes_searched(), nodes);
    EXPECT_EQ(find_entry(pos->hash_key)->age, tt_age);
}

}  // namespace

TEST_F(NodeTest, SearchesLeaveTheGameStateAsFound) {
    expect_search_leaves_state<White>();
    expect_search_leaves_state<Black>();
}

TEST_F(NodeTest, CheckmatedNodesScoreTheMatedPly) {
    expect_mated_scores<White>();
    expect_mated_scores<Black>();
}

TEST_F(NodeTest, StalemateScoresZeroOnlyInNormalMode) {
    expect_stalemate_scores<White>();
    expect_stalemate_scores<Black>();
}

TEST_F(NodeTest, DrawRulesComeBeforeTheSearch) {
    expect_draw_checks_first<White>();
    expect_draw_checks_first<Black>();
}

TEST_F(NodeTest, RepetitionInsideTheLineIsADraw) {
    expect_repetition_in_line<White>();
    expect_repetition_in_line<Black>();
}

TEST_F(NodeTest, ExclusionSearchesKeepTheirOwnEntries) {
    expect_exclusion_entries_apart<White>();
    expect_exclusion_entries_apart<Black>();
}

TEST_F(NodeTest, ExcludingTheOnlyMoveFailsLow) {
    expect_excluded_only_move<White>();
    expect_excluded_only_move<Black>();
}

TEST_F(NodeTest, StoredExactResultEndsPvNodeOnlyUnderAClock) {
    expect_exact_entry_rule<White>();
    expect_exact_entry_rule<Black>();
}
