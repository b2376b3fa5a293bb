// The current position as FEN text.
#pragma once

// Enough for the longest FEN: 64 squares and 7 slashes, the other fields
// and a move number of up to six digits.
constexpr int FEN_TEXT_SIZE = 96;

// Writes the FEN of the current board and record into out (FEN_TEXT_SIZE
// bytes), with fullmove_number as the move number.
void write_fen(char* out);
