/*
 * Builds the FEN text of the calling thread's position from left to right through one moving
 * pointer. Each helper appends its field and returns the place just after it, so the calls must
 * follow the FEN field order. The closing snprintf adds the terminating null.
 */
#include "board/fen_writer.h"

#include <cstdio>

#include "board/castling.h"
#include "board/fen.h"
#include "board/position.h"

namespace {

// Both bishop codes print as a bishop.
constexpr char PIECE_LETTERS[] = ".PNKBBRQ.pnkbbrq";

char* write_board_field(char* out) {
    for (int rank = 7; rank >= 0; --rank) {
        // A rank with only a White pawn on file 4 counts 4, prints the letter, then counts 3:
        // "4P3".
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = board.squares[make_square(file, rank)];
            if (code == EMPTY) {
                ++gap;
                continue;
            }
            if (gap) *out++ = char('0' + gap);
            gap = 0;
            *out++ = PIECE_LETTERS[code];
        }
        if (gap) *out++ = char('0' + gap);
        if (rank) *out++ = '/';
    }
    return out;
}

// With UCI_Chess960, Shredder-FEN: the file of each castling rook, White's
// in capitals.
char* write_castling(char* out) {
    const char* start = out;
    if (chess960) {
        // Indices 0 and 1 are White's rights: a rook on file 7 gives 'A' + 7 = 'H'.
        for (int i = 0; i < 4; ++i)
            if (pos->castling & 1 << i) *out++ = char((i < 2 ? 'A' : 'a') + file_of(castling_rights[i].rook_from));
        if (out == start) *out++ = '-';
        return out;
    }
    if (pos->castling & CASTLE_WHITE_SHORT) *out++ = 'K';
    if (pos->castling & CASTLE_WHITE_LONG) *out++ = 'Q';
    if (pos->castling & CASTLE_BLACK_SHORT) *out++ = 'k';
    if (pos->castling & CASTLE_BLACK_LONG) *out++ = 'q';
    if (out == start) *out++ = '-';
    return out;
}

}  // namespace

void write_fen(char* text) {
    char* out = write_board_field(text);
    *out++ = ' ';
    *out++ = board.side_to_move == White ? 'w' : 'b';
    *out++ = ' ';
    out = write_castling(out);
    *out++ = ' ';
    // Zero can mean none because square 0 is a1, never an en passant target.
    if (pos->ep_square) {
        *out++ = char('a' + file_of(pos->ep_square));
        *out++ = char('1' + rank_of(pos->ep_square));
    } else {
        *out++ = '-';
    }
    std::snprintf(out, size_t(FEN_TEXT_SIZE - (out - text)), " %d %d", pos->fifty_count, fullmove_number);
}
