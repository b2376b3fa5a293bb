// What the search prints of its lines, through the real binary, replayed
// here on the engine's own board: a score never shows a mate that no search
// found, a line stops at a draw by the rules, and a mating line is no longer
// than its mate.
#include "tests/support/e2e_search_support.h"
#include "tests/support/regex_support.h"

namespace {

// The score and the line of an info line; no pv gives an empty line.
struct ShownLine {
    bool mate = false;
    int value = 0;  // centipawns, or moves to mate (negative: mated)
    std::vector<std::string> pv;
};

bool read_shown_line(const std::string& info, ShownLine& shown) {
    std::smatch m;
    if (info.rfind("info", 0) != 0 || !std::regex_search(info, m, std::regex(" score (cp|mate) (-?[0-9]+)")))
        return false;
    shown.mate = m[1] == "mate";
    shown.value = std::stoi(m[2]);
    const size_t at = info.find(" pv ");
    shown.pv = at == std::string::npos ? std::vector<std::string>{} : words_of(info.substr(at + 4));
    return true;
}

std::vector<ShownLine> shown_lines(const std::vector<std::string>& lines) {
    std::vector<ShownLine> shown;
    for (const std::string& l : lines) {
        ShownLine s;
        if (read_shown_line(l, s)) shown.push_back(s);
    }
    return shown;
}

std::string with_moves(const std::string& game) {
    return game.find(" moves") == std::string::npos ? game + " moves" : game;
}

// The position reached is drawn by the rules a referee applies: the third
// occurrence of a position, or a hundred plies without a capture or a pawn
// move.
bool drawn_by_the_rules() {
    if (pos->fifty_count >= 100) return true;
    const int current = int(pos - ply_stack);
    int seen = 1;
    for (int back = 2; back <= current && back <= pos->fifty_count; back += 2)
        seen += ply_stack[current - back].hash_key == pos->hash_key;
    return seen >= 3;
}

struct Replayed {
    bool legal = true;
    int moves_to_draw = 0;  // the line's moves up to its first draw; 0: none
    bool ends_in_mate = false;
};

// Plays the line after the game in-process, move by move.
Replayed replay(const std::string& game, const std::vector<std::string>& pv) {
    Replayed r;
    std::string line = with_moves(game);
    set_game(line);
    for (size_t i = 0; i < pv.size(); ++i) {
        if (!contains(legal_move_texts(), pv[i])) {
            r.legal = false;
            return r;
        }
        line += " " + pv[i];
        set_game(line);
        if (r.moves_to_draw == 0 && drawn_by_the_rules()) r.moves_to_draw = int(i + 1);
    }
    r.ends_in_mate = legal_move_texts().empty() && pv.size() > 0;
    return r;
}

// The plies to the mate a score claims.
int plies_claimed(int mate) { return mate > 0 ? 2 * mate - 1 : -2 * mate; }

// From a self-play game: both bishops have gone back and forth.
const char* const BISHOPS_BACK_AND_FORTH =
    "fen rnbq1rk1/pppp1ppp/4pn2/8/1bPP4/2N1P3/PP3PPP/R1BQKBNR w KQ - 0 5 moves g1f3 b8c6 f1d3 b7b6 e1g1 c8b7 d4d5 "
    "c6e7 e3e4 b4c3 b2c3 d7d6 a2a4 a7a5 h2h3 e7g6 c1e3 d8d7 f1e1 h7h6 d1b3 b7a6 b3c2 e6e5 d3f1 g8h8 g2g3 h8g8 a1d1 "
    "a6b7 f1g2 b7a6 g2f1 a6b7";

class PrintedLines : public EngineSearch {};

}  // namespace

// After enough failed windows the widened edge once passed the mate range
// and was printed, when the search stopped, as a mate for the losing side
// (mate -3455 where the side to move wins). Each position is won for the
// side to move; a sweep of node limits stops the search in its re-searches.
TEST_F(PrintedLines, NoMateForTheLosingSideNorBeyondTheMateRange) {
    const struct {
        const char* game;
        int nodes_from, nodes_to;
    } cases[] = {
        {"fen 8/8/8/4p3/7N/4k3/r5p1/1K6 b - - 3 91", 76000, 92000},
        {"fen 7k/8/8/8/8/8/8/KQ6 w - - 0 1", 100000, 116000},
        {"fen 8/8/8/2k5/8/8/8/RR2K3 w - - 0 1", 70000, 86000},
    };
    for (const auto& c : cases) {
        for (int nodes = c.nodes_from; nodes <= c.nodes_to; nodes += 2000) {
            engine.send("ucinewgame");
            const SearchOutcome out = search(c.game, "go nodes " + std::to_string(nodes));
            for (const ShownLine& s : shown_lines(out.lines)) {
                if (!s.mate) continue;
                EXPECT_GT(s.value, 0) << c.game << " nodes " << nodes;
                EXPECT_LE(s.value, 64) << c.game << " nodes " << nodes;
            }
        }
    }
}

// The games end where a draw by repetition or by the fifty-move rule is
// near; no printed line goes on past the move that reaches it.
TEST_F(PrintedLines, LinesStopAtADrawByTheRules) {
    const struct {
        const char* game;
        const char* go;
    } cases[] = {
        // A blocked pawn ending, its start already seen twice.
        {"fen 8/8/3k4/3p4/3P4/3K4/8/8 w - - 0 1 moves d3e3 d6e6 e3d3 e6d6 d3e3 d6e6 e3d3 e6d6", "go depth 14"},
        // The wrong bishop: the king holds the corner.
        {"fen 7k/8/6KP/8/8/8/2B5/8 w - - 0 1 moves c2d3 h8g8 d3c2 g8h8", "go depth 16"},
        {"startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", "go depth 10"},
        {BISHOPS_BACK_AND_FORTH, "go depth 15"},
        {BISHOPS_BACK_AND_FORTH, "go wtime 2000 btime 2000 winc 20 binc 20"},
        // Near the fifty-move rule, after moves that count toward it.
        {"fen 8/8/3k4/3p4/3P4/3K4/8/8 w - - 90 1 moves d3e3 d6e6 e3f4 e6f6", "go depth 14"},
        {"fen 7r/5k2/8/8/8/8/1R6/4K3 w - - 88 70 moves b2b7 f7e6 b7b6 e6d5", "go depth 12"},
        // A rook up, with the count close to the limit: the lines that win
        // need a capture or a pawn move in time.
        {"fen 8/8/4k3/8/8/3K4/4P3/7R w - - 92 1 moves h1h2 e6d6 h2h1 d6e6", "go depth 12"},
    };
    for (const auto& c : cases) {
        engine.send("ucinewgame");
        const SearchOutcome out = search(c.game, c.go);
        for (const ShownLine& s : shown_lines(out.lines)) {
            const Replayed r = replay(c.game, s.pv);
            ASSERT_TRUE(r.legal) << c.game;
            if (r.moves_to_draw > 0) {
                EXPECT_EQ(r.moves_to_draw, int(s.pv.size())) << c.game << ": " << testing::PrintToString(s.pv);
            }
        }
    }
}

// A mating line is as long as its mate where the table holds the whole
// line, and then ends in mate; it is never longer.
TEST_F(PrintedLines, MatingLinesAreNoLongerThanTheirMate) {
    const struct {
        const char* game;
        const char* go;
        int final_length;  // of the last line; 0: not checked
    } cases[] = {
        {"fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 6", 1},
        {"fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "go depth 8", 3},
        // Mated in two: the line runs to the mate that ends it.
        {"fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1 moves d5f6", "go depth 8", 2},
        {"fen 7k/8/8/8/8/8/8/KQ6 w - - 0 1", "go depth 24", 0},
        {"fen 8/8/8/2k5/8/8/8/RR2K3 w - - 0 1", "go depth 24", 0},
        {"fen 8/8/8/4p3/7N/4k3/r5p1/1K6 b - - 3 91", "go depth 22", 0},
    };
    for (const auto& c : cases) {
        engine.send("ucinewgame");
        const SearchOutcome out = search(c.game, c.go);
        const std::vector<ShownLine> shown = shown_lines(out.lines);
        ASSERT_FALSE(shown.empty()) << c.game;
        for (const ShownLine& s : shown) {
            if (!s.mate) continue;
            const std::string text =
                c.game + std::string(": mate ") + std::to_string(s.value) + " " + testing::PrintToString(s.pv);
            EXPECT_LE(int(s.pv.size()), plies_claimed(s.value)) << text;
            const Replayed r = replay(c.game, s.pv);
            ASSERT_TRUE(r.legal) << text;
            if (int(s.pv.size()) == plies_claimed(s.value)) {
                EXPECT_TRUE(r.ends_in_mate) << text;
            }
        }
        if (c.final_length) {
            EXPECT_TRUE(shown.back().mate) << c.game;
            EXPECT_EQ(int(shown.back().pv.size()), c.final_length) << c.game;
        }
    }
}
