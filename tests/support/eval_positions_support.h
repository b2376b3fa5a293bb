// The evaluation test positions (tests/data/eval_positions.fen): openings,
// middlegames, every ending code, pawn endings, lone minors and the bishop
// and knight mate, grouped under '#' headings.
#pragma once

#include <fstream>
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
        if (line[0] == '#')
            group = line.substr(line.find_first_not_of("# "));
        else
            positions.push_back({group, line});
    }
    return positions;
}
