// "Debug Log File" through the real binary: both directions in order, and a
// log that cannot be written never stops the engine.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/e2e_search_support.h"
#include "tests/support/regex_support.h"

namespace {

// Each test runs its own engine process and turns the log on with a setoption line before any
// search. The first test reads the file back only after the engine has exited, then compares it
// line by line without the time stamps. The second judges by the engine's own output and exit
// code. A file that cannot be opened reads as no lines, which the size check then catches.
std::vector<std::string> lines_of_file(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DebugLog, BothDirectionsInOrder) {
    std::string folder = (std::filesystem::temp_directory_path() / "veldor-log-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on folder holds the real name.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = std::string(folder) + "/engine log.txt";  // a blank in the name too
    {
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        engine.send("setoption name Debug Log File value " + path);
        engine.send("isready");
        engine.read_until("readyok");
        engine.send("position startpos moves e2e4");
        engine.send("go depth 2");
        engine.read_until("bestmove", true);
        // The readyok exchange after this line must stay out of the file, which the check of the
        // last entry proves.
        engine.send("setoption name Debug Log File value <empty>");
        engine.send("isready");
        engine.read_until("readyok");
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(), 0);
    }
    const std::vector<std::string> log = lines_of_file(path);
    std::vector<std::string> shown;
    for (const std::string& line : log) {
        ASSERT_TRUE(std::regex_match(line, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} (>>|<<) .*"))) << line;
        // The stamp "12:34:56.789 " takes 13 characters, so the rest starts at the arrow.
        shown.push_back(line.substr(13));
    }
    ASSERT_GE(shown.size(), 6u);
    // The setoption line that opened the log is not in it.
    EXPECT_EQ(shown[0], ">> isready");
    EXPECT_EQ(shown[1], "<< readyok");
    EXPECT_EQ(shown[2], ">> position startpos moves e2e4");
    EXPECT_EQ(shown[3], ">> go depth 2");
    EXPECT_EQ(shown[4].rfind("<< info depth 1 ", 0), 0u) << shown[4];
    EXPECT_EQ(shown[shown.size() - 2].rfind("<< bestmove ", 0), 0u) << shown[shown.size() - 2];
    // The line that closed the log is the last one in it.
    EXPECT_EQ(shown.back(), ">> setoption name Debug Log File value <empty>");
    // rmdir removes only an empty folder, so the file goes first.
    unlink(path.c_str());
    rmdir(folder.c_str());
}

TEST(DebugLog, UnwritableFileGetsOneInfoStringAndNoHarm) {
    // The first path fails on opening; /dev/full opens, but writes to it fail for lack of space.
    for (const char* path : {"/nonexistent-folder/log.txt", "/dev/full"}) {
        EngineProcess engine;
        ASSERT_TRUE(engine.start());
        engine.send(std::string("setoption name Debug Log File value ") + path);
        engine.send("position startpos");
        engine.send("go depth 3");
        std::vector<std::string> lines = engine.read_until("bestmove", true);
        // Lines printed after bestmove count too, so a late second note would be noticed.
        for (const std::string& l : sync_engine(engine)) lines.push_back(l);
        int notes = 0;
        for (const std::string& l : lines) notes += l.rfind("info string debug log: ", 0) == 0;
        EXPECT_EQ(notes, 1) << path;
        engine.send("quit");
        EXPECT_EQ(engine.wait_exit(), 0) << path;
    }
}

}  // namespace
