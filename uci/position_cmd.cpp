#include "uci/position_cmd.h"

#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "eval/attack_maps.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "uci/control.h"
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

void play_move_uncounted(Move m) {
    if (board.side_to_move == White) {
        // make_move counts White moves and polls when the count's bits under
        // poll_mask are all zero; stepping back first keeps it off such a count.
        if (nodes_white & poll_mask) nodes_white--;
        make_move<White>(m);
    } else {
        nodes_black--;
        make_move<Black>(m);
    }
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

// The move named at text in the current position, or 0. The squares come
// from the first four characters at text, the promotion letter from the
// fifth character of a five-character token.
static Move find_move(const char* text, const char* token, int length) {
    Move list[MAX_MOVES];
    compute_attack_maps();
    if (board.side_to_move == White)
        candidates<White>(list);
    else
        candidates<Black>(list);
    Move m = text_to_move(text);
    if (length == 5) {
        const char* letter = std::strchr("nbrq", token[4]);
        if (letter) m |= Move(4 + (letter - "nbrq")) << 12;
    }
    // A king is never taken: after an illegal move sent earlier a king
    // capture can be pseudo-legal, and it would leave a board without king.
    if (piece_kind(board.squares[move_to(m)]) == KING) return 0;
    for (Move* c = list; *c; c++)
        if ((*c & MOVE_IDENTITY) == m) return m;
    return 0;
}

void parse_move_list(const char* text) {
    while (*text) {
        int length;
        const char* token = first_word(text, length);
        // A position that failed the set-up checks has no moves to play.
        if (!position_broken) {
            if (pos - ply_stack >= PLY_STACK_SIZE - SEARCH_ROOM) rebase_ply_stack();
            Move m = find_move(text, token, length);
            if (m) play_move_uncounted(m);
        }
        // The token's length and one separator, counted from text.
        text = skip(text, length + 1);
        while (is_blank(*text)) text++;
    }
}

void parse_position(const char* text) {
    nodes_white = nodes_black = nodes_null = 0;
    if (first_word_is(text, "startpos")) {
        read_fen(START_FEN);
        text = skip(text, 9);
    } else if (first_word_is(text, "fen")) {
        text = read_fen(skip(text, 4));
    }
    if (*text && first_word_is(text, "moves")) parse_move_list(skip(text, 6));
    if (new_game_pending) clear_move_gain();
}
