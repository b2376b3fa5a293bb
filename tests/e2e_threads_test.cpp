// The parallel search through the real binary: exact mates, the commands
// served during a threaded search, the Threads option's bad values and its
// changes, and a one-thread search that no earlier threaded one can touch.
#include <dirent.h>

#include <algorithm>

#include "tests/support/regex_support.h"

#include "tests/support/e2e_search_support.h"

namespace {

// The OS threads of the engine process (a sanitizer may add its own).
int os_threads_of(pid_t pid) {
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count;
}

// The search threads: the OS threads beyond those of an idle one-thread engine,
// once the count is the one expected or a second has passed: a thread just
// ended may stay listed for a moment (seen under Wine, where the join can
// return before the OS thread is gone).
int search_threads_of(pid_t pid, int idle_os_threads, int expected) {
    int threads = 0;
    for (int tries = 0; tries < 100; ++tries) {
        threads = os_threads_of(pid) - idle_os_threads + 1;
        if (threads == expected) break;
        pause_ms(10);
    }
    return threads;
}

// The OS threads of the engine at Threads 1 once it has run a helper: a
// sanitizer starts its own thread with the first thread the program makes.
int idle_os_threads(EngineProcess& engine) {
    for (const char* threads : {"2", "1"}) engine.send(std::string("setoption name Threads value ") + threads);
    sync_engine(engine);
    return os_threads_of(engine.pid);
}

uint64_t nodes_of(const std::string& info) {
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(" nodes ([0-9]+) "))) return 0;
    return std::stoull(m[1]);
}

// An engine that offers more than one thread; a build that searches in one
// thread only (its Threads option ends at 1) has nothing here to test.
class ThreadedEngine : public EngineSearch {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.start());
        engine.send("uci");
        const std::vector<std::string> reply = engine.read_until("uciok");
        if (std::find(reply.begin(), reply.end(), "option name Threads type spin default 1 min 1 max 1") != reply.end())
            GTEST_SKIP() << "this build searches in one thread";
    }
};

class ThreadsSearch : public ThreadedEngine, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ThreadedEngine::SetUp();
        if (IsSkipped()) return;
        set_options({"Threads value " + std::to_string(GetParam())});
        sync_engine(engine);
    }
};

INSTANTIATE_TEST_SUITE_P(Threads, ThreadsSearch, ::testing::Values(2, 4));

using ThreadsOption = ThreadedEngine;

TEST_P(ThreadsSearch, MatesAreFoundWithTheirExactDistance) {
    const struct {
        const char* position;
        const char* score;
        const char* move;
    } cases[] = {
        {"fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", "mate 2", "d5f6"},
        {"fen 6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", "mate 2", "g2g1"},
        {"fen 3r1r1k/1p3p1p/p2p4/4n1NN/6bQ/1BPq4/P3p1PP/1R5K w - - 0 1", "mate 3", "g5f7"},
    };
    for (const auto& c : cases) {
        engine.send("ucinewgame");
        const SearchOutcome out = search(c.position, "go depth 10");
        const std::string info = final_info(out.lines);
        EXPECT_NE(info.find(std::string(" score ") + c.score + " "), std::string::npos) << c.position << ": " << info;
        EXPECT_EQ(words_of(out.lines.back())[1], c.move) << c.position;
    }
}

// Whichever thread's result is played, the last line shows it: its
// principal variation starts with the bestmove, at no more than the depth
// asked for.
TEST_P(ThreadsSearch, TheAnswerIsTheLastLinesMoveAndNoDeeperThanAsked) {
    const char* positions[] = {
        "startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
        "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char* position : positions) {
        for (const int depth : {6, 11}) {
            engine.send("ucinewgame");
            const SearchOutcome out = search(position, "go depth " + std::to_string(depth));
            const std::vector<std::string> info = words_of(final_info(out.lines));
            const auto pv = std::find(info.begin(), info.end(), "pv");
            ASSERT_TRUE(info.size() > 2 && pv != info.end() && pv + 1 != info.end()) << position;
            EXPECT_LE(std::stoi(info[2]), depth) << position;
            EXPECT_EQ(pv[1], words_of(out.lines.back())[1]) << position;
        }
    }
}

TEST_P(ThreadsSearch, CommandsAreServedDuringTheSearch) {
    const std::string position = "startpos moves e2e4 c7c5 g1f3";
    engine.send("position " + position);
    engine.send("go infinite");
    pause_ms(300);
    engine.send("isready");
    EXPECT_FALSE(any_starts_with(engine.read_until("readyok", false, 2000), "bestmove"));
    const SearchOutcome stopped = answer_to("stop", 2000);
    expect_legal_answer(position, stopped.lines.back());

    set_options({"Ponder value true", "Move on Ponderhit value Always"});
    engine.send("go ponder wtime 60000 btime 60000");
    pause_ms(300);
    const SearchOutcome hit = answer_to("ponderhit", 2000);
    expect_legal_answer(position, hit.lines.back());
}

// The counts of the info lines add up the helpers' published counts as they
// grow: they never fall within a search.
TEST_P(ThreadsSearch, NodeCountsOfInfoLinesNeverFall) {
    engine.send("position startpos moves e2e4");
    const SearchOutcome out = answer_to("go movetime 1500");
    uint64_t last = 0;
    int counted = 0;
    for (const std::string& line : out.lines) {
        const uint64_t nodes = nodes_of(line);
        if (nodes == 0) continue;
        EXPECT_GE(nodes, last) << line;
        last = nodes;
        ++counted;
    }
    EXPECT_GE(counted, 2);
}

// A node limit counts the helpers' nodes too: the search ends near the
// limit, not once the main thread alone has made that many.
TEST_P(ThreadsSearch, NodeLimitCountsEveryThread) {
    // Counting the main thread alone would end near twice the limit with two
    // threads; the margin allows for a main thread the system left waiting.
    const uint64_t limit = 1000000;
    const uint64_t nodes = nodes_of(final_info(search("startpos moves e2e4 e7e5", "go nodes 1000000").lines));
    EXPECT_GE(nodes, limit);
    EXPECT_LT(nodes, limit + limit * 6 / 10);
}

TEST_P(ThreadsSearch, QuitDuringTheSearchEndsTheProcessAtOnce) {
    engine.send("position startpos");
    engine.send("go infinite");
    pause_ms(300);
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}

// Every bad value leaves an engine that searches; out-of-range numbers are
// clamped and text that is no number changes nothing.
TEST_F(ThreadsOption, BadThreadCountsAreClampedOrIgnored) {
    const struct {
        const char* value;
        int threads;
    } cases[] = {
        {"0", 1}, {"3", 3}, {"-5", 1}, {"abc", 1}, {"2", 2}, {"", 2}, {"99999999999999999999", 256}, {"1", 1},
    };
    const int idle = idle_os_threads(engine);
    for (const auto& c : cases) {
        set_options({std::string("Threads value ") + c.value});
        sync_engine(engine);
        EXPECT_EQ(search_threads_of(engine.pid, idle, c.threads), c.threads) << c.value;
        search("startpos moves d2d4", "go depth 4");
    }
}

// A repeated "uci" names the threads the next search will use.
TEST_F(ThreadsOption, UciNamesTheThreadsInUse) {
    set_options({"Threads value 3"});
    engine.send("uci");
    EXPECT_TRUE(contains(engine.read_until("uciok"), "id threads 3"));
}

// Lowering and raising the count between searches ends and creates just the
// helpers asked for; none is left behind.
TEST_F(ThreadsOption, RepeatedChangesKeepExactlyTheThreadsAskedFor) {
    const int idle = idle_os_threads(engine);
    for (int threads : {8, 1, 3, 8, 2}) {
        set_options({"Threads value " + std::to_string(threads)});
        search("startpos moves e2e4 e7e5", "go depth 8");
        EXPECT_EQ(search_threads_of(engine.pid, idle, threads), threads);
    }
}

// After a threaded search and a new game, one thread searches exactly as a
// fresh process does: nothing of the helpers' work is left in its tables.
TEST_F(ThreadsOption, OneThreadAfterThreadsSearchesAsAFreshProcess) {
    const std::string position = "startpos moves d2d4 g8f6 c2c4 e7e6";
    const uint64_t fresh = nodes_of(final_info(search(position, "go depth 9").lines));
    ASSERT_GT(fresh, 0u);

    EngineProcess other;
    ASSERT_TRUE(other.start());
    for (const std::string& line :
         std::vector<std::string>{"uci", "setoption name Threads value 4", "position " + position, "go depth 9"})
        other.send(line);
    other.read_until("bestmove", true);
    for (const std::string& line :
         std::vector<std::string>{"setoption name Threads value 1", "ucinewgame", "position " + position, "go depth 9"})
        other.send(line);
    EXPECT_EQ(nodes_of(final_info(other.read_until("bestmove", true))), fresh);
}

}  // namespace
