// The staged move picker: its stage order on hand-built positions, the
// captures-and-checks sequences, and over many positions the same moves as
// the generators, each once, stage by stage.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "movegen/move_bits.h"
#include "movegen/picker.h"
#include "movegen/see.h"
#include "tests/support/movegen_support.h"

namespace {

// Drains the move picker from a given starting stage and compares the moves, their order and the
// stage behind each with what the generators yield. new_picker sets the fields by hand, drain
// calls next_move until it returns 0, and the small list helpers build the expected sequence. The
// picker works on the global position, so set_position and any killers in pos come before the
// drain.
struct Pick {
    Move move;
    int stage;  // the stage after the move was returned
};

std::unique_ptr<MovePicker> new_picker(int stage, Move hash = 0, Bitboard targets = 0, int threshold = 0) {
    auto p = std::make_unique<MovePicker>();
    p->stage = stage;
    p->gain_threshold = threshold;
    p->deferred_count = 0;
    // Only the identity bits are kept, so a test may pass a generated capture as hash move but
    // must then expect the bare word back.
    p->hash_move = int(hash & MOVE_IDENTITY);
    p->read_index = 0;
    p->targets = targets;
    return p;
}

std::vector<Pick> drain(MovePicker& p) {
    std::vector<Pick> picks;
    const bool white = side_is_white();
    for (;;) {
        const Move m = white ? next_move<White>(p) : next_move<Black>(p);
        if (!m) break;
        picks.push_back({m, p.stage});
        // ADD_FAILURE does not stop the loop, so the break is what ends the drain of a picker that
        // keeps returning moves.
        if (picks.size() > 2 * MAX_MOVES) {
            ADD_FAILURE() << "picker does not end";
            break;
        }
    }
    EXPECT_EQ(white ? next_move<White>(p) : next_move<Black>(p), 0u) << "the end stays the end";
    return picks;
}

MoveVector moves_of(const std::vector<Pick>& picks) {
    MoveVector moves;
    for (const Pick& p : picks) moves.push_back(p.move);
    return moves;
}

MoveVector descending(MoveVector moves) {
    std::sort(moves.rbegin(), moves.rend());
    return moves;
}

MoveVector without(MoveVector moves, Move hash) {
    std::erase_if(moves, [&](Move m) { return (m & MOVE_IDENTITY) == (hash & MOVE_IDENTITY); });
    return moves;
}

template <Color C> MoveVector captures_onto(Bitboard targets) {
    return collect([&](Move* list) { return gen_captures<C>(list, targets); });
}
template <Color C> MoveVector checks_avoiding(Bitboard excluded) {
    return collect([&](Move* list) { return gen_checks<C>(list, excluded); });
}

MoveVector concat(std::initializer_list<MoveVector> parts) {
    MoveVector all;
    for (const MoveVector& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

// No quiet move: the losing capture follows the good ones and the (impossible)
// killers at once.
TEST(MovePicker, LosingCaptureComesLast) {
    set_position("N3k3/2p5/1p6/2b5/8/6pp/6PP/7K w - - 0 1");
    pos->killer1 = uint16_t(move_of("h1g1"));  // into the bishop's attack
    pos->killer2 = 0;
    auto p = new_picker(PICK_NORMAL);
    const std::vector<Pick> picks = drain(*p);
    ASSERT_EQ(picks.size(), 4u);
    EXPECT_EQ(moves_of(picks),
              (MoveVector{word("h2g3", 0, 0xb010), word("g2h3", 0, 0xb010), word("a8c7", 0, 0xaf00),
                          word("a8b6", 0, 0xaf00)}));
    // Both knight captures are expected with the same 0xaf00, so the exchange decides: the pawn on
    // c7 is undefended and a8c7 comes in stage 2, while b6 is covered by the c7 pawn and the c5
    // bishop, so a8b6 waits until stage 6.
    EXPECT_EQ(picks[2].stage, 2);
    EXPECT_EQ(picks[3].stage, 6);
}

TEST(MovePicker, HashFirstKillersOnEmptySquaresLosersAfterQuiets) {
    // The queen's capture on d5 loses her to the c6 pawn, so d1d5 is passed over as a killer and
    // returns only as the last move, in stage 6. h7 is empty, so h1h7 comes out as the second
    // killer, in stage 4.
    set_position("4k3/8/2p5/3p4/8/8/8/3QK2R w K - 0 1");
    pos->killer1 = uint16_t(move_of("d1d5"));  // a capture here: left to the captures
    pos->killer2 = uint16_t(move_of("h1h7"));
    const Move hash = move_of("e1g1", MOVE_CASTLE);
    auto p = new_picker(PICK_NORMAL, hash);
    const std::vector<Pick> picks = drain(*p);
    ASSERT_GE(picks.size(), 3u);
    EXPECT_EQ(picks[0].move, hash);
    EXPECT_EQ(picks[0].stage, 1);
    EXPECT_EQ(picks[1].move, move_of("h1h7"));
    EXPECT_EQ(picks[1].stage, 4);
    EXPECT_EQ(picks.back().move & MOVE_IDENTITY, move_of("d1d5"));
    EXPECT_EQ(picks.back().stage, 6);
    for (size_t i = 2; i + 1 < picks.size(); ++i) EXPECT_EQ(picks[i].stage, STAGE_QUIET);
    const MoveVector moves = moves_of(picks);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), hash), 1);
}

TEST(MovePicker, CapturesAndChecksMode) {
    set_position("r3k3/3p3p/8/8/1n2B3/2N5/Q7/4R1K1 w - - 0 1");
    // The bishop's captures on a8 and h7 also uncover the rook's check along the e-file. Using the
    // same squares as capture targets and as excluded squares for the checks keeps these moves in
    // the capture part alone.
    const Bitboard targets = squares_bb({"a8", "h7", "b4"});
    const MoveVector checks = checks_avoiding<White>(targets);
    ASSERT_FALSE(checks.empty());
    const Move hash = checks.front();
    auto p = new_picker(PICK_CAPTURES_CHECKS, hash, targets);
    const std::vector<Pick> picks = drain(*p);
    // The hash move may come back among the checks.
    EXPECT_EQ(moves_of(picks), concat({{hash}, without(descending(captures_onto<White>(targets)), hash), checks}));
    EXPECT_EQ(p->stage, 10);
}

TEST(MovePicker, CapturesChecksAndGainsMode) {
    set_position(mirror_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
    clear_move_gain();
    gain_of(piece_code<Black>(KNIGHT), move_of("c6b4")) = 40;
    gain_of(piece_code<Black>(PAWN), move_of("a7a5")) = 30;
    gain_of(piece_code<Black>(QUEEN), move_of("f6d6")) = 5;
    const MoveVector all_captures = captures_onto<Black>(men<White>());
    ASSERT_FALSE(all_captures.empty());
    const Move hash = all_captures.back();
    // Gains of 40 and 30 reach the threshold of 10 and the 5 does not, which leaves two moves. The
    // picker below gets the same threshold.
    const MoveVector gains = collect([](Move* list) { return gen_gain_moves<Black>(10, list); });
    EXPECT_EQ(gains.size(), 2u);
    // The targets stay 0, yet captures onto every White man are expected: this mode does not take
    // its targets from the caller.
    auto p = new_picker(PICK_CAPTURES_CHECKS_GAINS, hash, 0, 10);
    const std::vector<Pick> picks = drain(*p);
    EXPECT_EQ(moves_of(picks),
              concat({{hash & MOVE_IDENTITY},
                      without(descending(all_captures), hash),
                      checks_avoiding<Black>(men<White>()),
                      gains}));
    EXPECT_EQ(p->stage, STAGE_GAIN);
    clear_move_gain();
}

TEST(MovePicker, PreparedListComesBackInOrder) {
    set_position(START_FEN);
    auto p = new_picker(PICK_PREPARED);
    // This order neither rises nor falls, by origin or by destination square, so a picker that
    // sorted the list would be caught.
    const MoveVector list = {move_of("g1f3"), move_of("e2e4"), move_of("b1c3")};
    std::copy(list.begin(), list.end(), p->moves);
    p->moves[list.size()] = 0;
    EXPECT_EQ(moves_of(drain(*p)), list);
}

// Normal mode over many positions, with hash moves and killers taken from the
// position itself or from elsewhere.
TEST(MovePicker, NormalModeYieldsTheGeneratedMovesInStageOrder) {
    int n = 0;
    for (const std::string& fen : sample_positions()) {
        set_position(fen);
        const bool white = side_is_white();
        if (white ? in_check<White>(pos) : in_check<Black>(pos)) continue;
        const MoveVector generated = all_moves();
        if (generated.empty()) continue;
        // Hash move and killers: generated moves, or words from other positions.
        // Killers are never promotions or en-passant captures.
        MoveVector plain;
        for (Move m : generated)
            if (!(m & 0x6000)) plain.push_back(m & MOVE_IDENTITY);
        auto pick = [&](const MoveVector& from, int salt, const char* other) {
            return from.empty() ? move_of(other) : from[(n * 7 + salt * 13) % from.size()] & MOVE_IDENTITY;
        };
        // The divisors 5, 3 and 4 share no factor, so every mix of hash and killer choices comes
        // up within 60 positions. At n = 9 the hash is the fixed e2e4 (9 % 5 is 4), while both
        // killers are drawn from plain (9 % 3 is 0, 9 % 4 is 1).
        const Move hash = n % 5 == 4 ? move_of("e2e4") : n % 5 == 3 ? 0 : pick(generated, 1, "e2e4");
        pos->killer1 = uint16_t(n % 3 == 2 ? move_of("g1f3") : pick(plain, 2, "g1f3"));
        pos->killer2 = uint16_t(n % 4 == 3 ? move_of("b8c6") : pick(plain, 3, "b8c6"));
        // The search keeps its two killers distinct.
        if ((pos->killer2 & MOVE_IDENTITY) == (pos->killer1 & MOVE_IDENTITY)) pos->killer2 = 0;
        ++n;
        auto p = new_picker(PICK_NORMAL, hash);
        const std::vector<Pick> picks = drain(*p);
        SCOPED_TRACE(fen);

        // A hash move the legality test rejects is skipped; only illegal
        // generated moves may be rejected.
        const bool hash_possible = hash && (white ? move_possible<White>(hash) : move_possible<Black>(hash));
        // Compared by identity, because the hash move and killers come back as bare words while
        // generated captures carry more bits.
        MoveVector got, want;
        for (const Pick& pick : picks) got.push_back(pick.move & MOVE_IDENTITY);
        // A rejected hash move is left out of want, so the picker must not bring it back in a
        // later stage either.
        for (Move m : generated) {
            if (hash_possible || (m & MOVE_IDENTITY) != hash) {
                want.push_back(m & MOVE_IDENTITY);
            } else {
                EXPECT_FALSE(legal_move(m)) << "a legal hash move is lost";
            }
        }
        // Sorting keeps duplicates, so a move returned twice makes the lists differ; the order of
        // the picks is judged further down.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got, want) << "each generated move exactly once";

        EXPECT_EQ(picks[0].move == hash && picks[0].stage == 1, hash_possible);
        int last_stage = 0;
        // No move word can exceed this value, so the first move of a stage passes the descending
        // test.
        Move last_word = ~Move(0);
        for (size_t i = 0; i < picks.size(); ++i) {
            const Pick& pick = picks[i];
            const Move m = pick.move;
            EXPECT_GE(pick.stage, last_stage);
            if (pick.stage != last_stage) last_word = ~Move(0);
            last_stage = pick.stage;
            const bool classed = m & CAPTURE_CLASS_MASK;
            const bool see = white ? see_ok<White>(m) : see_ok<Black>(m);
            switch (pick.stage) {
            // A capture with class bits set counts as good without an exchange; one without them
            // must pass see_ok.
            case 2:
            case STAGE_QUIET:
                EXPECT_LT(m, last_word) << "descending within the stage";
                last_word = m;
                if (pick.stage == 2) {
                    EXPECT_TRUE(classed || see);
                }
                break;
            case 3:
            case 4:
                EXPECT_EQ(board.squares[move_to(m)], 0) << "killer onto an occupied square";
                EXPECT_EQ(m, Move(pick.stage == 3 ? pos->killer1 : pos->killer2));
                break;
            case 6: EXPECT_FALSE(classed || see) << "only losing captures are deferred"; break;
            default: EXPECT_TRUE(i == 0 && pick.stage == 1) << "unexpected stage " << pick.stage;
            }
            if (classed) {
                EXPECT_LE(pick.stage, 2) << "winning and even captures before the killers";
            }
        }
    }
    EXPECT_GT(n, 100);
}

// The sort by rank at every list length up to the largest, on distinct words
// with and without the top bit, some of them turned into padding: the
// words in decreasing order, then zero words where the padding went.
TEST(MovePicker, SortByRankOrdersEveryLength) {
    std::mt19937 random(29);
    // Stops one short of MAX_MOVES, so list has room for the zero word behind the longest list.
    for (int count = 0; count < MAX_MOVES; ++count) {
        // The set refuses repeats, and setting the lowest bit keeps a word from being 0, which
        // would look like the end of the list.
        std::set<Move> distinct;
        while (int(distinct.size()) < count) distinct.insert(Move(random()) | 1);
        MoveVector words(distinct.begin(), distinct.end());
        std::shuffle(words.begin(), words.end(), random);
        int32_t keys[RANK_LEAD + MAX_MOVES + RANK_TRAIL];
        MoveVector want;
        for (int i = 0; i < count; ++i) {
            // Drops positions 5, 22, 39 and so on. For 40 words that leaves 37 in want, and
            // list[37] to list[40] must be 0.
            const bool dropped = i % 17 == 5;
            keys[RANK_LEAD + i] = dropped ? RANK_PAD_KEY : rank_key(words[i]);
            if (!dropped) want.push_back(words[i]);
        }
        std::sort(want.rbegin(), want.rend());
        Move list[MAX_MOVES];
        place_by_rank(keys, count, list);
        SCOPED_TRACE(count);
        ASSERT_EQ(MoveVector(list, list + want.size()), want);
        for (int i = int(want.size()); i <= count; ++i) ASSERT_EQ(list[i], 0u) << i;
    }
}
