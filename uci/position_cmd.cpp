#include "uci/position_cmd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/makemove.h"
#include "engine/engine.h"
#include "eval/attack_maps.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "platform/output.h"
#include "uci/move_text.h"

// A game that comes within this many records of the end of the ply stack is
// rebased, so that the deepest search line still fits above it.
constexpr int SEARCH_ROOM = 300;

static bool is_blank(char c) { return c == ' ' || c == '\t'; }

static int token_length(const char* text) {
    int length = 0;
    while (text[length] && !is_blank(text[length])) length++;
    return length;
}

// The first blank-delimited word of text, like a "%s" read: blanks before it
// are skipped.
static const char* first_word(const char* text, int& length) {
    while (is_blank(*text)) text++;
    length = token_length(text);
    return text;
}

static bool first_word_is(const char* text, const char* word) {
    int length;
    const char* start = first_word(text, length);
    return length == int(std::strlen(word)) && !std::strncmp(start, word, length);
}

// text advanced by n characters, but never past its end.
static const char* skip(const char* text, int n) {
    while (n-- > 0 && *text) text++;
    return text;
}

// The pseudo-legal moves of the side to move, ended by a zero word.
template <Color C> static void candidates(Move* list) {
    if (attacks_by<Them<C>>(pos) & pieces<C>(KING)) {
        gen_evasions<C>(list, ~Bitboard(0));
    } else {
        Move* end = gen_captures<C>(list, men<Them<C>>());
        gen_quiet<C>(end);
    }
}

// The move a token names, when it is well formed and pseudo-legal in the
// current position; otherwise 0. Squares come from its first four
// characters, a promotion from the fifth of a five-character token.
static Move find_move(const char* token, int length) {
    const Move m = word_to_move(token, length);
    if (m == 0) return 0;
    Move list[MAX_MOVES];
    compute_attack_maps();
    if (board.side_to_move == White)
        candidates<White>(list);
    else
        candidates<Black>(list);
    // A king is never taken: a position set up with the side to move giving
    // check makes that pseudo-legal, and it would leave a board without king.
    // (A Chess960 king may castle onto its own square.)
    if (move_special(m) != move_special(MOVE_CASTLE) && piece_kind(board.squares[move_to(m)]) == KING) return 0;
    for (Move* c = list; *c; c++)
        if ((*c & MOVE_IDENTITY) == m) return m;
    return 0;
}

// Plays m unless it leaves the mover's own king attacked; true when played.
template <Color C> static bool play_if_legal(Move m) {
    play_move_uncounted(m);
    compute_attack_maps();
    if (!in_check<C>(pos)) return true;
    unmake_move<C>(m);
    return false;
}

static bool play_token(const char* token, int length) {
    // A position that failed the set-up checks has no moves to play.
    if (position_broken) return false;
    if (pos - ply_stack >= PLY_STACK_SIZE - SEARCH_ROOM) rebase_ply_stack();
    const Move m = find_move(token, length);
    if (m == 0) return false;
    if (board.side_to_move == White) return play_if_legal<White>(m);
    if (!play_if_legal<Black>(m)) return false;
    ++fullmove_number;
    return true;
}

// A move that cannot be played ends the list: every later move would be
// played by the wrong side.
static void report_refused_move(const char* token, int length) {
    constexpr int SHOWN = 32;  // a long token is named by its start
    char text[SHOWN + 64];
    std::snprintf(text, sizeof text, "illegal move %.*s; the moves from it on are not played",
                  length < SHOWN ? length : SHOWN, token);
    write_info_string(text);
}

void parse_move_list(const char* text) {
    for (;;) {
        int length;
        const char* token = first_word(text, length);
        if (length == 0) return;
        if (!play_token(token, length)) {
            report_refused_move(token, length);
            return;
        }
        text = token + length;
    }
}

// The arguments of the last "position" and the key of the position they
// gave, for setting it up again; a new game since has another key.
static std::string last_position;
static uint64_t last_position_key = 0;

std::string current_position_args() { return pos->hash_key == last_position_key ? last_position : std::string(); }

void parse_position(const char* text) {
    last_position = text;
    nodes_white = nodes_black = nodes_null = 0;
    if (first_word_is(text, "startpos")) {
        read_fen(START_FEN);
        text = skip(text, 9);
    } else if (first_word_is(text, "fen")) {
        text = read_fen(skip(text, 4));
    }
    if (*text && first_word_is(text, "moves")) parse_move_list(skip(text, 6));
    if (new_game_pending) clear_move_gain();
    last_position_key = pos->hash_key;
}
