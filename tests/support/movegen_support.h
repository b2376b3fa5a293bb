// Helpers shared by the move-generation tests: set-up, colour mirroring of
// positions and moves, list collection and a set of sample positions.
#pragma once

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "tests/support/board_support.h"

using MoveVector = std::vector<Move>;

// Sets the position up with fresh history, so ordering values are the same
// for both colours.
inline void set_position(const std::string& fen) {
    reset_history();
    read_fen(fen.c_str());
    compute_attack_maps();
}

inline Move mirror_move(Move m) { return (m & ~Move(0xfff)) | Move(move_from(m) ^ 56) << 6 | Move(move_to(m) ^ 56); }

inline MoveVector sorted_mirror(MoveVector moves) {
    for (Move& m : moves) m = mirror_move(m);
    std::sort(moves.begin(), moves.end());
    return moves;
}

// Runs a generator into a fresh list; the terminating zero is checked too.
template <class Generator> MoveVector collect(Generator generate) {
    Move list[MAX_MOVES];
    std::fill(std::begin(list), std::end(list), Move(0xdeadbeef));
    const Move* end = generate(list);
    EXPECT_EQ(*end, 0u) << "list not terminated";
    return MoveVector(list, const_cast<Move*>(end));
}

inline Move word(const char* text, Move special = 0, uint32_t value = 0, bool marker = false) {
    return value << 16 | Move(marker) << 15 | move_of(text, special);
}

inline bool side_is_white() { return board.side_to_move == White; }

// Every pseudo-legal move of the side to move, as perft generates them.
inline MoveVector all_moves() {
    return side_is_white() ? collect(gen_pseudo_legal<White>) : collect(gen_pseudo_legal<Black>);
}

// Makes m for the side to move; if it is legal, calls visit() in the new
// position. Takes m back and returns whether it was legal.
template <class Visit> bool with_move(Move m, Visit visit) {
    const bool white = side_is_white();
    const bool legal = white ? make_and_test<White>(m) : make_and_test<Black>(m);
    if (legal) visit();
    if (white)
        unmake_move<White>(m);
    else
        unmake_move<Black>(m);
    return legal;
}

inline bool legal_move(Move m) {
    return with_move(m, [] {});
}

// The epd lines: the FEN and the expected count of each depth.
struct PerftLine {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

// The lines of an epd file of the test data; lines without counts (such as
// comments) are skipped.
inline std::vector<PerftLine> read_perft_file(const std::string& name) {
    std::vector<PerftLine> result;
    std::ifstream in(std::string(VELDOR_DATA_DIR) + "/" + name);
    for (std::string text; std::getline(in, text);) {
        if (text.find(';') == std::string::npos) continue;
        PerftLine line;
        std::stringstream fields(text);
        std::string field;
        std::getline(fields, field, ';');
        line.fen = field.substr(0, field.find_last_not_of(' ') + 1);
        while (std::getline(fields, field, ';')) line.counts.push_back(std::stoull(field.substr(field.find(' ') + 1)));
        result.push_back(line);
    }
    return result;
}

inline const std::vector<PerftLine>& perft_lines() {
    static const std::vector<PerftLine> lines = read_perft_file("perft.epd");
    return lines;
}

// Positions reached in two plies from every epd position, every seventh one
// kept: a mix of openings, middle games, endings and checks.
inline const std::vector<std::string>& sample_positions() {
    static const std::vector<std::string> fens = [] {
        std::set<std::string> seen;
        std::vector<std::string> result;
        int counter = 0;
        auto keep = [&] {
            const std::string fen = fen_of_board();
            if (seen.insert(fen).second && counter++ % 7 == 0) result.push_back(fen);
        };
        for (const PerftLine& line : perft_lines()) {
            set_position(line.fen);
            keep();
            for (Move m1 : all_moves())
                with_move(m1, [&] {
                    keep();
                    for (Move m2 : all_moves()) with_move(m2, keep);
                });
        }
        return result;
    }();
    return fens;
}
