#include "board/attacks.h"

#include <algorithm>

#include "board/keys.h"

// Bit position of each square in the file-rotated occupancy: each file in
// 8 consecutive bits, the eighth-rank square lowest.
const uint8_t FILES_MAP[64] = {
    7, 15, 23, 31, 39, 47, 55, 63,  //
    6, 14, 22, 30, 38, 46, 54, 62,  //
    5, 13, 21, 29, 37, 45, 53, 61,  //
    4, 12, 20, 28, 36, 44, 52, 60,  //
    3, 11, 19, 27, 35, 43, 51, 59,  //
    2, 10, 18, 26, 34, 42, 50, 58,  //
    1, 9,  17, 25, 33, 41, 49, 57,  //
    0, 8,  16, 24, 32, 40, 48, 56,
};

// h1-a8 diagonals (constant file + rank) from a1 to h8, each by increasing file.
const uint8_t ANTI_MAP[64] = {
    0,  2,  5,  9,  14, 20, 27, 35,  //
    1,  4,  8,  13, 19, 26, 34, 42,  //
    3,  7,  12, 18, 25, 33, 41, 48,  //
    6,  11, 17, 24, 32, 40, 47, 53,  //
    10, 16, 23, 31, 39, 46, 52, 57,  //
    15, 22, 30, 38, 45, 51, 56, 60,  //
    21, 29, 37, 44, 50, 55, 59, 62,  //
    28, 36, 43, 49, 54, 58, 61, 63,
};

// a1-h8 diagonals (constant rank - file) from h1 to a8, each by increasing rank.
const uint8_t DIAG_MAP[64] = {
    28, 21, 15, 10, 6,  3,  1,  0,  //
    36, 29, 22, 16, 11, 7,  4,  2,  //
    43, 37, 30, 23, 17, 12, 8,  5,  //
    49, 44, 38, 31, 24, 18, 13, 9,  //
    54, 50, 45, 39, 32, 25, 19, 14,  //
    58, 55, 51, 46, 40, 33, 26, 20,  //
    61, 59, 56, 52, 47, 41, 34, 27,  //
    63, 62, 60, 57, 53, 48, 42, 35,
};

Bitboard square_bit[64], square_clear[64];
Bitboard files_bit[64], files_clear[64];
Bitboard anti_bit[64], anti_clear[64];
Bitboard diag_bit[64], diag_clear[64];
OccupancyBits occupancy_bits[64];

int rank_turn[64], anti_turn[64], diag_turn[64];

Bitboard rank_attacks[64][64], file_attacks[64][64];
Bitboard anti_attacks[64][64], diag_attacks[64][64];

Bitboard knight_attacks[64];
Bitboard king_attacks[64];
Bitboard white_pawn_attacks[64];
Bitboard black_pawn_attacks[64];
Bitboard bishop_rays[64], rook_rays[64], queen_rays[64];
Bitboard not_bishop_rays[64], not_rook_rays[64];
Bitboard check_block[64][64];
Bitboard king_escape[64][64];
int8_t line_kind[64][64];

namespace {

// Squares beside file f on rank r.
constexpr Bitboard beside(int f, int r) {
    Bitboard b = 0;
    if (f > 0) b |= Bitboard(1) << make_square(f - 1, r);
    if (f < 7) b |= Bitboard(1) << make_square(f + 1, r);
    return b;
}

}  // namespace

const Bitboard EP_NEIGHBOURS[2][8] = {
    {beside(0, 4), beside(1, 4), beside(2, 4), beside(3, 4), beside(4, 4), beside(5, 4), beside(6, 4), beside(7, 4)},
    {beside(0, 3), beside(1, 3), beside(2, 3), beside(3, 3), beside(4, 3), beside(5, 3), beside(6, 3), beside(7, 3)},
};

const uint8_t PROMO_PIECE[2][8] = {
    {0, 0, 0, 0, 10, 12, 14, 15},
    {0, 0, 0, 0, 2, 4, 6, 7},
};

namespace {

// A line of one rotated occupancy: its squares in bit order.
struct Line {
    int start;  // bit position of its first square
    int length;
    Square squares[8];
};

// The n-th diagonal (n = 0..14) of either diagonal order.
constexpr int diagonal_start(int n) { return n <= 7 ? n * (n + 1) / 2 : 64 - (15 - n) * (16 - n) / 2; }
constexpr int diagonal_length(int n) { return n <= 7 ? n + 1 : 15 - n; }

// Every line of a rotation, recovered from its map: lines are runs of
// consecutive bit positions, and the map's inverse lists their squares.
int lines_of(const uint8_t* map, bool diagonal, Line* lines) {
    Square square_at[64];
    for (Square s = 0; s < 64; ++s) square_at[map[s]] = s;
    const int count = diagonal ? 15 : 8;
    for (int n = 0; n < count; ++n) {
        Line& line = lines[n];
        line.start = diagonal ? diagonal_start(n) : 8 * n;
        line.length = diagonal ? diagonal_length(n) : 8;
        for (int i = 0; i < line.length; ++i) line.squares[i] = square_at[line.start + i];
    }
    return count;
}

// Fills one sliding table and its turn table (none for the files, whose turn
// is computed). Bit k of the 6-bit index is line position k + 1; the end
// squares are always reached when the path is clear.
void build_sliding(const uint8_t* map, bool diagonal, Bitboard table[64][64], int* turn) {
    Line lines[15];
    const int count = lines_of(map, diagonal, lines);
    for (int n = 0; n < count; ++n) {
        const Line& line = lines[n];
        for (int p = 0; p < line.length; ++p) {
            const Square s = line.squares[p];
            if (turn) turn[s] = (line.start + 1 - 9) & 63;
            for (int index = 0; index < 64; ++index) {
                Bitboard reach = 0;
                for (int q = p + 1; q < line.length; ++q) {
                    reach |= bit(line.squares[q]);
                    if (q < line.length - 1 && (index >> (q - 1) & 1)) break;
                }
                for (int q = p - 1; q >= 0; --q) {
                    reach |= bit(line.squares[q]);
                    if (q > 0 && (index >> (q - 1) & 1)) break;
                }
                table[index][s] = reach;
            }
        }
    }
}

const uint8_t* identity_map() {
    static uint8_t map[64];
    for (int s = 0; s < 64; ++s) map[s] = uint8_t(s);
    return map;
}

int distance(Square a, Square b) {
    const int df = file_of(a) - file_of(b), dr = rank_of(a) - rank_of(b);
    return std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr);
}

int8_t line_between(Square a, Square b) {
    if (a == b) return LINE_NONE;
    const int df = file_of(b) - file_of(a), dr = rank_of(b) - rank_of(a);
    if (dr == 0) return 2;
    if (df == 0) return 3;
    if (df == dr) return 1;
    if (df == -dr) return 0;
    return LINE_NONE;
}

// Squares strictly between two squares on a common line (empty otherwise).
Bitboard squares_between(Square a, Square b) {
    if (line_kind[a][b] == LINE_NONE) return 0;
    const int df = (file_of(b) > file_of(a)) - (file_of(b) < file_of(a));
    const int dr = (rank_of(b) > rank_of(a)) - (rank_of(b) < rank_of(a));
    Bitboard between = 0;
    for (Square s = a + df + 8 * dr; s != b; s += df + 8 * dr) between |= bit(s);
    return between;
}

void build_masks() {
    for (Square s = 0; s < 64; ++s) {
        square_bit[s] = bit(s);
        files_bit[s] = bit(FILES_MAP[s]);
        anti_bit[s] = bit(ANTI_MAP[s]);
        diag_bit[s] = bit(DIAG_MAP[s]);
        square_clear[s] = ~square_bit[s];
        files_clear[s] = ~files_bit[s];
        anti_clear[s] = ~anti_bit[s];
        diag_clear[s] = ~diag_bit[s];
        occupancy_bits[s] = {square_bit[s], files_bit[s], anti_bit[s], diag_bit[s]};
    }
}

void build_fixed_patterns() {
    static const int knight_offsets[8] = {6, 10, 15, 17, -6, -10, -15, -17};
    for (Square s = 0; s < 64; ++s) {
        knight_attacks[s] = king_attacks[s] = 0;
        for (int offset : knight_offsets) {
            const Square t = s + offset;
            if (t >= 0 && t < 64 && distance(s, t) <= 2) knight_attacks[s] |= bit(t);
        }
        for (Square t = 0; t < 64; ++t)
            if (distance(s, t) == 1) king_attacks[s] |= bit(t);
        Bitboard white = 0, black = 0;
        if (rank_of(s) < 7) {
            if (file_of(s) > 0) white |= bit(s + 7);
            if (file_of(s) < 7) white |= bit(s + 9);
        }
        if (rank_of(s) > 0) {
            if (file_of(s) > 0) black |= bit(s - 9);
            if (file_of(s) < 7) black |= bit(s - 7);
        }
        white_pawn_attacks[s] = white;
        black_pawn_attacks[s] = black;
    }
}

void build_lines() {
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) line_kind[a][b] = line_between(a, b);
    for (Square s = 0; s < 64; ++s) {
        bishop_rays[s] = rook_rays[s] = 0;
        for (Square t = 0; t < 64; ++t) {
            if (line_kind[s][t] == 2 || line_kind[s][t] == 3) rook_rays[s] |= bit(t);
            if (line_kind[s][t] == 0 || line_kind[s][t] == 1) bishop_rays[s] |= bit(t);
        }
        queen_rays[s] = bishop_rays[s] | rook_rays[s];
        not_bishop_rays[s] = ~bishop_rays[s];
        not_rook_rays[s] = ~rook_rays[s];
    }
}

// The squares that answer a single check, and the king's flight squares:
// the neighbour behind the king on the checking line stays attacked through it.
void build_check_tables() {
    for (Square k = 0; k < 64; ++k)
        for (Square x = 0; x < 64; ++x) {
            check_block[k][x] = bit(x) | squares_between(k, x);
            Bitboard line_neighbours = 0;
            if (line_kind[k][x] != LINE_NONE)
                for (Square t = 0; t < 64; ++t)
                    if (distance(k, t) == 1 && line_kind[k][t] == line_kind[k][x]) line_neighbours |= bit(t);
            Bitboard escape = king_attacks[k] & ~line_neighbours;
            if (distance(k, x) == 1) escape |= bit(x);
            king_escape[k][x] = escape;
        }
}

}  // namespace

void init_tables() {
    build_masks();
    build_sliding(identity_map(), false, rank_attacks, rank_turn);
    build_sliding(FILES_MAP, false, file_attacks, nullptr);
    build_sliding(ANTI_MAP, true, anti_attacks, anti_turn);
    build_sliding(DIAG_MAP, true, diag_attacks, diag_turn);
    build_fixed_patterns();
    build_lines();
    build_check_tables();
    init_keys();
}
