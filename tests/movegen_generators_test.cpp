// Capture, quiet, gain and evasion generators: exact lists on small
// positions, and colour symmetry over many sample positions.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "eval/evaluate.h"
#include "movegen/legality.h"
#include "movegen/see.h"
#include "tests/support/movegen_support.h"

namespace {

// Compares the move generators with hand-written lists, with each other, and with their own output
// on the colour-mirrored position. Small wrappers collect a generator's output for one colour, and
// generator_outputs bundles all lists for the current position together with the moves that pass
// the exchange and legality tests. Most comparisons use whole move words, so the ordering value in
// the upper half and the marker bit are checked along with the squares. The tests share the global
// position and the gain table, so each sets up the position it needs first.
template <Color C> MoveVector captures_onto(Bitboard targets) {
    return collect([&](Move* list) { return gen_captures<C>(list, targets); });
}
// allowed limits the destination squares; a full set asks for every evasion.
template <Color C> MoveVector evasions_onto(Bitboard allowed) {
    return collect([&](Move* list) { return gen_evasions<C>(list, allowed); });
}

// What one colour's generators give in the current position, with the
// answers of the exchange and legality tests for every move.
template <Color C> std::vector<MoveVector> generator_outputs() {
    // The lists are later compared index by index, so both colours must push them in the same
    // order: four in check, seven otherwise.
    std::vector<MoveVector> out;
    const Bitboard enemies = men<Them<C>>();
    if (in_check<C>(pos)) {
        out.push_back(evasions_onto<C>(~Bitboard(0)));
        out.push_back(evasions_onto<C>(enemies));
    } else {
        out.push_back(captures_onto<C>(enemies));
        // With no target squares only en passant and promotions remain.
        out.push_back(captures_onto<C>(0));
        out.push_back(collect(gen_quiet<C>));
        out.push_back(collect([&](Move* list) { return gen_checks<C>(list, 0); }));
        out.push_back(collect([&](Move* list) { return gen_checks<C>(list, enemies); }));
    }
    MoveVector see_passed, possible;
    // The first list is the widest of its kind, all evasions or all captures, so the exchange and
    // legality tests are run on that one.
    for (Move m : out[0]) {
        if (see_ok<C>(m)) see_passed.push_back(m);
        // The legality test gets the bare move, without ordering value or marker, while the
        // exchange test gets the full word.
        if (move_possible<C>(m & MOVE_IDENTITY)) possible.push_back(m);
    }
    out.push_back(see_passed);
    out.push_back(possible);
    return out;
}

std::vector<MoveVector> outputs_for_side() {
    return side_is_white() ? generator_outputs<White>() : generator_outputs<Black>();
}

}  // namespace

TEST(CaptureOrder, HoldsTheOrderingTable) {
    // Rows: pawn, knight, king, light bishop, dark bishop, rook, queen.
    // Columns: empty, pawn, knight, light bishop, dark bishop, rook, queen.
    const int kinds[] = {PAWN, KNIGHT, KING, BISHOP_LIGHT, BISHOP_DARK, ROOK, QUEEN};
    // The upper half orders the captures. The victim counts in steps of 0x0800 and the attacker in
    // steps of 0x0100, cheapest first and the king last, so a better victim outweighs any
    // attacker: king takes knight, 0xb300, beats pawn takes pawn, 0xb010. The added 0x0020 marks a
    // victim worth more than its attacker and 0x0010 an equal trade, with knight and bishop
    // counted as equal; king captures and losing trades get neither.
    const uint32_t expected[7][7] = {
        {0x06008000, 0xb0100000, 0xb8200000, 0xc0200000, 0xc0200000, 0xc8200000, 0xd0200000},
        {0x05008000, 0xaf000000, 0xb7100000, 0xbf100000, 0xbf100000, 0xc7200000, 0xcf200000},
        {0x07000000, 0xab000000, 0xb3000000, 0xbb000000, 0xbb000000, 0xc3000000, 0xcb000000},
        {0x04008000, 0xae000000, 0xb6100000, 0xbe100000, 0xbe100000, 0xc6200000, 0xce200000},
        {0x04008000, 0xae000000, 0xb6100000, 0xbe100000, 0xbe100000, 0xc6200000, 0xce200000},
        {0x03008000, 0xad000000, 0xb5000000, 0xbd000000, 0xbd000000, 0xc5100000, 0xcd200000},
        {0x02008000, 0xac000000, 0xb4000000, 0xbc000000, 0xbc000000, 0xc4000000, 0xcc100000},
    };
    const int victims[] = {EMPTY, PAWN, KNIGHT, BISHOP_LIGHT, BISHOP_DARK, ROOK, QUEEN};
    for (int a = 0; a < 7; ++a)
        for (int v = 0; v < 7; ++v) {
            const int attacker = kinds[a], victim = victims[v];
            // An empty square has the same code for both sides, so the Black offset is added only
            // to a real victim.
            EXPECT_EQ(capture_order[attacker][victim ? victim + BLACK_OFFSET : 0], expected[a][v]) << a << "," << v;
            // The Black attacker must give the same value against the plain White codes, so one
            // expected table serves both colours.
            EXPECT_EQ(capture_order[attacker + BLACK_OFFSET][victim], expected[a][v]) << a << "," << v;
        }
}

// kind selects the generator and its target set: all enemy men or none for captures, every square
// or only enemy men for evasions.
struct ListCase {
    const char* name;
    const char* fen;
    enum { CAPTURES_ALL, CAPTURES_NONE, EVASIONS_ALL, EVASIONS_ENEMY } kind;
    MoveVector expected;
};

// Whole lists, in generation order, with their ordering words.
TEST(Generators, ExactListsOnSmallPositions) {
    // The ordering words come from the capture table. In the rook and queen case, rook takes
    // knight is 0xb500, rook takes queen 0xcd20 and king takes knight 0xb300, listed as generated
    // and not sorted. A queen promotion has 0xd800, above the best plain capture at 0xd020. A
    // knight promotion joins the captures only if it checks, as from g8 against a king on f6. A
    // final true sets the marker, seen here on evasions to empty squares by men other than the
    // king.
    const ListCase cases[] = {
        {"empty targets leave en passant and promotions",
         "4k3/6P1/8/3pP3/8/8/8/4K3 w - d6 0 1",
         ListCase::CAPTURES_NONE,
         {word("e5d6", MOVE_EN_PASSANT, 0xb010), word("g7g8", MOVE_PROMO_QUEEN, 0xd800)}},
        {"knight promotion only when it checks",
         "8/6P1/5k2/8/8/8/8/K7 w - - 0 1",
         ListCase::CAPTURES_ALL,
         {word("g7g8", MOVE_PROMO_QUEEN, 0xd800), word("g7g8", MOVE_PROMO_KNIGHT, 0xc200)}},
        {"no checking knight, no knight promotion",
         "8/6P1/8/8/8/8/8/k6K w - - 0 1",
         ListCase::CAPTURES_ALL,
         {word("g7g8", MOVE_PROMO_QUEEN, 0xd800)}},
        {"rook takes queen is winning, the king takes a defended knight",
         "4k3/8/8/3q4/8/8/3Rn3/4K3 w - - 0 1",
         ListCase::CAPTURES_ALL,
         {word("d2e2", 0, 0xb500), word("d2d5", 0, 0xcd20), word("e1e2", 0, 0xb300)}},
        {"queen takes rook has no class",
         "4k3/8/8/3q4/8/8/3R4/4K3 b - - 0 1",
         ListCase::CAPTURES_ALL,
         {word("d5d2", 0, 0xc400)}},
        {"b7 captures on a8, a7 never wraps to the h-file",
         "r3k3/PP5p/8/8/8/8/8/4K3 w - - 0 1",
         ListCase::CAPTURES_ALL,
         {word("b7b8", MOVE_PROMO_QUEEN, 0xd800), word("b7a8", MOVE_PROMO_QUEEN, 0xf020)}},
        {"en passant from both sides, the a-file side first",
         "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
         ListCase::CAPTURES_NONE,
         {word("e5d6", MOVE_EN_PASSANT, 0xb010), word("c5d6", MOVE_EN_PASSANT, 0xb010)}},
        {"double check: king steps off both lines",
         "8/8/8/4k3/8/3N4/8/4R2K b - - 0 1",
         ListCase::EVASIONS_ALL,
         {word("e5d4", 0, 0x0700), word("e5d5", 0, 0x0700), word("e5f5", 0, 0x0700), word("e5d6", 0, 0x0700),
          word("e5f6", 0, 0x0700)}},
        {"a pawn check frees every neighbour",
         "8/8/8/4k3/3P4/8/8/7K b - - 0 1",
         ListCase::EVASIONS_ALL,
         {word("e5d4", 0, 0xab00), word("e5e4", 0, 0x0700), word("e5f4", 0, 0x0700), word("e5d5", 0, 0x0700),
          word("e5f5", 0, 0x0700), word("e5d6", 0, 0x0700), word("e5e6", 0, 0x0700), word("e5f6", 0, 0x0700)}},
        {"king steps, capture and interposition",
         "4k3/8/8/8/8/1N6/8/r3K3 w - - 0 1",
         ListCase::EVASIONS_ALL,
         {word("e1d2", 0, 0x0700), word("e1e2", 0, 0x0700), word("e1f2", 0, 0x0700), word("b3a1", 0, 0xc720),
          word("b3c1", 0, 0x0500, true)}},
        {"only captures when restricted to enemy men",
         "4k3/8/8/8/8/1N6/8/r3K3 w - - 0 1",
         ListCase::EVASIONS_ENEMY,
         {word("b3a1", 0, 0xc720)}},
        {"en passant takes the checking pawn",
         "8/8/8/2k5/3Pp3/8/8/7K b - d3 0 1",
         ListCase::EVASIONS_ALL,
         {word("c5b4", 0, 0x0700), word("c5c4", 0, 0x0700), word("c5d4", 0, 0xab00), word("c5b5", 0, 0x0700),
          word("c5d5", 0, 0x0700), word("c5b6", 0, 0x0700), word("c5c6", 0, 0x0700), word("c5d6", 0, 0x0700),
          word("e4d3", MOVE_EN_PASSANT, 0xb010)}},
        {"pawn interposition promotes, side promotions unvalued",
         "r6K/2P5/8/8/8/8/8/4k3 w - - 0 1",
         ListCase::EVASIONS_ALL,
         {word("h8g7", 0, 0x0700), word("h8h7", 0, 0x0700), word("c7c8", MOVE_PROMO_QUEEN, 0x0600, true),
          word("c7c8", MOVE_PROMO_KNIGHT), word("c7c8", MOVE_PROMO_ROOK), word("c7c8", MOVE_PROMO_BISHOP)}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_position(c.fen);
        const bool white = side_is_white();
        // Taken from the side to move, since some cases have Black to play.
        const Bitboard enemies = white ? men<Black>() : men<White>();
        MoveVector got;
        switch (c.kind) {
        case ListCase::CAPTURES_ALL: got = white ? captures_onto<White>(enemies) : captures_onto<Black>(enemies); break;
        case ListCase::CAPTURES_NONE: got = white ? captures_onto<White>(0) : captures_onto<Black>(0); break;
        case ListCase::EVASIONS_ALL:
            got = white ? evasions_onto<White>(~Bitboard(0)) : evasions_onto<Black>(~Bitboard(0));
            break;
        case ListCase::EVASIONS_ENEMY:
            got = white ? evasions_onto<White>(enemies) : evasions_onto<Black>(enemies);
            break;
        }
        // The vectors must agree in length, order and every bit of each word.
        EXPECT_EQ(got, c.expected);
    }
}

TEST(QuietMoves, StartPositionInGenerationOrder) {
    set_position(START_FEN);
    MoveVector expected;
    // The list runs by file, with the double step before the single step, then the knight moves:
    // 16 + 4 = 20 entries.
    for (const char* file : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        const std::string from = std::string(file) + "2";
        expected.push_back(word((from + file + "4").c_str(), 0, 2048));
        expected.push_back(word((from + file + "3").c_str(), 0, 2048));
    }
    for (const char* text : {"b1a3", "b1c3", "g1f3", "g1h3"}) expected.push_back(word(text, 0, 2048));
    EXPECT_EQ(collect(gen_quiet<White>), expected);
}

TEST(QuietMoves, CastlingNeedsSafeSquaresOnTheKingsPath) {
    struct Case {
        const char* fen;
        bool short_castle, long_castle;
    };
    // Only the king's own path has to be free of attack. A rook on b8 hits b1, which just the
    // castling rook crosses, so long castling stays; a rook on d8 hits d1, which the king crosses.
    // The bishop on c5 reaches g1 through d4, e3 and f2 and stops the short side.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"1r2k3/8/8/2b5/8/8/8/R3K2R w KQ - 0 1", false, true},  // g1 attacked, b1 attacked
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},  // d1 attacked
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // blocked
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},  // no rights
        {"4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", false, false},  // rights kept from an implausible set-up
    };
    for (const Case& c : cases) {
        for (const bool mirrored : {false, true}) {
            const std::string fen = mirrored ? mirror_fen(c.fen) : c.fen;
            SCOPED_TRACE(fen);
            set_position(fen);
            // Black's moves are mirrored back, so e8g8 is looked up as e1g1 and the same
            // expectations hold for both colours.
            const MoveVector quiet = mirrored ? sorted_mirror(collect(gen_quiet<Black>)) : collect(gen_quiet<White>);
            auto has = [&](const char* text) {
                // The castling bits are part of the identity, so a plain king move between the
                // same squares would not match; the mask removes the ordering value and marker.
                const Move id = move_of(text, MOVE_CASTLE);
                return std::any_of(quiet.begin(), quiet.end(), [&](Move m) { return (m & MOVE_IDENTITY) == id; });
            };
            EXPECT_EQ(has("e1g1"), c.short_castle);
            EXPECT_EQ(has("e1c1"), c.long_castle);
        }
    }
}

TEST(QuietMoves, MarkerFlagsDirectChecksOnly) {
    set_position("4k3/8/8/8/8/8/6P1/Q3K2N w - - 0 1");
    const MoveVector quiet = collect(gen_quiet<White>);
    auto marked = [&](const char* text) {
        for (Move m : quiet)
            if ((m & 0x7fff) == move_of(text)) return bool(m & MOVE_MARKER);
        // A move that was not generated has to fail here; otherwise it would satisfy the
        // expectations that ask for no marker.
        ADD_FAILURE() << text << " not generated";
        return false;
    };
    EXPECT_TRUE(marked("a1e5"));  // onto the open e-file
    EXPECT_TRUE(marked("a1a8"));  // onto the eighth rank
    EXPECT_FALSE(marked("a1b2"));
    EXPECT_FALSE(marked("e1e2"));  // the king on the same file gives no check
    EXPECT_FALSE(marked("h1f2"));
    EXPECT_FALSE(marked("g2g4"));
}

TEST(QuietMoves, UnderPromotionsLeaveTheCheckingKnightToCaptures) {
    set_position("8/6P1/5k2/8/8/8/8/K7 w - - 0 1");
    const MoveVector quiet = collect(gen_quiet<White>);
    // Under-promotions close the list. On g8 a knight would check the king on f6, so that move
    // belongs to the captures and just the rook and bishop remain here.
    const MoveVector tail(quiet.end() - 2, quiet.end());
    EXPECT_EQ(tail, (MoveVector{word("g7g8", MOVE_PROMO_ROOK, 2048), word("g7g8", MOVE_PROMO_BISHOP, 2048)}));
    // A knight on b8 does not check the king on g1, so all three under-promotions are quiet moves,
    // even though they capture on b8.
    set_position("1n6/P7/8/8/8/8/8/K5k1 w - - 0 1");
    const MoveVector quiet2 = collect(gen_quiet<White>);
    const MoveVector tail2(quiet2.end() - 3, quiet2.end());
    EXPECT_EQ(tail2,
              (MoveVector{word("a7b8", MOVE_PROMO_KNIGHT, 2048), word("a7b8", MOVE_PROMO_ROOK, 2048),
                          word("a7b8", MOVE_PROMO_BISHOP, 2048)}));
}

TEST(GainMoves, ThresholdAndOrder) {
    set_position(START_FEN);
    // The gain table is shared state; clearing it gives every move not set below a gain of 0.
    clear_move_gain();
    gain_of(PAWN, move_of("e2e4")) = 50;
    gain_of(KNIGHT, move_of("g1f3")) = 20;
    gain_of(KNIGHT, move_of("b1c3")) = -5;
    gain_of(PAWN + BLACK_OFFSET, move_of("e7e5")) = 90;  // the other colour's row is not read
    auto gains = [](int threshold) {
        return collect([&](Move* list) { return gen_gain_moves<White>(threshold, list); });
    };
    EXPECT_EQ(gains(100), MoveVector{});
    // The threshold is inclusive: a gain of 20 passes a threshold of 20, while 0 and -5 do not.
    EXPECT_EQ(gains(20), (MoveVector{word("e2e4", 0, 50), word("g1f3", 0, 20)}));
    // A threshold of -5 admits all 20 opening moves, including the 17 whose gain is still 0.
    const MoveVector all = gains(-5);
    ASSERT_EQ(all.size(), 20u);
    // A negative gain is a large unsigned word and sorts first.
    EXPECT_EQ(all[0], word("b1c3", 0, 0xfffb));
    EXPECT_EQ(all[1], word("e2e4", 0, 50));
    EXPECT_EQ(all[2], word("g1f3", 0, 20));
    // Read backwards the words must ascend, so the list itself descends. Equal gains are then
    // ordered by the lower bits of the move.
    EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));
    // Leaves no gains behind for tests that run later in the same process.
    clear_move_gain();
}

// Every generator, the exchange test and the legality test give the mirror
// image of their answer in the mirrored position.
TEST(Generators, ColourMirrorGivesMirroredMoves) {
    // Both outputs are held as values, so loading the mirror does not disturb the first set.
    for (const std::string& fen : sample_positions()) {
        set_position(fen);
        const std::vector<MoveVector> original = outputs_for_side();
        set_position(mirror_fen(fen));
        const std::vector<MoveVector> mirrored = outputs_for_side();
        // The counts differ if only one of the two positions is seen as check; stopping here keeps
        // the indexing below in range.
        ASSERT_EQ(original.size(), mirrored.size()) << fen;
        for (size_t i = 0; i < original.size(); ++i) {
            MoveVector expected = original[i];
            // Generation order is not part of this comparison, so both sides are sorted; ordering
            // values and markers still have to match.
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(sorted_mirror(mirrored[i]), expected) << fen << " output " << i;
        }
    }
}

// Restricting the destinations keeps exactly the moves onto those squares (and
// en passant, which removes the checker), in the same order.
TEST(Evasions, RestrictedListIsTheFilteredFullList) {
    int checks = 0;
    for (const std::string& fen : sample_positions()) {
        set_position(fen);
        const bool white = side_is_white();
        // Only positions with the side to move in check have evasions to compare.
        if (!(white ? in_check<White>(pos) : in_check<Black>(pos))) continue;
        ++checks;
        const Bitboard enemies = white ? men<Black>() : men<White>();
        const MoveVector full = white ? evasions_onto<White>(~Bitboard(0)) : evasions_onto<Black>(~Bitboard(0));
        MoveVector filtered;
        for (Move m : full)
            if ((enemies & bit(move_to(m))) || move_special(m) == move_special(MOVE_EN_PASSANT)) filtered.push_back(m);
        // filtered keeps the order of the full list, so equality also proves that the restriction
        // does not reorder moves.
        EXPECT_EQ(white ? evasions_onto<White>(enemies) : evasions_onto<Black>(enemies), filtered) << fen;
    }
    // Guards against an empty pass: more than 50 sample positions must really have been in check.
    EXPECT_GT(checks, 50);
}
