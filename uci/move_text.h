// Coordinate move text (e2e4, e7e8q, e1g1 for castling; in Chess960 the king
// takes its own rook, e1h1) and the move word.
#pragma once

#include "board/types.h"

// The move of the first four characters at text in the current position,
// with the castling and en-passant codes the position gives it; 0 when they
// do not name two squares. No promotion code is added here.
Move text_to_move(const char* text);

// The move one whole word names: the squares of its first four characters
// and, in a word of five, the promotion letter; 0 when it names none. Whether
// the move is legal is left to the caller.
Move word_to_move(const char* word, int length);

// Writes the text of m ("0000" for no move) into buffer (six bytes) and returns it.
char* move_to_text(Move m, char* buffer);
