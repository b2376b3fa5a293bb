// The levels through the real binary: UCI_Elo down to 400 and Skill Level,
// their clamping, Skill Level's ratings, and at every level legal
// answers, inside searchmoves, at once on "stop", and a mate in one taken.
// "Level Seed" makes a weakened search's choice a function of the position,
// so a configuration's answer can be compared with another's.
#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

namespace {

const char* const POSITIONS[] = {
    "startpos moves e2e4 e7e5 g1f3",
    "startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

// The options of one level, every one of them set so that none carries over.
void set_level(EngineProcess& engine, bool limit, int elo, int skill, int seed) {
    for (const std::string& option :
         {"UCI_LimitStrength value " + std::string(limit ? "true" : "false"), "UCI_Elo value " + std::to_string(elo),
          "Skill Level value " + std::to_string(skill), "Level Seed value " + std::to_string(seed)})
        engine.send("setoption name " + option);
}

// What a level plays in every position of the table, each from a new game,
// and the nodes it spent; every answer legal.
std::string answers_of(EngineProcess& engine) {
    std::string all;
    std::smatch m;
    for (const char* position : POSITIONS) {
        engine.send("ucinewgame");
        engine.send(std::string("position ") + position);
        engine.send("go depth 7");
        const std::vector<std::string> lines = engine.read_until("bestmove", true);
        if (lines.empty()) return all + "no answer";
        expect_legal_answer(position, lines.back());
        const std::string info = final_info(lines);
        all += lines.back() + (std::regex_search(info, m, std::regex(" nodes [0-9]+")) ? m.str() : "") + "\n";
    }
    return all;
}

class Levels : public EngineSearch {
protected:
    void set_level(bool limit, int elo, int skill, int seed = 1) { ::set_level(engine, limit, elo, skill, seed); }
    std::string answers() { return answers_of(engine); }

    std::string answers_at_elo(int elo) {
        set_level(true, elo, MAX_SKILL);
        return answers();
    }

    static constexpr int MAX_SKILL = 20;
};

}  // namespace

// Values past either end play as the end; the top of either scale, or the
// limit switched off, is the full engine.
TEST_F(Levels, ValuesOutOfRangeAreClamped) {
    set_level(false, 2400, MAX_SKILL);
    const std::string full = answers();
    const std::string bottom = answers_at_elo(400);
    EXPECT_NE(bottom, full);
    EXPECT_EQ(answers_at_elo(100), bottom);
    EXPECT_EQ(answers_at_elo(-50), bottom);
    EXPECT_EQ(answers_at_elo(9999), full);
    set_level(false, 2400, -3);
    EXPECT_EQ(answers(), bottom);
    set_level(false, 2400, 99);
    EXPECT_EQ(answers(), full);
    set_level(true, 400, MAX_SKILL);
    set_options({"UCI_LimitStrength value false"});
    EXPECT_EQ(answers(), full);
}

// Skill Level k plays as UCI_Elo 400 + 100 k.
TEST_F(Levels, SkillLevelPlaysAsItsRating) {
    for (int skill : {0, 3, 9, 13, 19}) {
        set_level(false, 2400, skill);
        const std::string by_skill = answers();
        EXPECT_EQ(by_skill, answers_at_elo(400 + 100 * skill)) << skill;
    }
}

// UCI_LimitStrength with UCI_Elo wins over Skill Level, in either order.
TEST_F(Levels, LimitStrengthWinsOverSkillLevel) {
    const std::string at_800 = answers_at_elo(800);
    set_level(true, 800, 3);
    EXPECT_EQ(answers(), at_800);
    set_options({"Skill Level value 3", "UCI_LimitStrength value true", "UCI_Elo value 800"});
    EXPECT_EQ(answers(), at_800);
    set_options({"UCI_LimitStrength value false"});
    EXPECT_EQ(answers(), answers_at_elo(700));
}

// Every answer is legal (search() checks it) and one of the listed moves,
// here where a mate in one is left out of the list.
TEST_F(Levels, WeakenedAnswersKeepToSearchmoves) {
    const std::string position = "fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
    for (int elo : {400, 700, 1000, 1319, 1320, 1800}) {
        for (int seed = 1; seed <= 4; ++seed) {
            set_level(true, elo, MAX_SKILL, seed);
            const std::vector<std::string> w =
                words_of(search(position, "go depth 5 searchmoves g1f1 d1d7 h2h3").lines.back());
            EXPECT_TRUE(w[1] == "g1f1" || w[1] == "d1d7" || w[1] == "h2h3") << elo << " " << w[1];
        }
        for (const char* position_args : POSITIONS) search(position_args, "go nodes 100000");
    }
}

// At the bottom of the scale analysis still waits for "stop", and a clocked
// move held back to look human still answers "stop" at once.
TEST_F(Levels, BottomLevelAnswersStopAtOnce) {
    set_level(true, 400, MAX_SKILL, 0);
    for (const char* go : {"go infinite", "go wtime 600000 btime 600000"}) {
        engine.send("position startpos moves e2e4");
        engine.send(go);
        EXPECT_FALSE(any_starts_with(lines_within(engine, 300), "bestmove")) << go;
        const SearchOutcome out = answer_to("stop", 2000);
        EXPECT_LT(out.ms, 1000) << go;
        expect_legal_answer("startpos moves e2e4", out.lines.back());
    }
}

// Every level takes a clear mate in one more often than not, over a few
// positions and seeds.
TEST_F(Levels, EveryLevelMostlyTakesAMateInOne) {
    const struct {
        const char* position;
        const char* mate;
    } mates[] = {
        {"fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
        {"fen 3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "d8d1"},
        {"fen r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "f3f7"},
        {"fen 7k/8/6K1/8/8/8/Q7/8 w - - 0 1", "a2a8"},
        {"fen 6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", "g5f7"},
    };
    constexpr int SEEDS = 4;
    for (int elo : {400, 550, 700, 850, 1000, 1150, 1319, 1320, 1600, 2000, 2400}) {
        int taken = 0;
        for (const auto& m : mates)
            for (int seed = 1; seed <= SEEDS; ++seed) {
                set_level(true, elo, MAX_SKILL, seed);
                engine.send("ucinewgame");
                taken += words_of(search(m.position, "go depth 5").lines.back())[1] == m.mate;
            }
        EXPECT_GT(2 * taken, SEEDS * int(std::size(mates))) << elo << ": " << taken;
    }
}

// The calibration replays games: a seed gives the same choices in another
// process, whatever was searched before.
TEST_F(Levels, ASeedReplaysItsChoicesInAnotherProcess) {
    set_level(true, 600, MAX_SKILL, 7);
    search(POSITIONS[2], "go depth 3");
    const std::string first = answers();
    EngineProcess other;
    ASSERT_TRUE(other.start());
    other.send("uci");
    other.read_until("uciok");
    ::set_level(other, true, 600, MAX_SKILL, 7);
    EXPECT_EQ(answers_of(other), first);
}
