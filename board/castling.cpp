#include "board/castling.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "board/keys.h"

// The standard rights until the first set-up.
CastlingRight castling_rights[4] = {
    {4, 6, 7, 5, 0x60, 0x60},
    {4, 2, 0, 3, 0x0e, 0x0c},
    {60, 62, 63, 61, 0x60ULL << 56, 0x60ULL << 56},
    {60, 58, 56, 59, 0x0eULL << 56, 0x0cULL << 56},
};

uint8_t castle_mask[64] = {
    13, 15, 15, 15, 12, 15, 15, 14,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    15, 15, 15, 15, 15, 15, 15, 15,  //
    7,  15, 15, 15, 3,  15, 15, 11,
};

bool chess960;

namespace {

// The rook's file of each right, as the castling field named it.
int rook_files[4] = {7, 0, 7, 0};

constexpr const char* COLOUR_NAMES[2] = {"black", "white"};

Color colour_of_right(int i) { return i < 2 ? White : Black; }
bool long_right(int i) { return i & 1; }
int corner_file(int i) { return long_right(i) ? 0 : 7; }
int back_rank(Color c) { return c == White ? 0 : 7; }
int king_code(Color c) { return c == White ? KING : BLACK_OFFSET + KING; }
int rook_code(Color c) { return c == White ? ROOK : BLACK_OFFSET + ROOK; }
bool rook_on(Color c, int file) { return board.squares[make_square(file, back_rank(c))] == rook_code(c); }

void warn(const char* problem, char letter, Color c) {
    char text[128];
    std::snprintf(text, sizeof text, "illegal castling: %c %s %s", letter, problem, COLOUR_NAMES[c]);
    print_position_error(text);
}

// The file of colour c's king on its back rank, or -1.
int king_file(Color c) {
    for (int file = 0; file < 8; ++file)
        if (board.squares[make_square(file, back_rank(c))] == king_code(c)) return file;
    return -1;
}

// The outermost rook of colour c on one side of the king's file, or -1.
int outermost_rook(Color c, int king, bool long_side) {
    if (long_side) {
        for (int file = 0; file < king; ++file)
            if (rook_on(c, file)) return file;
    } else {
        for (int file = 7; file > king; --file)
            if (rook_on(c, file)) return file;
    }
    return -1;
}

// Exactly the sixteen standard spellings; anything else gives no rights.
uint8_t standard_field(const char* text, int length) {
    static const char* const RIGHTS[16] = {"-", "K",  "Q",  "KQ",  "k",  "Kk",  "Qk",  "KQk",
                                           "q", "Kq", "Qq", "KQq", "kq", "Kkq", "Qkq", "KQkq"};
    for (int rights = 0; rights < 16; ++rights)
        if (std::string_view(text, length) == RIGHTS[rights]) return uint8_t(rights);
    return 0;
}

// One letter of a Shredder-FEN or X-FEN field: K and Q take the outermost
// rook on that side of the king, a file letter the rook on that file.
uint8_t chess960_letter(char letter, uint8_t rights) {
    const bool upper = letter >= 'A' && letter <= 'Z';
    const Color c = upper ? White : Black;
    const char lower = upper ? char(letter - 'A' + 'a') : letter;
    if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h')) {
        char text[64];
        std::snprintf(text, sizeof text, "illegal castling: %c is no castling letter", letter);
        print_position_error(text);
        return rights;
    }
    const int king = king_file(c);
    if (king < 0) {
        warn("names a right without a king on the back rank for", letter, c);
        return rights;
    }
    int rook = lower - 'a';
    bool long_side = rook < king;
    if (lower == 'k' || lower == 'q') {
        long_side = lower == 'q';
        rook = outermost_rook(c, king, long_side);
    } else if (!rook_on(c, rook)) {
        rook = -1;
    }
    if (rook < 0) {
        warn("names no rook on the back rank for", letter, c);
        return rights;
    }
    const int i = right_index(c, long_side);
    if ((rights & own_rights(c)) == own_rights(c)) {
        warn("is more than two rights for", letter, c);
        return rights;
    }
    if (rights & (1 << i)) {
        warn("is a second right on one side of the king for", letter, c);
        return rights;
    }
    rook_files[i] = rook;
    return uint8_t(rights | 1 << i);
}

// Whether the king and the rook of right i stand where the right needs them.
bool right_in_place(int i) {
    const Color c = colour_of_right(i);
    const int rank = back_rank(c);
    const Square king = c == White ? board.white_king_sq : board.black_king_sq;
    const int file = chess960 ? file_of(king) : 4;
    const bool beside = long_right(i) ? rook_files[i] < file : rook_files[i] > file;
    return board.squares[make_square(file, rank)] == king_code(c) && rook_on(c, rook_files[i]) && beside;
}

// The squares from a to b on one rank, both included.
Bitboard span(Square a, Square b) {
    const Square low = std::min(a, b), high = std::max(a, b);
    return (bit(high) - bit(low)) | bit(high);
}

void fill_right(int i) {
    const Color c = colour_of_right(i);
    const int rank = back_rank(c);
    CastlingRight& r = castling_rights[i];
    r.king_from = c == White ? board.white_king_sq : board.black_king_sq;
    r.rook_from = make_square(rook_files[i], rank);
    r.king_to = make_square(long_right(i) ? 2 : 6, rank);
    r.rook_to = make_square(long_right(i) ? 3 : 5, rank);
    const Bitboard king_span = span(r.king_from, r.king_to);
    const Bitboard men = bit(r.king_from) | bit(r.rook_from);
    r.must_be_empty = (king_span | span(r.rook_from, r.rook_to)) & ~men;
    r.king_path = king_span & ~bit(r.king_from);
    castle_mask[r.king_from] &= uint8_t(~own_rights(c));
    castle_mask[r.rook_from] &= uint8_t(~(1 << i));
}

}  // namespace

uint8_t read_castling_field(const char* text, int length) {
    reset_castling_files();
    if (!chess960) return standard_field(text, length);
    uint8_t rights = 0;
    for (int k = 0; k < length; ++k)
        if (text[k] != '-') rights = chess960_letter(text[k], rights);
    return rights;
}

void reset_castling_files() {
    for (int i = 0; i < 4; ++i) rook_files[i] = corner_file(i);
}

uint8_t setup_castling(uint8_t rights) {
    uint8_t kept = rights;
    for (int i = 0; i < 4; ++i)
        if ((rights & 1 << i) && !right_in_place(i)) kept &= uint8_t(~(1 << i));
    if (kept != rights) print_position_error("illegal castling");
    std::fill(castle_mask, castle_mask + 64, uint8_t(15));
    int key_files[4];
    for (int i = 0; i < 4; ++i) {
        key_files[i] = corner_file(i);
        if (!(kept & 1 << i)) continue;
        fill_right(i);
        key_files[i] = rook_files[i];
    }
    // The rooks are part of the rights: the same men with another castling
    // rook are another position.
    set_castle_keys(key_files);
    return kept;
}
