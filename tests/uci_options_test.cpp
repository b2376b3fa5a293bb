// The README's table of options against the engine's own: every option it
// offers has a row with its type, range or choices and default, and every
// row names an option of the build (the Syzygy rows, in a build without
// the prober, excepted).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "uci/options.h"

namespace {

struct Row {
    std::string type, default_text;
};

// "| name | type | default | meaning |" rows under the "## Options" heading.
std::map<std::string, Row> readme_rows() {
    std::ifstream readme(std::string(VELDOR_DATA_DIR) + "/../../README.md");
    std::map<std::string, Row> rows;
    std::string line;
    while (std::getline(readme, line) && line != "## Options") {
    }
    while (std::getline(readme, line) && (line.empty() || line[0] == '|')) {
        std::vector<std::string> cells;
        std::stringstream cut(line);
        for (std::string cell; std::getline(cut, cell, '|');) {
            const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        }
        if (cells.size() >= 4 && cells[1] != "option" && cells[1].find("---") == std::string::npos)
            rows[cells[1]] = {cells[2], cells[3]};
    }
    return rows;
}

// The type cell as the README writes it: "spin 4..16384", "combo A / B".
std::string type_cell(const UciOption& option) {
    switch (option.kind) {
    case OptionKind::Check: return "check";
    case OptionKind::Spin: return "spin " + std::to_string(option.min) + ".." + std::to_string(option.max);
    case OptionKind::Button: return "button";
    case OptionKind::String: return "string";
    case OptionKind::Combo: break;
    }
    std::string text = "combo ";
    for (const char* c = option.choices; *c; ++c) text += *c == ' ' ? std::string(" / ") : std::string(1, *c);
    return text;
}

std::string default_cell(const UciOption& option) {
    if (!option.default_text) return "-";
    const std::string text = option.default_text;
    return text == "<empty>" ? "`<empty>`" : text;
}

TEST(OptionTable, TheReadmeListsEveryOptionAsOffered) {
    std::map<std::string, Row> rows = readme_rows();
    ASSERT_FALSE(rows.empty()) << "no table of options in the README";
    for (int i = 0; i < uci_option_count; ++i) {
        const UciOption& option = uci_options[i];
        SCOPED_TRACE(option.name);
        const auto row = rows.find(option.name);
        ASSERT_NE(row, rows.end()) << "no README row";
        EXPECT_EQ(row->second.type, type_cell(option));
        EXPECT_EQ(row->second.default_text, default_cell(option));
        rows.erase(row);
    }
    for (const auto& [name, row] : rows) ADD_FAILURE() << name << ": a README row for no option";
}

}  // namespace
