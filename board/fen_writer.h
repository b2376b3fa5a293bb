// The current position as FEN text.
#pragma once

// Enough for the longest FEN: 64 squares and 7 slashes, the other fields
// and any move number.
constexpr int FEN_TEXT_SIZE = 112;

// Writes the FEN of the current board and record into text (FEN_TEXT_SIZE
// bytes), with fullmove_number as the move number.
void write_fen(char* text);
