// A person typing at a terminal (on Windows a console) instead of a GUI
// writing to a pipe: the engine searches while nothing is typed, answers
// what is typed during the search and ends on "quit".
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_process.h"

namespace {

void type(EngineProcess& engine, const std::string& line) { engine.send_raw(line + "\r\n"); }

}  // namespace

TEST(Terminal, TypedCommandsServedDuringASearch) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start_on_terminal());
    // Few lines: Wine draws its console a character at a time.
    type(engine, "isready");
    engine.read_until("readyok");
    type(engine, "go infinite");
    // The search goes on while nothing is typed.
    engine.read_until("info depth 8 ", true);
    type(engine, "isready");
    engine.read_until("readyok");
    type(engine, "stop");
    engine.read_until("bestmove ", true);
    type(engine, "quit");
    EXPECT_EQ(engine.wait_exit(), 0);
}
