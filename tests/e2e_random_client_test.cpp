// A seeded randomised client: random go words, "stop", "isready",
// "ponderhit" and "setoption" at random moments, with up to four threads.
// Every finite go gets exactly one answer, "infinite" and "go ponder" one
// only after "stop", every answer is legal and inside "searchmoves", and
// every "isready" is answered. What it sends depends on the seed alone
// (VELDOR_RANDOM_SEED; VELDOR_RANDOM_COMMANDS sets how many).
#include <cstdlib>
#include <deque>
#include <iterator>
#include <random>

#include "tests/support/e2e_search_support.h"

namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Instrumented code runs several times slower, hence fewer commands. GCC defines the __SANITIZE_
// macros while Clang answers through __has_feature, which needs an #if of its own: a compiler
// without it could not parse the call.
constexpr int DEFAULT_COMMANDS = 800;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int DEFAULT_COMMANDS = 800;
#else
constexpr int DEFAULT_COMMANDS = 3000;
#endif
#else
constexpr int DEFAULT_COMMANDS = 3000;
#endif

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// as strtoull does.
uint64_t env_number(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Each entry carries its own "fen " so that it can stand where "startpos" does after "position".
const char* const FENS[] = {
    "fen 7k/7p/8/5p2/6pR/8/5PPP/6K1 w - - 0 5",
    "fen 8/8/8/5k2/8/5K2/8/8 b - - 0 1",
    "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
};

const char* const OPTIONS[] = {
    "Threads value 1",
    "Threads value 2",
    "Threads value 4",
    "MultiPV value 1",
    "MultiPV value 3",
    "Hash value 4",
    "Hash value 16",
    "Hash value 64",
    "Move on Ponderhit value Never",
    "Move on Ponderhit value Sometimes",
    "Move on Ponderhit value Always",
    "UCI_LimitStrength value true",
    "UCI_LimitStrength value false",
    "UCI_Elo value 1320",
    "UCI_Elo value 2000",
    "Ponder value true",
    "Clear Hash",
};

// Plays both sides of the bookkeeping: position and moves mirror the game last sent, while send()
// and take() count what is owed and what has come. A line written or read past those two would
// upset the counts and be absent from the transcript.
class Client {
public:
    explicit Client(uint64_t seed) : rng(seed) {}

    // The count includes "uci" and the "isready" of each sync(), and is tested between steps, so a
    // go() under way may run past it. A failed ASSERT returns from its own function alone, so the
    // loop has to ask for fatal failures itself.
    void run(int commands) {
        ASSERT_TRUE(engine.start());
        send("uci");
        read_until_line("uciok");
        while (sent < commands && !::testing::Test::HasFatalFailure()) step();
        send("quit");
        EXPECT_EQ(engine.wait_exit(), 0);
    }

    std::string transcript() const {
        std::string text;
        for (const std::string& l : recent) text += l + "\n";
        return text;
    }

private:
    EngineProcess engine;
    std::mt19937_64 rng;
    std::deque<std::string> recent;
    int sent = 0;
    int readys_waiting = 0;
    int answers = 0;
    std::string position = "startpos";
    std::vector<std::string> moves;

    // The plain remainder gives the same number for a seed with any standard library, which
    // std::uniform_int_distribution does not promise. n must be above 0, so callers check for an
    // empty move list first.
    int pick(int n) { return int(rng() % uint64_t(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    void note(const std::string& line) {
        recent.push_back(line);
        if (recent.size() > 200) recent.pop_front();
    }

    void send(const std::string& line) {
        engine.send(line);
        note("> " + line);
        ++sent;
        if (line == "isready") ++readys_waiting;
    }

    std::string game() const {
        std::string text = position;
        if (!moves.empty()) text += " moves";
        for (const std::string& m : moves) text += " " + m;
        return text;
    }

    // The legal moves are worked out in the test from the mirrored game, not asked of the engine,
    // so they can judge its answers.
    std::vector<std::string> legal_now() const {
        set_game(game());
        return legal_move_texts();
    }

    // One line, counting answers and readyoks; false on time-out.
    bool take(std::string& line, int timeout_ms) {
        if (!engine.read_line(line, timeout_ms)) return false;
        note("< " + line);
        if (line == "readyok") {
            EXPECT_GT(readys_waiting, 0) << "a readyok nobody asked for";
            --readys_waiting;
        }
        if (line.rfind("bestmove", 0) == 0) ++answers;
        return true;
    }

    // The 30 s run anew for each line, so a talkative engine may take longer in total.
    void read_until_line(const std::string& wanted) {
        std::string line;
        while (take(line, 30000))
            if (line == wanted) return;
        ADD_FAILURE() << "no " << wanted;
    }

    // Every line within ms; returns the answers among them.
    std::vector<std::string> drain(int ms) {
        std::vector<std::string> found;
        // The deadline is fixed at the start and each read gets just the time left, so a stream of
        // info lines cannot prolong the wait. With ms 0 nothing is read.
        const int64_t deadline = wall_ms() + ms;
        std::string line;
        for (int64_t left = ms; left > 0; left = deadline - wall_ms())
            if (take(line, int(left)) && line.rfind("bestmove", 0) == 0) found.push_back(line);
        return found;
    }

    void sync() {
        send("isready");
        // answers changes only when take() reads a line, so a stray bestmove already waiting in
        // the pipe still counts as new here.
        const int before = answers;
        std::string line;
        // Waits for earlier "isready" lines too: step() and go() send some without reading the
        // reply.
        while (readys_waiting > 0) {
            if (!take(line, 30000)) {
                ADD_FAILURE() << "isready not answered";
                return;
            }
        }
        EXPECT_EQ(answers, before) << "an answer nobody asked for";
    }

    void step() {
        const int kind = pick(100);
        if (kind < 12) {
            send_option();
        } else if (kind < 25) {
            change_position();
        } else if (kind < 30) {
            send(pick(2) ? "isready" : "ponderhit");
        } else {
            go();
        }
    }

    void send_option() { send("setoption name " + std::string(OPTIONS[pick(int(std::size(OPTIONS)))])); }

    void change_position() {
        const std::vector<std::string> legal = legal_now();
        // A finished game, one of more than 60 moves, or a one in ten chance starts afresh;
        // otherwise the game grows by one random legal move. The empty test also keeps pick() from
        // being given 0.
        if (legal.empty() || moves.size() > 60 || chance(10)) {
            position = chance(50) ? "startpos" : FENS[pick(int(std::size(FENS)))];
            moves.clear();
        } else {
            moves.push_back(legal[pick(int(legal.size()))]);
        }
        send("position " + game());
    }

    struct GoLine {
        std::string text;
        std::vector<std::string> listed;  // legal moves named by searchmoves
        // limited means some word sets an end to the search; without one the go is bare and waits
        // for "stop".
        bool infinite = false, ponder = false, limited = false;
    };

    GoLine random_go(const std::vector<std::string>& legal) {
        GoLine g;
        g.text = "go";
        // From 0 to 3 words, and the same one may come twice, as in "go depth 2 nodes 500 depth
        // 6".
        const int words = pick(4);
        for (int i = 0; i < words; ++i) {
            switch (pick(6)) {
            case 0:
                g.text += " depth " + std::to_string(1 + pick(6));
                g.limited = true;
                break;
            case 1:
                g.text += " nodes " + std::to_string(pick(20000));
                g.limited = true;
                break;
            case 2:
                g.text += " movetime " + std::to_string(1 + pick(50));
                g.limited = true;
                break;
            case 3:
                g.text += " wtime " + std::to_string(50 + pick(2000)) + " btime " + std::to_string(50 + pick(2000));
                if (chance(50)) g.text += " winc 10 binc 10";
                g.limited = true;
                break;
            case 4:
                if (!legal.empty()) {
                    g.text += " searchmoves";
                    // No legal move is written a1a1, so it is left out of listed and an answer
                    // naming it would fail.
                    if (chance(20)) g.text += " a1a1";
                    for (int n = 1 + pick(3); n > 0; --n) {
                        const std::string& m = legal[pick(int(legal.size()))];
                        g.text += " " + m;
                        if (!contains(g.listed, m)) g.listed.push_back(m);
                    }
                }
                break;
            default:
                // The depth gives the search an end where no mate is found.
                g.text += " mate " + std::to_string(1 + pick(3)) + " depth 5";
                g.limited = true;
                break;
            }
        }
        // The second chance is drawn only if the first fails, so "infinite" and "ponder" never
        // share a line.
        if (chance(12)) {
            g.text += " infinite";
            g.infinite = true;
        } else if (chance(10)) {
            g.text += " ponder";
            g.ponder = true;
        }
        return g;
    }

    void go() {
        const std::vector<std::string> legal = legal_now();
        GoLine g = random_go(legal);
        const bool bare = !g.limited;
        // Held until "stop": infinite, a bare go, and go ponder until its hit.
        // After the hit, one that would analyse on may answer or hold, by the
        // Move on Ponderhit option: it gets a "stop" too.
        bool held = g.infinite || g.ponder || bare;
        // Set when a "ponderhit" releases a go without a limit: an early answer is then no error,
        // but none is certain either, so a "stop" must still follow.
        bool unsettled = false;
        send(g.text);
        std::vector<std::string> found;
        // Up to three commands are thrown in while the search may be running. An answer ends the
        // loop, though one may still lie unread when the next command goes out.
        for (int n = pick(4); n > 0 && found.empty(); --n) {
            found = drain(pick(30));
            EXPECT_TRUE(found.empty() || !held) << "answered before stop: " << g.text;
            switch (pick(5)) {
            case 0: send("isready"); break;
            case 1:
                send("ponderhit");
                // After "go ponder depth 3" the hit leaves the depth to end the search, so both
                // flags are false and no "stop" is needed. After a plain "go ponder" unsettled
                // becomes true.
                if (g.ponder) {
                    unsettled = g.infinite || bare;
                    held = false;
                }
                g.ponder = false;
                break;
            case 2: send_option(); break;
            case 3: send(pick(2) ? "d" : "eval"); break;  // idle or not, the position stays
            default:
                send("stop");
                held = unsettled = false;
                break;
            }
        }
        // A finite search skips this and is simply waited for below. One still held must stay
        // silent for up to 49 ms more before it gets its "stop".
        if (found.empty() && (held || unsettled)) {
            found = drain(pick(50));
            EXPECT_TRUE(found.empty() || !held) << "answered before stop: " << g.text;
            if (found.empty()) send("stop");
        }
        std::string line;
        while (found.empty()) {
            if (!take(line, 30000)) {
                ADD_FAILURE() << "no answer to " << g.text;
                return;
            }
            if (line.rfind("bestmove", 0) == 0) found.push_back(line);
        }
        // Comes before the check so that a second bestmove for the same go is caught here and not
        // taken for the answer to the next one.
        sync();
        check_answer(found.front(), legal, g.listed);
    }

    void check_answer(const std::string& answer, const std::vector<std::string>& legal,
                      const std::vector<std::string>& listed) {
        const std::vector<std::string> w = words_of(answer);
        ASSERT_GE(w.size(), 2u) << answer;
        // With mate or stalemate on the board there is no move to give, and the null move "0000"
        // is expected.
        if (legal.empty()) {
            EXPECT_EQ(w[1], "0000") << answer;
            return;
        }
        EXPECT_TRUE(contains(legal, w[1])) << game() << ": " << answer;
        if (!listed.empty()) {
            EXPECT_TRUE(contains(listed, w[1])) << game() << ": " << answer;
        }
    }
};

TEST(RandomClient, ThreadsUpToFour) {
    const uint64_t seed = env_number("VELDOR_RANDOM_SEED", 20230623);
    const int commands = int(env_number("VELDOR_RANDOM_COMMANDS", DEFAULT_COMMANDS));
    Client client(seed);
    client.run(commands);
    // HasFailure also covers the EXPECT failures, which do not stop the run, so the transcript may
    // end well after the first of them.
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "seed " << seed << " (VELDOR_RANDOM_SEED=" << seed << " repeats it); last lines:\n"
                      << client.transcript();
}

}  // namespace
