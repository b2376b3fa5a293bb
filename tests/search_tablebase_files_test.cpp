// Loading tables from bad input: missing and empty folders, files that are
// no tables, tables cut short or damaged, a path of 10 kB, folders and names
// given twice, names the prober never reads. The prober would crash on some
// of them (a table cut short, a damaged symbol tree); each must be left out
// with its reason while the good tables beside it still answer, and loading
// again, unloading and loading once more must all work.
#include <fstream>
#include <functional>

#include "tests/support/tablebase_support.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so no byte is translated. A file that cannot be opened
// gives an empty vector, not an error.
std::vector<char> shared_bytes(const std::string& name) {
    std::ifstream in(syzygy_dir() + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary: it is flushed and closed when the statement ends, so the loader finds
// the complete file.
void write_bytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// What a case puts into its folder: each maker writes one entry.
using Maker = std::function<void(const fs::path&)>;

Maker linked(const std::string& name, const std::string& as = "") {
    return [=](const fs::path& d) { link_shared_table(name, d / (as.empty() ? name : as)); };
}
Maker written(const std::string& name, std::vector<char> bytes) {
    return [=](const fs::path& d) { write_bytes(d / name, bytes); };
}
// A shared table changed by edit, under its own name.
Maker edited(const std::string& name, std::function<void(std::vector<char>&)> edit) {
    return [=](const fs::path& d) {
        std::vector<char> bytes = shared_bytes(name);
        edit(bytes);
        write_bytes(d / name, bytes);
    };
}
Maker damaged(const std::string& name, size_t offset) {
    return edited(name, [offset](std::vector<char>& b) { b[offset] = char(b[offset] ^ 0xff); });
}
Maker resized(const std::string& name, size_t size) {
    return edited(name, [size](std::vector<char>& b) { b.resize(size); });
}
Maker subfolder(const std::string& name) {
    return [=](const fs::path& d) { fs::create_directories(d / name); };
}

using Paths = std::function<std::string(const fs::path&)>;

// The scratch folder holding what the makers make, as the only path.
Paths folder_with(std::vector<Maker> makers) {
    // The makers run in the order given, and only when the test asks for the path. With no makers
    // the folder stays empty.
    return [=](const fs::path& d) {
        for (const Maker& make : makers) make(d);
        return d.string();
    };
}

const std::string& shared() {
    static const std::string s = syzygy_dir();
    return s;
}

// The shared folder after other paths.
Paths shared_after(std::function<std::string(const fs::path&)> before) {
    return [=](const fs::path& d) { return before(d) + TABLEBASE_PATH_SEPARATOR + shared(); };
}

// King and queen against king, and against king and rook with nothing to
// take: wins for White.
constexpr const char* KQK_FEN = "k7/8/8/8/8/8/8/KQ6 w - - 0 1";
// Black's rook makes this a question for the KQvKR table, so it fails where only KQvK is loaded,
// while KQK_FEN still answers.
constexpr const char* KQKR_FEN = "k7/8/8/8/8/8/7r/KQ6 w - - 0 1";

// Leaves the position set up after it returns; a later probe without a setup of its own sees this
// one.
Wdl wdl_of(const char* fen) {
    set_legal_position(fen);
    return probe_wdl();
}

// Every table of the shared folder.
constexpr int ALL = -1;

// Compared with both the win-draw-loss and the distance count, so each shared table needs both its
// files.
int shared_table_count() { return int(table_names(syzygy_dir()).size()); }

struct BadInputCase {
    const char* name;
    Paths paths;  // makes what the case needs under the scratch folder
    int wdl_tables, dtz_tables;
    const char* left_out;  // part of the path left out ("" for none)
    const char* reason;  // part of its reason
    Wdl kqk, kqkr;  // the probes afterwards
};

const Maker KQK = linked("KQvK.rtbw");

// How the system joins a folder and a name in the paths the engine reports,
// and what it says of a name longer than it takes (Windows' words differ
// between its versions, and Wine's from both).
#ifdef _WIN32
#define PATH_SEPARATOR "\\"
#define NAME_TOO_LONG ""
#else
#define PATH_SEPARATOR "/"
#define NAME_TOO_LONG "File name too long"
#endif

const BadInputCase BAD_INPUT[] = {
    {"missing folder", [](const fs::path& d) { return (d / "none").string(); }, 0, 0, "none",
     "not a folder that can be read: No such file or directory", WDL_FAILED, WDL_FAILED},
    {"empty folder", folder_with({}), 0, 0, "veldor-tb-test-", "holds no table files", WDL_FAILED, WDL_FAILED},
    {"a file named as the folder", [](const fs::path&) { return shared() + "/KQvK.rtbw"; }, 0, 0, "KQvK.rtbw",
     "not a folder that can be read: Not a directory", WDL_FAILED, WDL_FAILED},
    {"a folder named as a table", folder_with({subfolder("KQvKR.rtbw"), KQK}), 1, 0, "KQvKR.rtbw",
     "cannot be read: not a regular file", WDL_WIN, WDL_FAILED},
    {"random bytes of a table's size",
     folder_with({edited("KQvKR.rtbw",
                         [](std::vector<char>& b) {
                             std::mt19937 rng(5);
                             b.resize(4112);
                             for (char& c : b) c = char(rng());
                         }),
                  KQK}),
     1, 0, "KQvKR.rtbw", "wrong magic bytes", WDL_WIN, WDL_FAILED},
    {"a text file", folder_with({written("KQvK.rtbw", {'h', 'e', 'l', 'l', 'o', '\n'})}), 0, 0, "KQvK.rtbw",
     "its size (6 bytes) is no table's", WDL_FAILED, WDL_FAILED},
    {"cut inside the header", folder_with({resized("KQvKR.rtbw", 80), KQK}), 1, 0, "KQvKR.rtbw",
     "it ends inside its header: cut short", WDL_WIN, WDL_FAILED},
    {"cut in the blocks", folder_with({resized("KQvKR.rtbw", 4112), KQK}), 1, 0, "KQvKR.rtbw",
     "cut short: its header needs 20496 bytes", WDL_WIN, WDL_FAILED},
    {"the last block cut", folder_with({resized("KQvKR.rtbw", 20432), KQK}), 1, 0, "KQvKR.rtbw",
     "cut short: its header needs 20496 bytes", WDL_WIN, WDL_FAILED},
    {"a distance table cut short", folder_with({resized("KQvKR.rtbz", 300048), linked("KQvKR.rtbw"), KQK}), 2, 0,
     "KQvKR.rtbz", "cut short: its header needs 309008 bytes", WDL_WIN, WDL_WIN},
    {"longer than the header says", folder_with({resized("KQvK.rtbw", 336)}), 0, 0, "KQvK.rtbw",
     "longer than its header says (272 bytes)", WDL_FAILED, WDL_FAILED},
    {"damaged magic", folder_with({damaged("KQvK.rtbw", 0)}), 0, 0, "KQvK.rtbw",
     "not a win-draw-loss table: wrong magic bytes", WDL_FAILED, WDL_FAILED},
    {"a win-draw-loss table named as a distance table", folder_with({KQK, linked("KQvK.rtbw", "KQvK.rtbz")}), 1, 0,
     "KQvK.rtbz", "not a distance-to-zero table: wrong magic bytes", WDL_WIN, WDL_FAILED},
    {"damaged flags", folder_with({damaged("KQvK.rtbw", 4)}), 0, 0, "KQvK.rtbw",
     "its header describes other material than its name", WDL_FAILED, WDL_FAILED},
    {"damaged men", folder_with({damaged("KQvKR.rtbw", 7)}), 0, 0, "KQvKR.rtbw",
     "its header describes other material than its name", WDL_FAILED, WDL_FAILED},
    {"another table's header", folder_with({linked("KRvK.rtbw", "KQvK.rtbw")}), 0, 0, "KQvK.rtbw",
     "its header describes other material than its name", WDL_FAILED, WDL_FAILED},
    {"damaged encoding order", folder_with({damaged("KQvKR.rtbw", 5)}), 0, 0, "KQvKR.rtbw",
     "its header names an encoding its men do not have", WDL_FAILED, WDL_FAILED},
    {"damaged block count", folder_with({damaged("KQvKR.rtbw", 14)}), 0, 0, "KQvKR.rtbw",
     "cut short: its header needs 27024 bytes", WDL_FAILED, WDL_FAILED},
    {"damaged symbol tree", folder_with({damaged("KQvKR.rtbw", 60), KQK}), 1, 0, "KQvKR.rtbw",
     "its header's symbol tree is damaged", WDL_WIN, WDL_FAILED},
    {"a folder name of 10 kB", shared_after([](const fs::path& d) { return (d / std::string(10240, 'x')).string(); }),
     ALL, ALL, "xxxxxxxxxx", "not a folder that can be read: " NAME_TOO_LONG, WDL_WIN, WDL_WIN},
    {"10 kB of folders", shared_after([](const fs::path& d) {
         std::string paths = "no";
         while (paths.size() < 10240) paths.append(1, TABLEBASE_PATH_SEPARATOR).append((d / "no").string());
         return paths;
     }),
     ALL, ALL, PATH_SEPARATOR "no", "No such file or directory", WDL_WIN, WDL_WIN},
    {"the folder twice", shared_after([](const fs::path&) { return shared() + PATH_SEPARATOR; }), ALL, ALL,
     PATH_SEPARATOR, "named before: read once", WDL_WIN, WDL_WIN},
    {"one table in two folders", shared_after([](const fs::path& d) { return folder_with({KQK})(d); }), ALL, ALL,
     PATH_SEPARATOR "KQvK.rtbw", "a table of that name was found first in an earlier folder", WDL_WIN, WDL_WIN},
    {"colours in the wrong order", folder_with({linked("KQvKR.rtbw", "KRvKQ.rtbw"), KQK}), 1, 0, "KRvKQ.rtbw",
     "not the name of a table of 3 to 7 men", WDL_WIN, WDL_FAILED},
    {"lower-case name", folder_with({linked("KQvK.rtbw", "kqvk.rtbw")}), 0, 0, "kqvk.rtbw",
     "not the name of a table of 3 to 7 men", WDL_FAILED, WDL_FAILED},
    {"eight men", folder_with({linked("KQvK.rtbw", "KQQQQQQvK.rtbw")}), 0, 0, "KQQQQQQvK.rtbw",
     "not the name of a table of 3 to 7 men", WDL_FAILED, WDL_FAILED},
    {"a distance table alone", folder_with({linked("KQvKR.rtbz"), KQK}), 1, 0, "KQvKR.rtbz",
     "its win-draw-loss table is missing or left out", WDL_WIN, WDL_FAILED},
    {"spaces in a folder name, empty entries, other files",
     [](const fs::path& d) {
         fs::create_directories(d / "my tables");
         folder_with({KQK, written("README", {'x'})})(d / "my tables");
         const std::string separator(1, TABLEBASE_PATH_SEPARATOR);
         return separator + (d / "my tables").string() + separator + separator;
     },
     1, 0, "", "", WDL_WIN, WDL_FAILED},
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const BadInputCase& c, std::ostream* out) { *out << c.name; }

class TablebaseBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(TablebaseBadInput, LeavesTheFileOutWithItsReason) {
    SKIP_WITHOUT_TABLES(false);
    const BadInputCase& c = GetParam();
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const TablebaseLoad load = load_tablebases(c.paths(scratch.path).c_str());
    EXPECT_EQ(load.wdl_tables, c.wdl_tables == ALL ? shared_table_count() : c.wdl_tables);
    EXPECT_EQ(load.dtz_tables, c.dtz_tables == ALL ? shared_table_count() : c.dtz_tables);
    EXPECT_EQ(load.pieces, tablebase_pieces());
    bool found = false;
    std::string listed;
    for (const TablebaseProblem& p : load.left_out) {
        listed += p.path.substr(p.path.size() > 60 ? p.path.size() - 60 : 0) + ": " + p.reason + "\n";
        found |=
            *c.left_out && p.path.find(c.left_out) != std::string::npos && p.reason.find(c.reason) != std::string::npos;
    }
    if (*c.left_out)
        EXPECT_TRUE(found) << listed;
    else
        EXPECT_TRUE(load.left_out.empty()) << listed;
    EXPECT_EQ(wdl_of(KQK_FEN), c.kqk);
    EXPECT_EQ(wdl_of(KQKR_FEN), c.kqkr);
    load_tablebases("");
}

INSTANTIATE_TEST_SUITE_P(Cases, TablebaseBadInput, ::testing::ValuesIn(BAD_INPUT), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores: "10 kB of folders" becomes
    // "10_kB_of_folders". Case names must still differ after this. The cast is needed because
    // isalnum is undefined for negative values.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(TablebaseLoading, LoadsAgainUnloadsAndLoadsOnceMore) {
    SKIP_WITHOUT_TABLES(false);
    // The second round loads after an unload, so anything the first round left behind would show
    // in the same checks.
    for (int round = 0; round < 2; ++round) {
        const TablebaseLoad load = load_tablebases(shared().c_str());
        EXPECT_EQ(load.wdl_tables, shared_table_count());
        EXPECT_EQ(load.dtz_tables, shared_table_count());
        EXPECT_EQ(load.pieces, 5);
        EXPECT_TRUE(load.left_out.empty());
        EXPECT_EQ(wdl_of(KQKR_FEN), WDL_WIN);
        // Both spellings mean no tables. The second one also unloads when nothing is loaded, which
        // must be no problem either.
        for (const char* none : {"", "<empty>"}) {
            const TablebaseLoad unloaded = load_tablebases(none);
            EXPECT_EQ(unloaded.pieces, 0);
            EXPECT_TRUE(unloaded.left_out.empty());
            EXPECT_EQ(tablebase_pieces(), 0);
            EXPECT_EQ(wdl_of(KQKR_FEN), WDL_FAILED);
            TablebaseRoot root;
            // Probes the position that wdl_of has just set up.
            EXPECT_FALSE(probe_root(true, false, root));
        }
    }
}

}  // namespace
