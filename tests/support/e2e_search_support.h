// End-to-end search tests: an engine over pipes, timed "go" commands and a
// legality check of every answer by the engine's own move generation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/engine_support.h"

inline int64_t wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

inline bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

inline bool any_starts_with(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// "bestmove X" or "bestmove X ponder Y" must name a legal move X of the game
// given by the position arguments, and Y a legal reply to it.
inline void expect_legal_answer(const std::string& position_args, const std::string& line) {
    const std::vector<std::string> w = words_of(line);
    ASSERT_TRUE(w.size() == 2 || w.size() == 4) << line;
    ASSERT_EQ(w[0], "bestmove");
    set_game(position_args);
    EXPECT_TRUE(contains(legal_move_texts(), w[1])) << position_args << ": " << line;
    if (w.size() == 2) return;
    ASSERT_EQ(w[2], "ponder");
    set_game(position_args + (position_args.find(" moves") == std::string::npos ? " moves " : " ") + w[1]);
    EXPECT_TRUE(contains(legal_move_texts(), w[3])) << position_args << ": " << line;
}

// Every line the engine prints during the next ms milliseconds.
inline std::vector<std::string> lines_within(EngineProcess& engine, int ms) {
    std::vector<std::string> lines;
    const int64_t deadline = wall_ms() + ms;
    std::string line;
    for (int64_t left = ms; left > 0; left = deadline - wall_ms())
        if (engine.read_line(line, int(left))) lines.push_back(line);
    return lines;
}

struct SearchOutcome {
    std::vector<std::string> lines;  // the bestmove line last
    int64_t ms = 0;  // from sending the command to the bestmove line
};

// An engine that has answered "uci".
class EngineSearch : public ::testing::Test {
protected:
    EngineProcess engine;

    void SetUp() override {
        ASSERT_TRUE(engine.start());
        engine.send("uci");
        engine.read_until("uciok");
    }

    // Sends a command and reads up to the bestmove line.
    SearchOutcome answer_to(const std::string& command, int timeout_ms = 30000) {
        SearchOutcome out;
        const int64_t start = wall_ms();
        engine.send(command);
        out.lines = engine.read_until("bestmove", true, timeout_ms);
        out.ms = wall_ms() - start;
        return out;
    }

    // Sets the position, searches and checks the answer's legality.
    SearchOutcome search(const std::string& position_args, const std::string& go, int timeout_ms = 30000) {
        engine.send("position " + position_args);
        SearchOutcome out = answer_to(go, timeout_ms);
        if (!out.lines.empty()) expect_legal_answer(position_args, out.lines.back());
        return out;
    }

    void set_options(const std::vector<std::string>& options) {
        for (const std::string& o : options) engine.send("setoption name " + o);
    }
};

// The last "info" line with a score before the answer.
inline std::string final_info(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("info depth", 0) == 0 && it->find(" score ") != std::string::npos) return *it;
    return "";
}
