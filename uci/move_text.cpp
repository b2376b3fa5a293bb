#include "uci/move_text.h"

#include <cstring>

#include "board/castling.h"
#include "board/position.h"

// Indexed by the special code; only the promotions 4 to 7 print a letter.
static const char PROMOTION_LETTERS[] = "0123nbrq";

// The square named by a file letter and a rank digit at text, or -1 for
// anything else; never reads past the end of the text.
static Square square_at(const char* text) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return make_square(text[0] - 'a', text[1] - '1');
}

// In Chess960 castling is written as the king taking its own rook, and a
// king never moves two squares otherwise than by castling.
static Move castling_word(Square from, Square to, int piece, Move plain) {
    if (piece_kind(piece) != KING) return plain;
    const int i = held_right_with_rook(is_white_code(piece) ? White : Black, to);
    if (i < 0 || castling_rights[i].king_from != from) return plain;
    return make_move_word(from, castling_rights[i].king_to, MOVE_CASTLE);
}

Move text_to_move(const char* text) {
    Square from = square_at(text);
    if (from < 0) return 0;
    Square to = square_at(text + 2);
    if (to < 0) return 0;
    Move m = make_move_word(from, to);
    if (m == 0) return 0;
    int piece = board.squares[from];
    if (chess960)
        m = castling_word(from, to, piece, m);
    else if (piece_kind(piece) == KING && (to - from == 2 || from - to == 2))
        m |= MOVE_CASTLE;
    if (to != 0 && to == pos->ep_square && piece_kind(piece) == PAWN) m |= MOVE_EN_PASSANT;
    return m;
}

Move word_to_move(const char* word, int length) {
    if (length != 4 && length != 5) return 0;
    Move m = text_to_move(word);
    if (m == 0 || length == 4) return m;
    const char* letter = std::strchr(PROMOTION_LETTERS + 4, word[4]);
    return letter && *letter ? m | Move(letter - PROMOTION_LETTERS) << 12 : 0;
}

char* move_to_text(Move m, char* buffer) {
    if (m == 0) {
        std::memcpy(buffer, "0000", 5);  // UCI's null move
        return buffer;
    }
    Square from = move_from(m), to = move_to(m);
    if (chess960 && move_special(m) == move_special(MOVE_CASTLE)) to = castling_to(to).rook_from;
    buffer[0] = char('a' + file_of(from));
    buffer[1] = char('1' + rank_of(from));
    buffer[2] = char('a' + file_of(to));
    buffer[3] = char('1' + rank_of(to));
    int special = move_special(m);
    buffer[4] = special >= 4 ? PROMOTION_LETTERS[special] : 0;
    buffer[5] = 0;
    return buffer;
}
