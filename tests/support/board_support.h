// Helpers shared by the board tests: square names, the FEN of the board and its
// colour mirror, and a way to set a position up from scratch without losing
// the game being played.
#pragma once

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/fen.h"
#include "board/fen_writer.h"
#include "board/keys.h"
#include "board/position.h"

inline Square sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

inline Bitboard squares_bb(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* name : names) b |= bit(sq(name));
    return b;
}

// The move from its coordinate text; the special code comes from the caller.
inline Move move_of(const char* text, Move special = 0) { return make_move_word(sq(text), sq(text + 2), special); }

inline std::string fen_of_board() {
    char text[FEN_TEXT_SIZE];
    write_fen(text);
    return text;
}

// The same position with the colours exchanged: ranks reflected, piece
// letters and side to move swapped, castling rights (in KQkq order, then any
// rook files) and the en-passant square mirrored; the clocks are kept as they
// stand.
inline std::string mirror_fen(const std::string& fen) {
    auto swap_case = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return char(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    };
    std::istringstream in(fen);
    std::string placement, side, rights, ep, rest;
    in >> placement >> side >> rights >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::istringstream rows(placement);
    for (std::string row; std::getline(rows, row, '/');) ranks.insert(ranks.begin(), row);
    std::string out;
    for (const std::string& row : ranks) {
        if (!out.empty()) out += '/';
        for (char c : row) out += std::isalpha(static_cast<unsigned char>(c)) ? swap_case(c) : c;
    }
    out += side == "w" ? " b " : " w ";
    std::string mirrored_rights;
    for (char c : std::string("KQkq"))
        if (rights.find(swap_case(c)) != std::string::npos) mirrored_rights += c;
    // Rook files of Shredder-FEN and X-FEN: the same file, the other colour.
    for (char c : rights)
        if (std::string("KQkq-").find(c) == std::string::npos) mirrored_rights += swap_case(c);
    out += mirrored_rights.empty() ? "-" : mirrored_rights;
    out += ' ';
    if (ep != "-") ep[1] = char('1' + '8' - ep[1]);
    out += ep;
    return out + rest;
}

// Everything a set-up overwrites, so a test can compare the incremental state
// with a fresh set-up of the same position and then carry on.
struct SavedGame {
    Board board;
    CastlingRight rights[4];
    uint8_t mask[64];
    uint64_t castling_keys[16];
    PositionInfo stack[PLY_STACK_SIZE];
    uint64_t keys[REP_KEYS_SIZE];
    int count;
    long current;
    bool broken;
};

inline void save_game(SavedGame& saved) {
    std::memcpy(&saved.board, &board, sizeof board);
    std::memcpy(saved.rights, castling_rights, sizeof castling_rights);
    std::memcpy(saved.mask, castle_mask, sizeof castle_mask);
    std::memcpy(saved.castling_keys, castle_keys, sizeof castle_keys);
    std::memcpy(saved.stack, ply_stack, sizeof ply_stack);
    std::memcpy(saved.keys, rep_keys, sizeof rep_keys);
    saved.count = rep_count;
    saved.current = pos - ply_stack;
    saved.broken = position_broken;
}

inline void restore_game(const SavedGame& saved) {
    std::memcpy(&board, &saved.board, sizeof board);
    std::memcpy(castling_rights, saved.rights, sizeof castling_rights);
    std::memcpy(castle_mask, saved.mask, sizeof castle_mask);
    std::memcpy(castle_keys, saved.castling_keys, sizeof castle_keys);
    std::memcpy(ply_stack, saved.stack, sizeof ply_stack);
    std::memcpy(rep_keys, saved.keys, sizeof rep_keys);
    rep_count = saved.count;
    pos = ply_stack + saved.current;
    position_broken = saved.broken;
}

// The bytes of the Board that carry data (the padding after it does not).
constexpr std::size_t BOARD_BYTES = offsetof(Board, black_king_sq) + 1;

struct FreshSetup {
    Board board;
    PositionInfo record;
    CastlingRight rights[4];
};

// Sets the current position up again from its FEN text and returns the
// board and record 0 that result; the game in progress is left as it was.
inline FreshSetup fresh_setup_of_current() {
    static SavedGame saved;
    save_game(saved);
    const std::string fen = fen_of_board();
    // Nothing of the old board may leak into the set-up.
    std::memset(&board, 0xa5, sizeof board);
    read_fen(fen.c_str());
    FreshSetup fresh;
    std::memcpy(&fresh.board, &board, sizeof board);
    fresh.record = ply_stack[0];
    std::memcpy(fresh.rights, castling_rights, sizeof castling_rights);
    restore_game(saved);
    return fresh;
}
