// The evaluation test positions (tests/data/eval_positions.fen): openings,
// middlegames, every ending code, pawn endings, lone minors and the bishop
// and knight mate, grouped under '#' headings.
#pragma once

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct EvalPosition {
    std::string group;
    std::string fen;
};

inline std::vector<EvalPosition> load_eval_positions() {
    std::vector<EvalPosition> positions;
    std::ifstream in(VELDOR_DATA_DIR "/eval_positions.fen");
    std::string group;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line[0] == '#') group = line.substr(line.find_first_not_of("# "));
        else positions.push_back({group, line});
    }
    return positions;
}

// The same position seen from the other side: ranks reversed, colours and
// the side to move swapped.
inline std::string mirrored_fen(const std::string& fen) {
    std::vector<std::string> fields;
    std::istringstream words(fen);
    for (std::string word; words >> word;) fields.push_back(word);
    auto swap_case = [](std::string s) {
        for (char& c : s)
            if (std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
        return s;
    };
    // Ranks in the other order, each with its colours swapped.
    std::vector<std::string> ranks;
    std::istringstream rank_text(fields[0]);
    for (std::string rank; std::getline(rank_text, rank, '/');) ranks.push_back(swap_case(rank));
    std::string placement;
    for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
        if (!placement.empty()) placement += '/';
        placement += *r;
    }
    std::string castling = fields[2] == "-" ? "-" : "";
    for (char c : std::string("KQkq"))
        if (fields[2] != "-" && fields[2].find(char(c ^ 0x20)) != std::string::npos) castling += c;
    std::string ep = fields[3];
    if (ep != "-") ep[1] = char('1' + '8' - ep[1]);
    std::string mirror = placement;
    for (const std::string& field : {std::string(fields[1] == "w" ? "b" : "w"), castling, ep, fields[4], fields[5]}) {
        mirror += ' ';
        mirror += field;
    }
    return mirror;
}
