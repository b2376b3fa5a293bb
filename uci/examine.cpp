/*
 * Prints the current position as a diagram with its FEN and key, or its evaluation as text. A
 * broken position is still drawn, with the warning after it, but is not evaluated.
 */
#include "uci/examine.h"

#include <cinttypes>
#include <cstdio>

#include "board/fen.h"
#include "board/fen_writer.h"
#include "board/position.h"
#include "eval/explain.h"
#include "platform/output.h"

// Indexed by piece code: 0 is an empty square, 1 to 7 are upper case and 9 to 15 lower case. Codes
// 4 and 5 both print B.
constexpr char PIECE_LETTERS[] = " PNKBBRQ pnkbbrq";
constexpr const char* RANK_RULE = " +---+---+---+---+---+---+---+---+\n";

void warn_unusable_position() {
    write_info_string("this position cannot be used: a king is missing or can be taken, or there are too many men");
}

void print_board() {
    // The diagram takes 611 characters; n must stay below the size, or sizeof text - n would wrap.
    char text[1024];
    int n = std::snprintf(text, sizeof text, "%s", RANK_RULE);
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file)
            n += std::snprintf(text + n, sizeof text - n, " | %c",
                               PIECE_LETTERS[board.squares[make_square(file, rank)]]);
        n += std::snprintf(text + n, sizeof text - n, " | %d\n%s", rank + 1, RANK_RULE);
    }
    char fen[FEN_TEXT_SIZE];
    write_fen(fen);
    std::snprintf(text + n, sizeof text - n, "   a   b   c   d   e   f   g   h\n\nFen: %s\nKey: %016" PRIX64 "\n", fen,
                  pos->hash_key);
    write_text(text);
    if (position_broken) warn_unusable_position();
}

void print_evaluation_command() {
    if (position_broken) {
        warn_unusable_position();
        return;
    }
    write_text(evaluation_text());
}
