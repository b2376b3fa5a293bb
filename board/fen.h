// FEN reading and the derivation of everything else from the square array.
#pragma once

#include "board/position.h"

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads the six fields into the board and record 0 and sets the position up.
// Returns the text just after the sixth field and one separator.
const char* read_fen(const char* text);
void parse_board_field(const char* field);
// Bitboards, keys, material signature, piece-square score, evaluation of
// record 0 and the plausibility warnings.
void setup_position();
// Fills the set-up record's evaluation fields and attack sets (only the
// attack sets when the position is broken). The evaluation installs it at
// start-up, as board/ sits below it.
using SetupHook = void (*)(bool broken);
extern SetupHook evaluate_setup;

// Set by setup_position when the position failed a king count, a piece count
// or the pawn-rank check: such a position must be neither searched nor have
// moves generated in it.
extern bool position_broken;
// The move number of the last FEN read; the position command counts it on
// with the moves it plays.
extern int fullmove_number;
