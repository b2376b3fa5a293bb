#include "board/fen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/castling.h"
#include "board/keys.h"
#include "board/score_tables.h"

bool position_broken;
int fullmove_number = 1;

static void no_evaluation(bool) {}
SetupHook evaluate_setup = no_evaluation;

namespace {

// Records a new set-up clears: far more than any search line uses.
constexpr int CLEARED_RECORDS = 256;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Token {
    const char* text;
    int length;
};

// Takes the next blank-free token like a "%s" conversion and moves the
// cursor on by the token's length and one separator, counted from where the
// cursor stood (blanks before the token are skipped but not counted). At the
// end of the text the token is absent and the cursor never passes the end.
bool next_token(const char*& cursor, Token& token) {
    const char* p = cursor;
    while (is_blank(*p)) ++p;
    if (*p == '\0') {
        cursor = p;
        return false;
    }
    const char* start = p;
    while (*p != '\0' && !is_blank(*p)) ++p;
    token = {start, int(p - start)};
    cursor = (start == cursor && *p == '\0') ? p : cursor + token.length + 1;
    return true;
}

bool token_is(const Token& token, const char* word) {
    const int length = int(std::strlen(word));
    return token.length == length && std::memcmp(token.text, word, length) == 0;
}

// The en-passant square is kept only where a double step just ended and a
// pawn of the side to move can take on it; anything else would put a right
// into the key that no move can use, or let make-move remove a pawn that is
// not there.
Square en_passant_from(const Token& token) {
    if (token_is(token, "-")) return 0;
    // Bytes count as signed, as char is on x86, so that a stray byte above
    // 127 names the same square (or none) on ARM, where char is unsigned.
    const int file_char = static_cast<signed char>(token.text[0]);
    const int rank_char = token.length > 1 ? static_cast<signed char>(token.text[1]) : 0;
    const int square = (file_char - 'a') + 8 * (rank_char - '1');
    if (square < 1 || square > 63) return 0;
    const uint8_t* squares = board.squares;
    const bool white = board.side_to_move == White;
    const int forward = white ? 8 : -8;
    if (rank_of(square) != (white ? 5 : 2)) return 0;
    if (squares[square] != EMPTY || squares[square + forward] != EMPTY) return 0;
    if (squares[square - forward] != (white ? BLACK_OFFSET + PAWN : PAWN)) return 0;
    // The bitboards are not built yet: look at the squares a taker stands on.
    const int own_pawn = white ? PAWN : BLACK_OFFSET + PAWN;
    for (Bitboard takers = white ? black_pawn_attacks[square] : white_pawn_attacks[square]; takers;)
        if (squares[pop_lsb(takers)] == own_pawn) return square;
    return 0;
}

// A decimal integer with an optional sign, as "%d" reads it; no digits is 0.
// A count past what the byte holds stays at its largest value, so that a
// position drawn by the fifty-move rule stays drawn; a negative one is 0.
uint8_t half_moves_from(const Token& token) {
    int i = 0;
    bool negative = false;
    if (i < token.length && (token.text[i] == '-' || token.text[i] == '+')) negative = token.text[i++] == '-';
    uint32_t value = 0;
    for (; i < token.length && token.text[i] >= '0' && token.text[i] <= '9' && value <= FIFTY_COUNT_MAX; ++i)
        value = value * 10 + uint32_t(token.text[i] - '0');
    return negative ? 0 : uint8_t(std::min<uint32_t>(value, FIFTY_COUNT_MAX));
}

// The move number of the sixth field: a positive decimal number, 1 when it
// is missing or makes no sense.
int move_number_from(const Token& token) {
    int value = 0;
    for (int i = 0; i < token.length && token.text[i] >= '0' && token.text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (token.text[i] - '0');
    return value > 0 ? value : 1;
}

int count(int code) { return popcount(board.piece_bb[code]); }

// The counts the material table has no entry for.
bool outside_material_table(int offset) {
    return count(offset + QUEEN) >= 2 || count(offset + ROOK) > 2 || count(offset + BISHOP_LIGHT) >= 2 ||
        count(offset + BISHOP_DARK) >= 2 || count(offset + KNIGHT) > 2;
}

// Warns about every implausible count; true when any was found.
bool check_counts() {
    struct Limit {
        int code;
        int most;
        const char* message;
    };
    static const Limit LIMITS[] = {
        {QUEEN, 9, "queen white > 9"},         {BLACK_OFFSET + QUEEN, 9, "queen black > 9"},
        {ROOK, 10, "rook white > 10"},         {BLACK_OFFSET + ROOK, 10, "rook black > 10"},
        {BISHOP_LIGHT, 9, "chiaro white > 9"}, {BLACK_OFFSET + BISHOP_LIGHT, 9, "chiaro black > 9"},
        {BISHOP_DARK, 9, "dark white > 9"},    {BLACK_OFFSET + BISHOP_DARK, 9, "dark black > 9"},
    };
    bool broken = false;
    auto warn = [&broken](bool failed, const char* message) {
        if (!failed) return;
        print_position_error(message);
        broken = true;
    };
    warn(count(KING) != 1, "king white != 1");
    warn(count(BLACK_OFFSET + KING) != 1, "king black != 1");
    for (const Limit& limit : LIMITS) warn(count(limit.code) > limit.most, limit.message);
    warn(count(BISHOP_LIGHT) + count(BISHOP_DARK) > 10, "bishop white > 10");
    warn(count(BLACK_OFFSET + BISHOP_LIGHT) + count(BLACK_OFFSET + BISHOP_DARK) > 10, "bishop black > 10");
    warn(count(KNIGHT) > 10, "knight white > 10");
    warn(count(BLACK_OFFSET + KNIGHT) > 10, "knight black > 10");
    warn(count(PAWN) > 8, "pawn white > 8");
    warn(count(BLACK_OFFSET + PAWN) > 8, "pawn black > 8");
    warn(count(WHITE_PIECES) > 16, "piece white > 16");
    warn(count(BLACK_PIECES) > 16, "piece black > 16");
    const Bitboard back_ranks = rank_bb(0) | rank_bb(7);
    warn((board.piece_bb[PAWN] | board.piece_bb[BLACK_OFFSET + PAWN]) & back_ranks, "pawn rank one or eight");
    return broken;
}

Square lowest_or_a1(Bitboard b) { return b ? lsb(b) : 0; }

}  // namespace

void parse_board_field(const char* field) {
    std::memset(board.squares, 0, sizeof board.squares);
    int rank = 7, file = 0;
    for (const char* c = field; *c != '\0' && !is_blank(*c); ++c) {
        if (rank == 0 && file >= 8) break;  // the first rank is complete
        int code = EMPTY;
        switch (*c) {
        case '/':
            --rank;
            file = 0;
            continue;
        case 'P': code = PAWN; break;
        case 'N': code = KNIGHT; break;
        case 'K': code = KING; break;
        case 'Q': code = QUEEN; break;
        case 'R': code = ROOK; break;
        case 'B': code = BISHOP_LIGHT; break;
        case 'p': code = BLACK_OFFSET + PAWN; break;
        case 'n': code = BLACK_OFFSET + KNIGHT; break;
        case 'k': code = BLACK_OFFSET + KING; break;
        case 'q': code = BLACK_OFFSET + QUEEN; break;
        case 'r': code = BLACK_OFFSET + ROOK; break;
        case 'b': code = BLACK_OFFSET + BISHOP_LIGHT; break;
        default:
            if (*c >= '1' && *c <= '8') file += *c - '0';
            continue;
        }
        if (file > 7 || rank < 0) continue;  // off the board: ignored
        const Square s = make_square(file, rank);
        // A bishop's code follows the colour of its square.
        if (piece_kind(code) == BISHOP_LIGHT && (DARK_SQUARES & bit(s))) ++code;
        board.squares[s] = uint8_t(code);
        ++file;
    }
}

const char* read_fen(const char* text) {
    const char* cursor = text;
    Token token{cursor, 0};
    const bool has_board = next_token(cursor, token);
    parse_board_field(has_board ? token.text : cursor);
    std::memset(ply_stack, 0, CLEARED_RECORDS * sizeof(PositionInfo));
    pos = ply_stack;
    fullmove_number = 1;
    if (next_token(cursor, token)) {
        if (token.text[0] == 'w') board.side_to_move = White;
        if (token.text[0] == 'b') board.side_to_move = Black;
        if (next_token(cursor, token)) {
            pos->castling = read_castling_field(token.text, token.length);
            if (next_token(cursor, token)) {
                pos->ep_square = uint8_t(en_passant_from(token));
                if (next_token(cursor, token)) {
                    pos->fifty_count = half_moves_from(token);
                    if (next_token(cursor, token)) fullmove_number = move_number_from(token);
                }
            }
        }
    }
    setup_position();
    return cursor;
}

void setup_position() {
    pos = ply_stack;
    PositionInfo& record = *pos;
    std::memset(board.piece_bb, 0, sizeof board.piece_bb);
    record.hash_key = record.pawn_key = 0;
    record.material_index = 0;
    record.psq_score = 0;
    for (Square s = 0; s < 64; ++s) {
        const int code = board.squares[s];
        if (code == EMPTY) continue;
        record.psq_score += psq_table[code][s];
        record.hash_key ^= piece_keys[code][s];
        if (piece_kind(code) == PAWN) record.pawn_key ^= piece_keys[code][s];
        record.material_index += MATERIAL_WEIGHT[code];
        board.piece_bb[code] |= bit(s);
    }
    Bitboard white = 0, black = 0;
    for (int kind = PAWN; kind <= QUEEN; ++kind) {
        white |= board.piece_bb[kind];
        black |= board.piece_bb[BLACK_OFFSET + kind];
    }
    board.piece_bb[WHITE_PIECES] = white;
    board.piece_bb[BLACK_PIECES] = black;
    board.occupied = white | black;
    board.occupied_files = board.occupied_anti = board.occupied_diag = 0;
    for (Bitboard b = board.occupied; b;) {
        const Square s = pop_lsb(b);
        board.occupied_files |= files_bit[s];
        board.occupied_anti |= anti_bit[s];
        board.occupied_diag |= diag_bit[s];
    }
    if (outside_material_table(0) || outside_material_table(BLACK_OFFSET)) record.material_index |= MATERIAL_OUTSIDE;

    position_broken = check_counts();
    // Without a king the square is a stand-in; such a position is not searched.
    board.white_king_sq = uint8_t(lowest_or_a1(board.piece_bb[KING]));
    board.black_king_sq = uint8_t(lowest_or_a1(board.piece_bb[BLACK_OFFSET + KING]));
    record.castling = setup_castling(record.castling);

    record.hash_key ^= castle_keys[record.castling];
    if (record.ep_square) record.hash_key ^= ep_keys[file_of(record.ep_square)];
    record.pawn_key ^= piece_keys[BLACK_OFFSET + KING][board.black_king_sq] ^ piece_keys[KING][board.white_king_sq] ^
        castle_keys[record.castling] ^ PAWN_KEY_BASE;
    if (board.side_to_move == White) record.hash_key ^= side_key;
    // The game since this set-up starts here.
    rep_count = 0;
    rep_keys[0] = record.hash_key;

    // The evaluation fills the record, the attack sets the warnings below read among it.
    evaluate_setup(position_broken);
    if (board.side_to_move == White && (record.white_attacks & board.piece_bb[BLACK_OFFSET + KING]))
        print_position_error("white captures king");
    if (board.side_to_move == Black && (record.black_attacks & board.piece_bb[KING]))
        print_position_error("black captures king");
}
