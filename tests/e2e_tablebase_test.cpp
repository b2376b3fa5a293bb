// Syzygy tables through the real binary over pipes: what SyzygyPath says of
// the folders it is given, good and bad; the scores of won, drawn and cursed
// positions against the fathom tool's results; tbhits; the root moves that
// keep the result under MultiPV and searchmoves; and whole endings played
// by the engine against itself, refereed on the in-process board, that must
// end in a win before the fifty-move rule.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "tests/support/e2e_search_support.h"
#include "tests/support/regex_support.h"
#include "tests/support/tablebase_support.h"

namespace {

namespace fs = std::filesystem;

// An engine that offers the tables, with the shared folder at hand.
class TablebaseSearch : public EngineSearch {
protected:
    void SetUp() override {
        SKIP_WITHOUT_TABLES(false);
        ASSERT_TRUE(engine.start());
        engine.send("uci");
        engine.read_until("uciok");
        if (set_path("") == std::vector<std::string>{"info string Syzygy: this build probes no tables"})
            GTEST_SKIP() << "the engine under test probes no tablebases";
    }

    // Sets the path, given as this machine names its folders; the info
    // strings it prints.
    std::vector<std::string> set_path(const std::string& paths) {
        engine.send("setoption name SyzygyPath value " + engine_paths(paths));
        return sync_engine(engine);
    }

    void load_shared() { ASSERT_TRUE(any_starts_with(set_path(syzygy_dir()), "info string Syzygy: 86 tables found")); }

    // The tbhits of each full line of a search of the FEN after the
    // options, checked to be there and never to fall.
    std::vector<long> tbhits_by_line(const std::string& fen, const std::vector<std::string>& options);

    // The final full line of a search of the FEN.
    std::string final_line(const std::string& fen, const std::string& go) {
        return final_info(search("fen " + fen, go).lines);
    }
};

std::string bestmove_of(const SearchOutcome& out) { return words_of(out.lines.back())[1]; }

// The score of an info line ("cp 27999", "mate 3").
std::string score_of(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(" score ((cp|mate) -?[0-9]+)")) ? m[1].str() : "";
}

long tbhits_of(const std::string& line) {
    std::smatch m;
    return std::regex_search(line, m, std::regex(" tbhits ([0-9]+)")) ? std::stol(m[1]) : -1;
}

// The engine's move text of a move the tool names, in the position of the FEN.
std::string move_text_of_san(const std::string& fen, const std::string& san) {
    set_game("fen " + fen);
    char text[8];
    const Move m = move_of_san(san);
    return m ? move_to_text(m, text) : "?";
}

std::set<std::string> move_texts_of_san(const std::string& fen, const std::vector<std::string>& sans) {
    std::set<std::string> texts;
    for (const std::string& san : sans) texts.insert(move_text_of_san(fen, san));
    return texts;
}

// ---------------------------------------------------------------- loading

std::vector<char> shared_bytes(const std::string& name) {
    std::ifstream in(fs::path(syzygy_dir()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts one file into the scratch folder: a copy of a shared table, changed by edit.
using Maker = std::function<void(const fs::path&)>;
Maker copied(
    const std::string& name, std::function<void(std::vector<char>&)> edit = [](std::vector<char>&) {}) {
    return [=](const fs::path& folder) {
        std::vector<char> bytes = shared_bytes(name);
        edit(bytes);
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
}
Maker written(const std::string& name, const std::string& text) {
    return [=](const fs::path& folder) { std::ofstream(folder / name) << text; };
}

struct LoadCase {
    const char* name;
    std::vector<Maker> files;  // made in the scratch folder
    std::function<std::string(const std::string&)> paths;  // the option's value, from the scratch folder
    std::vector<std::string> left_out;  // what each "left out" line starts with, after the path
    std::string summary;  // the last info string
};

std::string just_folder(const std::string& folder) { return folder; }

const std::string KQK_LOADED = "Syzygy: 2 tables found (1 WDL, 1 DTZ), up to 3 men";

std::vector<LoadCase> load_cases() {
    const std::string missing = "/nonexistent/syzygy folder";
    std::string long_path(10241, 'x');  // "/xxx...": a folder name of 10 kB
    long_path[0] = '/';
    return {
        {"a folder that does not exist",
         {},
         [=](const std::string&) { return missing; },
         {engine_paths(missing) + ": not a folder that can be read"},
         "Syzygy: no tables loaded"},
        {"an empty folder", {}, just_folder, {"@: holds no table files"}, "Syzygy: no tables loaded"},
        // Only the names with a table's suffix are looked at.
        {"files that are no tables",
         {written("notes.txt", "tables"), written("notes.rtbw", "tables"), copied("KQvK.rtbw"), copied("KQvK.rtbz")},
         just_folder,
         {"@/notes.rtbw: not the name of a table"},
         KQK_LOADED},
        {"a table's name on other bytes",
         {written("KRvK.rtbw", std::string(4096, 'x')), copied("KQvK.rtbw"), copied("KQvK.rtbz")},
         just_folder,
         {"@/KRvK.rtbw: "},
         KQK_LOADED},
        {"a table cut short",
         {copied("KQvKR.rtbw", [](std::vector<char>& b) { b.resize(b.size() / 2); }), copied("KQvK.rtbw"),
          copied("KQvK.rtbz")},
         just_folder,
         {"@/KQvKR.rtbw: "},
         KQK_LOADED},
        {"a table with damaged bytes",
         {copied("KQvKR.rtbw", [](std::vector<char>& b) { b[14] = char(b[14] ^ 0xff); }), copied("KQvK.rtbw"),
          copied("KQvK.rtbz")},
         just_folder,
         {"@/KQvKR.rtbw: "},
         KQK_LOADED},
        {"a path of 10 kB",
         {},
         [=](const std::string&) { return long_path; },
         {engine_paths(long_path).substr(0, 200) + "...: "},
         "Syzygy: no tables loaded"},
        {"a folder given twice",
         {copied("KQvK.rtbw"), copied("KQvK.rtbz")},
         [](const std::string& f) { return f + TABLEBASE_PATH_SEPARATOR + f; },
         {"@: named before"},
         KQK_LOADED},
    };
}

TEST_F(TablebaseSearch, EachBadPathIsSaidAndTheRestLoads) {
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.path.empty());
        for (const Maker& make : c.files) make(scratch.path);
        const std::vector<std::string> said = set_path(c.paths(scratch.path.string()));
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back(), "info string " + c.summary);
        std::vector<std::string> left_out(said.begin(), said.end() - 1);
        ASSERT_EQ(left_out.size(), c.left_out.size());
        for (size_t i = 0; i < left_out.size(); ++i) {
            std::string wanted = c.left_out[i];
            if (wanted[0] == '@') {
                const size_t reason = wanted.find(':');
                wanted = engine_paths(scratch.path.string() + wanted.substr(1, reason - 1)) + wanted.substr(reason);
            }
            EXPECT_EQ(left_out[i].rfind("info string Syzygy: left out " + wanted, 0), 0u) << left_out[i];
        }
        // The engine goes on: a win of the tables it kept is one.
        const SearchOutcome out = search("fen 8/8/8/3k4/8/8/8/KQ6 w - - 0 1", "go depth 4");
        if (c.summary == KQK_LOADED) {
            EXPECT_EQ(score_of(final_info(out.lines)), "cp 27999");
        }
    }
}

TEST_F(TablebaseSearch, SharedFolderLoadsAndAnEmptyValueUnloads) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(syzygy_dir()))
        files += entry.path().extension() == ".rtbw" || entry.path().extension() == ".rtbz";
    const std::vector<std::string> said = set_path(syzygy_dir());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "info string Syzygy: " + std::to_string(files) + " tables found (" + std::to_string(files / 2) +
                  " WDL, " + std::to_string(files / 2) + " DTZ), up to 5 men");
    const std::string fen = "8/8/7k/6r1/8/5K2/2Q5/8 w - - 0 1";
    EXPECT_NE(tbhits_of(final_line(fen, "go depth 4")), -1);
    for (const std::string unload : {"setoption name SyzygyPath value", "setoption name SyzygyPath value <empty>"}) {
        load_shared();
        engine.send(unload);
        EXPECT_EQ(sync_engine(engine), std::vector<std::string>{"info string Syzygy: no tables loaded"}) << unload;
        // Lines as without tables: no tbhits, the evaluation's score.
        const std::string line = final_line(fen, "go depth 4");
        EXPECT_EQ(tbhits_of(line), -1) << line;
        EXPECT_NE(score_of(line), "cp 27999") << line;
    }
}

TEST_F(TablebaseSearch, PathSetDuringASearchLoadsWhenItEnds) {
    engine.send("position fen 8/8/7k/6r1/8/5K2/2Q5/8 w - - 0 1");
    engine.send("go infinite");
    engine.send("setoption name SyzygyPath value " + engine_paths(syzygy_dir()));
    const std::vector<std::string> during = lines_within(engine, 300);
    EXPECT_FALSE(any_starts_with(during, "info string Syzygy")) << "loaded during the search";
    engine.send("stop");
    engine.read_until("bestmove", true);
    const std::vector<std::string> after = sync_engine(engine);
    EXPECT_TRUE(any_starts_with(after, "info string Syzygy: 86 tables found")) << (after.empty() ? "" : after[0]);
}

// ---------------------------------------------------------------- scores

TEST_F(TablebaseSearch, FiftyMoveRuleDecidesACursedWinsScore) {
    const std::string fen = "2K5/8/1B6/8/n5B1/k7/8/8 w - - 0 1";  // won in 101 plies to the next capture
    if (path_exists(VELDOR_FATHOM)) {
        ASSERT_EQ(ask_fathom(fen).wdl, "CursedWin");
    }
    load_shared();
    EXPECT_EQ(score_of(final_line(fen, "go depth 6")), "cp 1");
    engine.send("setoption name Syzygy50MoveRule value false");
    EXPECT_EQ(score_of(final_line(fen, "go depth 6")), "cp 27999");
    engine.send("setoption name Syzygy50MoveRule value true");
    EXPECT_EQ(score_of(final_line(fen, "go depth 6")), "cp 1");
}

// Only one move keeps the draw; every other loses.
TEST_F(TablebaseSearch, DrawIsKeptWithScoreZero) {
    const std::string fen = "k2K4/8/8/8/p3P3/8/8/8 w - - 0 1";
    load_shared();
    const SearchOutcome out = search("fen " + fen, "go depth 10");
    EXPECT_EQ(score_of(final_info(out.lines)), "cp 0");
    EXPECT_EQ(bestmove_of(out), "e4e5");
}

// With UCI_ShowWDL a draw the tables hold is certain, a cursed win too
// under the fifty-move rule, and a won root a certain win.
TEST_F(TablebaseSearch, WdlOfTheTablesResultIsCertain) {
    load_shared();
    engine.send("setoption name UCI_ShowWDL value true");
    const struct {
        const char* fen;
        const char* wdl;
    } cases[] = {
        {"k2K4/8/8/8/p3P3/8/8/8 w - - 0 1", "wdl 0 1000 0"},  // drawn
        {"2K5/8/1B6/8/n5B1/k7/8/8 w - - 0 1", "wdl 0 1000 0"},  // cursed win
        {"4k3/8/8/8/8/8/1Q6/4K3 w - - 0 1", "wdl 1000 0 0"},  // won
    };
    for (const auto& c : cases) {
        const std::string line = final_line(c.fen, "go depth 8");
        EXPECT_NE(line.find(std::string(" ") + c.wdl + " "), std::string::npos) << c.fen << ": " << line;
    }
}

// Seven men, so the root is not in the tables but captures soon reach them.
const std::string CAPTURES_AHEAD = "8/5p2/2k5/8/2r1N3/8/3KR1P1/8 w - - 0 1";

std::vector<long> TablebaseSearch::tbhits_by_line(const std::string& fen, const std::vector<std::string>& options) {
    set_options(options);
    engine.send("ucinewgame");
    std::vector<long> hits;
    for (const std::string& line : search("fen " + fen, "go depth 14").lines) {
        if (line.rfind("info depth", 0) != 0 || line.find(" score ") == std::string::npos) continue;
        hits.push_back(tbhits_of(line));
        EXPECT_GE(hits.back(), 0) << line;
        if (hits.size() > 1) {
            EXPECT_GE(hits.back(), hits[hits.size() - 2]) << line;
        }
    }
    if (hits.empty()) hits.push_back(-1);
    return hits;
}

TEST_F(TablebaseSearch, TbhitsGrowAsCapturesReachTheTables) {
    load_shared();
    for (const char* threads : {"Threads value 1", "Threads value 4"}) {
        const std::vector<long> hits = tbhits_by_line(CAPTURES_AHEAD, {threads, "SyzygyProbeDepth value 1"});
        EXPECT_GT(hits.back(), hits.front()) << threads;
    }
    const long all = tbhits_by_line(CAPTURES_AHEAD, {"Threads value 1"}).back();
    // Five men are probed only from 100 plies of depth on, four still always.
    EXPECT_LT(tbhits_by_line(CAPTURES_AHEAD, {"SyzygyProbeDepth value 100"}).back(), all);
    // The count is shown while tables are loaded, even with nothing probed.
    EXPECT_EQ(tbhits_by_line(CAPTURES_AHEAD, {"SyzygyProbeDepth value 1", "SyzygyProbeLimit value 0"}).back(), 0);
}

// ---------------------------------------------------------------- root

// Of KRPvKR here only Rg8 wins; Re7 loses, the rest draw.
const std::string ONE_WIN = "4R2K/3k4/7P/r7/8/8/8/8 w - - 0 1";

TEST_F(TablebaseSearch, MultiPvShowsTheWinFirstThenTheOthers) {
    load_shared();
    engine.send("setoption name MultiPV value 3");
    const SearchOutcome out = search("fen " + ONE_WIN, "go depth 8");
    std::vector<std::string> last(3);
    for (const std::string& line : out.lines)
        for (int i = 1; i <= 3; ++i)
            if (line.find(" multipv " + std::to_string(i) + " ") != std::string::npos) last[i - 1] = line;
    EXPECT_EQ(bestmove_of(out), "e8g8");
    EXPECT_NE(last[0].find(" score cp 27999 "), std::string::npos) << last[0];
    EXPECT_NE(last[0].find(" pv e8g8"), std::string::npos) << last[0];
    for (int i = 1; i < 3; ++i) {
        EXPECT_NE(last[i].find(" score cp 0 "), std::string::npos) << last[i];
        EXPECT_EQ(last[i].find(" pv e8g8"), std::string::npos) << last[i];
        EXPECT_EQ(last[i].find(" pv e8e7"), std::string::npos) << last[i];
    }
}

TEST_F(TablebaseSearch, SearchmovesKeepTheBestResultAmongThem) {
    load_shared();
    const SearchOutcome out = search("fen " + ONE_WIN, "go depth 8 searchmoves e8e7 h8g7");
    EXPECT_EQ(bestmove_of(out), "h8g7");
    EXPECT_EQ(score_of(final_info(out.lines)), "cp 0");
}

// The root moves that keep the win are the tool's winning moves, also when
// the search stops before it has scored one. In the last position the first
// move generated gives the knight away.
TEST_F(TablebaseSearch, PlayedMoveIsOneTheToolCallsWinning) {
    if (!path_exists(VELDOR_FATHOM)) GTEST_SKIP() << "no fathom tool";
    load_shared();
    const std::pair<std::string, const char*> cases[] = {
        {ONE_WIN, "go depth 6"},
        {"8/8/8/1n3Bk1/1B6/3K4/8/8 w - - 0 1", "go depth 6"},
        {"8/8/2k5/1N3B2/8/8/8/K7 w - - 0 1", "go nodes 1"},
    };
    for (const auto& [fen, go] : cases) {
        const FathomAnswer tool = ask_fathom(fen);
        ASSERT_EQ(tool.wdl, "Win") << fen;
        const SearchOutcome out = search("fen " + fen, go);
        EXPECT_TRUE(move_texts_of_san(fen, tool.winning).count(bestmove_of(out))) << fen << ": " << bestmove_of(out);
    }
}

// ---------------------------------------------------------------- endings

struct Ending {
    const char* name;
    std::string fen;  // White to move and win
};

// The engine plays both sides with a small node budget, so that a busy
// machine plays the same game; the in-process board referees. Returns how
// the game ended.
std::string play_out(EngineProcess& engine, const std::string& fen) {
    std::string moves;
    std::vector<uint64_t> keys;
    for (int ply = 0; ply < 600; ++ply) {
        const std::string position = "fen " + fen + (moves.empty() ? "" : " moves" + moves);
        set_game(position);
        const std::vector<std::string> legal = legal_move_texts();
        const bool checked = board.side_to_move == White ? in_check<White>(pos) : in_check<Black>(pos);
        if (legal.empty()) return checked ? (board.side_to_move == White ? "black mates" : "white mates") : "stalemate";
        if (pos->fifty_count >= 100) return "fifty-move draw after " + std::to_string(ply) + " plies";
        if (std::count(keys.begin(), keys.end(), pos->hash_key) >= 2) return "repetition";
        keys.push_back(pos->hash_key);
        engine.send("position " + position);
        engine.send("go nodes 20000");
        const std::vector<std::string> lines = engine.read_until("bestmove", true);
        if (lines.empty()) return "no answer";
        const std::string answer = words_of(lines.back())[1];
        if (!contains(legal, answer)) return "illegal move " + answer;
        moves += " " + answer;
    }
    return "too long";
}

TEST_F(TablebaseSearch, WonEndingsAreWonBeforeTheFiftyMoveRule) {
    const std::vector<Ending> endings = {
        {"KQvKR", "8/8/7k/6r1/8/5K2/2Q5/8 w - - 0 1"},
        {"KRPvKR", ONE_WIN},
        {"KBNvK", "8/8/4k3/8/8/8/8/KBN5 w - - 0 1"},
        {"KBBvKN, 55 plies to the capture", "8/8/8/1n3Bk1/1B6/3K4/8/8 w - - 0 1"},
    };
    load_shared();
    for (const Ending& e : endings) EXPECT_EQ(play_out(engine, e.fen), "white mates") << e.name;
}

// Every build offers the options (clients set SyzygyPath unasked); one
// without the prober answers a path with a single line.
TEST(TablebaseAnswer, APathIsAnsweredByEveryBuild) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start());
    engine.send("uci");
    engine.read_until("uciok");
    engine.send("setoption name SyzygyPath value " + engine_paths(syzygy_dir()));
    const std::vector<std::string> said = sync_engine(engine);
    if (!tablebase_prober_built() && !std::getenv("VELDOR_ENGINE_COMMAND")) {
        EXPECT_EQ(said, std::vector<std::string>{"info string Syzygy: this build probes no tables"});
    } else if (path_exists(syzygy_dir())) {
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().rfind("info string Syzygy: 86 tables found", 0), 0u) << said.back();
    }
}

// ---------------------------------------------------------------- files changed in use

// The shared tables copied into the folder.
void copy_shared_tables(const fs::path& folder, const std::string& only = "") {
    for (const auto& entry : fs::directory_iterator(syzygy_dir()))
        if (only.empty() || entry.path().stem() == only) fs::copy_file(entry.path(), folder / entry.path().filename());
}

std::vector<std::string> info_strings(const std::vector<std::string>& lines) {
    std::vector<std::string> said;
    for (const std::string& line : lines)
        if (line.rfind("info string ", 0) == 0) said.push_back(line);
    return said;
}

struct ChangedTableCase {
    const char* name;
    const char* fen;
    int threads;
};

// The root in the cut table faults in the root's probe, on the main thread;
// a root of six men reaches it by captures, in every thread's search.
const ChangedTableCase CHANGED_TABLE_CASES[] = {
    {"the root's own table", "8/8/3k4/8/8/3r4/8/KQ6 w - - 0 1", 1},
    {"a table the captures reach", "8/8/3k4/8/3p4/3r4/8/KQR5 w - - 0 1", 1},
    {"a table the captures reach, in four threads", "8/8/3k4/8/3p4/3r4/8/KQR5 w - - 0 1", 4},
};

TEST_F(TablebaseSearch, TableCutShortAfterLoadingIsLeftOutAndTheSearchGoesOn) {
    for (const ChangedTableCase& c : CHANGED_TABLE_CASES) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.path.empty());
        copy_shared_tables(scratch.path);
        engine.send("ucinewgame");
        engine.send("setoption name Threads value " + std::to_string(c.threads));
        ASSERT_TRUE(any_starts_with(set_path(scratch.path.string()), "info string Syzygy: 86 tables found"));
        const fs::path cut = scratch.path / "KQvKR.rtbw";
        fs::resize_file(cut, 64);
        const SearchOutcome out = search("fen " + std::string(c.fen), "go depth 12");
        ASSERT_FALSE(out.lines.empty());
        ASSERT_EQ(words_of(out.lines.back())[0], "bestmove");
        EXPECT_EQ(info_strings(out.lines),
                  std::vector<std::string>{"info string Syzygy: left out " + engine_paths(cut.string()) +
                                           ": changed on disk while in use"});
        // The tables kept still answer, and the next search probes them.
        EXPECT_EQ(score_of(final_line("8/8/8/3k4/8/8/8/KQ6 w - - 0 1", "go depth 4")), "cp 27999");
        set_path("");
    }
}

// ---------------------------------------------------------------- Windows

bool engine_takes_windows_paths() { return engine_paths("/") != "/"; }

TEST_F(TablebaseSearch, WindowsPathFormsAndSeparatorAreRead) {
    if (!engine_takes_windows_paths()) GTEST_SKIP() << "the engine under test takes POSIX paths";
    const std::string windows = engine_paths(syzygy_dir());
    std::string forward = windows;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    // A UNC path: Wine finds \\server\share in its prefix's dosdevices/unc.
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string share = "veldor-tables-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const fs::path share_link = prefix ? fs::path(prefix) / "dosdevices" / "unc" / "localhost" / share : fs::path();
    std::error_code ec;
    if (prefix) {
        fs::create_directories(share_link.parent_path(), ec);
        fs::create_directory_symlink(fs::path(syzygy_dir()).parent_path(), share_link, ec);
    }
    std::vector<std::pair<std::string, std::string>> forms = {
        {"backslashes", windows},
        {"forward slashes", forward},
        {"the long-path form", "\\\\?\\" + windows},
        {"after a missing folder and an empty entry, by ';'", "C:\\no such tables;;" + windows},
        {"the same folder twice, once with a trailing separator", windows + ";" + forward + "/"},
    };
    if (prefix && !ec) forms.push_back({"a UNC path", "\\\\localhost\\" + share + "\\syzygy"});
    for (const auto& [name, value] : forms) {
        engine.send("setoption name SyzygyPath value " + value);
        const std::vector<std::string> said = sync_engine(engine);
        ASSERT_FALSE(said.empty()) << name;
        EXPECT_EQ(said.back().rfind("info string Syzygy: 86 tables found", 0), 0u) << name << ": " << said.back();
    }
    if (prefix) fs::remove(share_link, ec);
}

// Windows deletes no file a process maps: the folder goes only once the
// engine has unloaded its tables. Removed by a Windows program, under Wine.
TEST_F(TablebaseSearch, UnloadedTablesCanBeDeleted) {
    if (!engine_takes_windows_paths()) GTEST_SKIP() << "the engine under test takes POSIX paths";
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    copy_shared_tables(scratch.path, "KQvK");
    ASSERT_EQ(set_path(scratch.path.string()).back(), "info string " + KQK_LOADED);
    const std::string remove =
        engine_command()[0] + " cmd /c rd /s /q \"" + engine_paths(scratch.path.string()) + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(remove.c_str()) == -1, false);
    EXPECT_TRUE(fs::exists(scratch.path / "KQvK.rtbw")) << "deleted while mapped: the test cannot see a lock";
    set_path("");
    ASSERT_EQ(std::system(remove.c_str()) == -1, false);
    EXPECT_FALSE(fs::exists(scratch.path)) << "still held after unloading";
}

}  // namespace
