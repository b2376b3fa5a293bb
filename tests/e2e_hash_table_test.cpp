// The transposition table through the real binary: its pages are faulted in
// off the clock ("isready", "ucinewgame", idle time after a search) and not
// at start-up, and a Hash the machine cannot give is capped or refused with
// an info line while the engine goes on searching.
#include <fstream>
#include <sstream>

#include "tests/support/e2e_search_support.h"

namespace {

// A field of a /proc status-style file in kB ("VmRSS:", "MemTotal:"), or -1.
long kb_field(const std::string& file, const std::string& field) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

long status_kb(pid_t pid, const std::string& field) {
    return kb_field("/proc/" + std::to_string(pid) + "/status", field);
}

// "uci" as a point of synchronisation that faults nothing in; returns the
// lines before its reply.
std::vector<std::string> sync_by_uci(EngineProcess& engine) {
    engine.send("uci");
    std::vector<std::string> lines = engine.read_until("uciok");
    std::vector<std::string> before;
    for (const std::string& l : lines) {
        if (l.rfind("id name", 0) == 0) break;
        before.push_back(l);
    }
    return before;
}

// The size the engine says it uses after a Hash line, from its info line;
// the size asked for when it says nothing.
long table_mb_from(const std::vector<std::string>& lines, long asked_mb) {
    long mb = asked_mb;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.rfind("info string Hash ", 0), 0u) << l;
        const std::vector<std::string> w = words_of(l);
        EXPECT_EQ(w.back(), "MB") << l;
        mb = std::stol(w[w.size() - 2]);
    }
    return mb;
}

struct FaultCase {
    const char* name;
    std::vector<std::string> commands;
    long table_mb;
    bool faulted_in;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase FAULT_CASES[] = {
    {"start_up", {}, 128, false},
    {"isready", {"isready"}, 128, true},
    {"ucinewgame", {"ucinewgame"}, 128, true},
    {"position", {"position startpos moves e2e4"}, 128, false},
    {"resize_after_isready", {"isready", "setoption name Hash value 256"}, 256, false},
    {"isready_after_resize", {"setoption name Hash value 256", "isready"}, 256, true},
    {"ucinewgame_after_resize", {"setoption name Hash value 64", "ucinewgame"}, 64, true},
};

class TableFaulting : public ::testing::TestWithParam<FaultCase> {};

// The resident size shows whether the table's pages were touched: all of
// them, or next to none.
TEST_P(TableFaulting, OnlyWhereTheGuiWaits) {
    const FaultCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    for (const std::string& command : c.commands) engine.send(command);
    sync_by_uci(engine);
    const long rss_kb = status_kb(engine.pid, "VmRSS:");
    const long table_kb = c.table_mb * 1024;
    if (c.faulted_in)
        EXPECT_GE(rss_kb, table_kb);
    else
        EXPECT_LT(rss_kb, table_kb / 2);
}

INSTANTIATE_TEST_SUITE_P(Commands, TableFaulting, ::testing::ValuesIn(FAULT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A GUI that never sends "isready": the pages its first search did not touch
// are faulted in while the engine waits for the next command.
TEST_F(EngineSearch, IdleTimeAfterASearchFaultsInTheRest) {
    search("startpos", "go depth 1");
    const int64_t deadline = wall_ms() + 20000;
    while (status_kb(engine.pid, "VmRSS:") < 128 * 1024 && wall_ms() < deadline) pause_ms(10);
    EXPECT_GE(status_kb(engine.pid, "VmRSS:"), 128 * 1024);
    search("startpos moves e2e4", "go depth 4");
}

// The largest Hash, 32 TB, fits in no machine's memory today: an info line
// says the size in use, which fits the physical memory; so for the sizes
// between (16384 MB once was the most). The searches stay short, as each
// store touches a page and nothing has faulted the table in.
TEST_F(EngineSearch, LargestHashIsCappedToTheMemory) {
    const long base_kb = accessible_kb(engine.pid);
    for (const long asked_mb : {33554432L, 16384L, 1048576L}) {
        engine.send("setoption name Hash value " + std::to_string(asked_mb));
        const long table_mb = table_mb_from(sync_by_uci(engine), asked_mb);
        EXPECT_LE(table_mb, asked_mb);
        EXPECT_LE(table_mb * 1024, kb_field("/proc/meminfo", "MemTotal:"));
        EXPECT_NEAR((accessible_kb(engine.pid) - base_kb) / 1024, table_mb - 128, 8);
        search("startpos moves e2e4", "go depth 1");
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

struct RefusedCase {
    const char* name;
    long address_space_mb;  // the engine's limit; about 140 MB are its own
    long table_mb;  // the table in use after "Hash 1024"
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase REFUSED_CASES[] = {
    {"smaller_table", 500, 256},
    {"previous_table_kept", 200, 128},
};

class RefusedHash : public ::testing::TestWithParam<RefusedCase> {};

// An engine started under a limit on its address space cannot have the
// table it asks for: it says the size it keeps, and searches with it.
TEST_P(RefusedHash, SaysTheSizeInUseAndSearches) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
    const RefusedCase& c = GetParam();
    EngineProcess engine;
    ASSERT_TRUE(engine.start({"/bin/sh"}));
    std::ostringstream shell;
    shell << "ulimit -v " << c.address_space_mb * 1024 << " && exec '" << VELDOR_BINARY << "'";
    engine.send(shell.str());
    engine.read_until("Veldor", true);  // the banner: the shell is gone, the engine reads on
    sync_by_uci(engine);
    engine.send("setoption name Hash value 1024");
    const std::vector<std::string> said = sync_by_uci(engine);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "info string Hash 1024 MB could not be allocated: the table has " + std::to_string(c.table_mb) + " MB");
    EXPECT_NEAR(status_kb(engine.pid, "VmSize:") / 1024, c.table_mb + 12, 12);
    engine.send("position startpos moves e2e4");
    engine.send("isready");
    engine.read_until("readyok");
    engine.send("go depth 5");
    expect_legal_answer("startpos moves e2e4", engine.read_until("bestmove", true).back());
}

INSTANTIATE_TEST_SUITE_P(AddressSpace, RefusedHash, ::testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
