// A game far longer than the ply stack, for the position command: knights
// shuffle between pawn moves, so every stretch of the game repeats positions.
#pragma once

#include <string>

// The "position" arguments; the last pawn moves are followed by
// final_shuffles trips of both knights out and back (four plies each).
inline std::string long_game(int final_shuffles) {
    const char* white_pushes[] = {"a2a3", "b2b3", "c2c3", "d2d3", "a3a4", "b3b4",
                                  "c3c4", "d3d4", "a4a5", "b4b5", "c4c5", "d4d5"};
    const char* black_pushes[] = {"e7e6", "f7f6", "g7g6", "h7h6", "e6e5", "f6f5",
                                  "g6g5", "h6h5", "e5e4", "f5f4", "g5g4", "h5h4"};
    std::string game = "startpos moves";
    for (int round = 0; round < 12; round++) {
        game += std::string(" ") + white_pushes[round] + " " + black_pushes[round];
        for (int cycle = 0; cycle < (round == 11 ? final_shuffles : 35); cycle++) game += " g1h3 b8a6 h3g1 a6b8";
    }
    return game;
}
