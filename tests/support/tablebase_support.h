// Helpers of the tablebase tests: where the tables lie, the answers of the
// fathom tool (an independent probe in another process, reading the FEN
// itself) and random legal positions of a table's material.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mapped_file.h"
#include "search/tablebase.h"
#include "tests/support/movegen_support.h"

inline bool path_exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

inline std::string syzygy_dir() { return VELDOR_SYZYGY_DIR; }

// Puts a shared table into a test's folder under another name, as the
// engine links its own: a link where the system makes one for anybody.
inline void link_shared_table(const std::string& name, const std::filesystem::path& link) {
    const std::string problem = link_file((std::filesystem::path(syzygy_dir()) / name).string(), link.string());
    if (!problem.empty()) throw std::runtime_error("cannot link " + name + ": " + problem);
}

// A private folder for a test's files, removed with everything in it.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const auto name = std::filesystem::temp_directory_path() / ("veldor-tb-test-" + std::to_string(seed()));
            std::error_code ec;
            if (std::filesystem::create_directory(name, ec)) path = name;
        }
    }
    // Tables loaded from it are unloaded first: Windows deletes no file
    // that a process maps.
    ~ScratchFolder() {
        if (path.empty()) return;
        load_tablebases("");
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// Skips the test in a build without the prober or without the tables; the
// tool too where it is needed.
#if VELDOR_SYZYGY
#define SKIP_WITHOUT_TABLES(need_tool)                                                          \
    do {                                                                                        \
        if (!path_exists(syzygy_dir())) GTEST_SKIP() << "no Syzygy tables at " << syzygy_dir(); \
        if ((need_tool) && !path_exists(VELDOR_FATHOM)) GTEST_SKIP() << "no fathom tool";       \
    } while (0)
#else
#define SKIP_WITHOUT_TABLES(need_tool) GTEST_SKIP() << "this build probes no tablebases"
#endif

inline void load_shared_tables() {
    const TablebaseLoad load = load_tablebases(syzygy_dir().c_str());
    ASSERT_GT(load.pieces, 0);
}

// ---------------------------------------------------------------- fathom

struct RankedMove {
    std::string san;
    int rank;
};

// What the tool prints for a position: its result and distance to zeroing,
// the moves by the result they keep (the fifty-move rule counting), the line
// it would play, and the ranks of both of its root probes.
struct FathomAnswer {
    bool probed = false;
    std::string wdl;  // "Win", "CursedWin", "Draw", "BlessedLoss", "Loss"
    int dtz = 0;
    std::vector<std::string> winning, drawing, losing;
    std::string first_move;  // of the line; "" when the side to move has none
    std::vector<RankedMove> dtz_ranks, wdl_ranks;
};

inline std::vector<std::string> split_moves(const std::string& list) {
    std::vector<std::string> moves;
    std::stringstream in(list);
    for (std::string san; std::getline(in, san, ',');) {
        san.erase(0, san.find_first_not_of(' '));
        if (!san.empty()) moves.push_back(san);
    }
    return moves;
}

inline FathomAnswer ask_fathom(const std::string& fen, const std::string& folder = syzygy_dir()) {
    FathomAnswer answer;
    const std::string command = std::string(VELDOR_FATHOM) + " '--path=" + folder + "' '" + fen + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return answer;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    pclose(out);
    auto tag = [&](const std::string& name) {
        const std::string open = "[" + name + " \"";
        const size_t at = text.find(open);
        if (at == std::string::npos) return std::string("?");
        const size_t from = at + open.size();
        return text.substr(from, text.find('"', from) - from);
    };
    answer.probed = text.find("[WDL \"") != std::string::npos;
    if (!answer.probed) return answer;
    answer.wdl = tag("WDL");
    answer.dtz = std::stoi(tag("DTZ"));
    answer.winning = split_moves(tag("WinningMoves"));
    answer.drawing = split_moves(tag("DrawingMoves"));
    answer.losing = split_moves(tag("LosingMoves"));
    std::stringstream lines(text.substr(text.find("\n\n") + 2));
    std::string line;
    std::getline(lines, line);
    std::stringstream tokens(line);
    std::string number, move;
    tokens >> number >> move;
    if (number.find('#') == std::string::npos && move.find('-') == std::string::npos) answer.first_move = move;
    std::vector<RankedMove>* ranks = nullptr;
    while (std::getline(lines, line)) {
        if (line.find("returned from DTZ probe") != std::string::npos)
            ranks = &answer.dtz_ranks;
        else if (line.find("returned from WDL probe") != std::string::npos)
            ranks = &answer.wdl_ranks;
        else if (const size_t at = line.find(" rank = "); ranks && at != std::string::npos)
            ranks->push_back({line.substr(0, at), std::stoi(line.substr(at + 8))});
    }
    return answer;
}

inline Wdl wdl_named(const std::string& name) {
    static const std::pair<const char*, Wdl> NAMES[] = {{"Win", WDL_WIN},
                                                        {"CursedWin", WDL_CURSED_WIN},
                                                        {"Draw", WDL_DRAW},
                                                        {"BlessedLoss", WDL_BLESSED_LOSS},
                                                        {"Loss", WDL_LOSS}};
    for (const auto& [text, wdl] : NAMES)
        if (name == text) return wdl;
    return WDL_FAILED;
}

// The legal move of the current position that a move in standard algebraic
// notation names: piece, destination, promotion and whatever origin file or
// rank it gives; 0 unless exactly one matches.
inline Move move_of_san(std::string san) {
    while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
    int promotion = 0;
    if (const size_t eq = san.find('='); eq != std::string::npos) {
        promotion = san[eq + 1];
        san.erase(eq);
    }
    if (san.size() < 2) return 0;
    const Square to = sq(san.substr(san.size() - 2).c_str());
    std::string origin = san.substr(0, san.size() - 2);
    char piece = 'P';
    if (!origin.empty() && std::isupper(static_cast<unsigned char>(origin[0]))) {
        piece = origin[0];
        origin.erase(0, 1);
    }
    static const char LETTER[8] = {'?', 'P', 'N', 'K', 'B', 'B', 'R', 'Q'};
    static const char PROMOTED[8] = {0, 0, 0, 0, 'N', 'B', 'R', 'Q'};
    Move found = 0;
    int matches = 0;
    for (const Move m : all_moves()) {
        const Square from = move_from(m);
        bool fits = move_to(m) == to && LETTER[piece_kind(board.squares[from])] == piece;
        const int special = move_special(m);
        fits = fits && (special >= 4 ? PROMOTED[special] : 0) == promotion;
        for (const char c : origin)
            if (c >= 'a' && c <= 'h')
                fits = fits && file_of(from) == c - 'a';
            else if (c >= '1' && c <= '8')
                fits = fits && rank_of(from) == c - '1';
        if (fits && legal_move(m)) {
            found = m & MOVE_IDENTITY;
            ++matches;
        }
    }
    return matches == 1 ? found : 0;
}

// ---------------------------------------------------------------- positions

// The tables of the folder, by name without the suffix ("KRPvKR").
inline std::vector<std::string> table_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".rtbw")) names.push_back(name.substr(0, name.size() - 5));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The FEN of men on squares (piece letters by square, '\0' for empty).
inline std::string fen_of_squares(const char (&squares)[64], bool white_to_move, const std::string& ep = "-") {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = squares[make_square(file, rank)];
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (white_to_move ? " w - " : " b - ") + ep + " 0 1";
}

// Sets up the position and tells whether it is legal: both kings, no pawn
// on a back rank, the side that just moved not in check.
inline bool set_legal_position(const std::string& fen) {
    // Set-up warns about a king that can be taken; the caller only asks.
    ::testing::internal::CaptureStdout();
    set_position(fen);
    ::testing::internal::GetCapturedStdout();
    return !position_broken && !(board.side_to_move == White ? in_check<Black>(pos) : in_check<White>(pos));
}

// A random legal position with the men of white (upper case) and black (any
// case) from a table name's sides; the position stays set up.
inline std::string random_position(const std::string& white, const std::string& black, bool white_to_move,
                                   std::mt19937_64& rng) {
    for (;;) {
        char squares[64] = {};
        auto place = [&](char letter) {
            Square s;
            do s = Square(rng() % 64);
            while (squares[s] || ((letter == 'P' || letter == 'p') && (rank_of(s) == 0 || rank_of(s) == 7)));
            squares[s] = letter;
        };
        for (const char c : white) place(char(std::toupper(static_cast<unsigned char>(c))));
        for (const char c : black) place(char(std::tolower(static_cast<unsigned char>(c))));
        const std::string fen = fen_of_squares(squares, white_to_move);
        if (set_legal_position(fen)) return fen;
    }
}

// A random legal position of king and pawn against king and pawn in which
// the side to move can take en passant: the other side's pawn has just
// stepped two squares past one of its pawns.
inline std::string random_en_passant_position(bool white_to_move, std::mt19937_64& rng) {
    for (;;) {
        char squares[64] = {};
        const int file = int(rng() % 8), side = (file == 0 || (file < 7 && rng() % 2)) ? 1 : -1;
        const int rank = white_to_move ? 4 : 3, forward = white_to_move ? 1 : -1;
        squares[make_square(file, rank)] = white_to_move ? 'p' : 'P';
        squares[make_square(file + side, rank)] = white_to_move ? 'P' : 'p';
        const Square passed = make_square(file, rank + forward), start = make_square(file, rank + 2 * forward);
        for (const char king : {'K', 'k'}) {
            Square s;
            do s = Square(rng() % 64);
            while (squares[s] || s == passed || s == start);
            squares[s] = king;
        }
        const std::string ep = std::string(1, char('a' + file)) + char('1' + rank + forward);
        const std::string fen = fen_of_squares(squares, white_to_move, ep);
        if (set_legal_position(fen) && pos->ep_square) return fen;
    }
}
