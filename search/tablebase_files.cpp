// Folder scans, table names, file checks and the private folder of links
// that the prober is pointed at. Built with the prober only.
#if VELDOR_SYZYGY
#include "search/tablebase_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string_view>

#include "platform/mapped_file.h"

namespace {

constexpr std::string_view PIECE_LETTERS = "QRBNP";  // TableMaterial's kind order; the king is kind 5
constexpr int KING_KIND = 5;
constexpr int PAWN_KIND = 4;
constexpr int MOST_MEN = 7;

int kind_of_letter(char letter) {
    const size_t kind = PIECE_LETTERS.find(letter);
    return kind == std::string_view::npos ? -1 : int(kind);
}

// Each side's letters after its king, strongest first. Returns the men of
// the side, or -1 when the letters break the order.
int read_side(const std::string& letters, int* men) {
    if (letters.empty() || letters[0] != 'K') return -1;
    men[KING_KIND] = 1;
    for (size_t i = 1, last = 0; i < letters.size(); ++i) {
        const int kind = kind_of_letter(letters[i]);
        if (kind < int(last)) return -1;
        last = size_t(kind);
        ++men[kind];
    }
    return int(letters.size());
}

// The side named first is the one with more men, or on equal counts the one
// whose men, strongest first, are at least as strong one by one.
bool sides_in_order(const std::string& first, const std::string& second) {
    if (first.size() != second.size()) return first.size() > second.size();
    for (size_t i = 1; i < first.size(); ++i)
        if (first[i] != second[i]) return kind_of_letter(first[i]) < kind_of_letter(second[i]);
    return true;
}

// ---------------------------------------------------------------- layout

constexpr uint8_t WDL_MAGIC[4] = {0x71, 0xe8, 0x23, 0x5d};
constexpr uint8_t DTZ_MAGIC[4] = {0xd7, 0x66, 0x0c, 0xa5};

// After the last block of a table comes its 16-byte checksum; everything
// before is laid out in 64-byte units.
constexpr uint64_t CHECKSUM_BYTES = 16;

// Flags of a subtable's size record and of the header's first byte.
constexpr uint32_t SPLIT_TABLE = 1, HAS_PAWNS = 2;
constexpr uint32_t DTZ_MAPPED = 2, DTZ_WIDE_MAP = 16, SINGLE_VALUE = 128;

// Reads the file's bytes; a read beyond its end yields 0 and is noted, and
// skips only move the offset, so a layout longer than the file still adds up.
struct HeaderReader {
    const uint8_t* data;
    uint64_t size;
    uint64_t at;
    bool past_end;

    uint32_t byte() {
        if (at >= size) {
            past_end = true;
            ++at;
            return 0;
        }
        return data[at++];
    }
    uint32_t le16() {
        const uint32_t low = byte();
        return low | byte() << 8;
    }
    uint32_t le32() {
        const uint32_t low = le16();
        return low | le16() << 16;
    }
    void skip(uint64_t bytes) { at += bytes; }
    void align(uint64_t unit) { at = (at + unit - 1) / unit * unit; }
};

uint64_t binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    uint64_t c = 1;
    for (int i = 1; i <= k; ++i) c = c * uint64_t(n - k + i) / uint64_t(i);
    return c;
}

// Placements of the leading pawns when the first of them stands on the given
// file (a to d: the board is mirrored to bring it to that half), on ranks 2
// to 7. The encoding numbers the pawn squares down from 47 in the order a2,
// h2, a3, h3, ... d7, e7, and the other leading pawns take lower numbers.
uint64_t leading_pawn_placements(int pawns, int file) {
    uint64_t placements = 0;
    for (int rank = 0; rank < 6; ++rank) placements += binomial(47 - 2 * (6 * file + rank), pawns - 1);
    return placements;
}

// The positions a subtable indexes: its men fall into groups (the leading
// group, then runs of equal men), each group placed on the squares the ones
// before it left. The order bytes say where in the index the leading group
// (and, with pawns on both sides, the other side's pawns) come.
struct Subtable {
    uint8_t pieces[MOST_MEN];
    uint8_t order[2];
    uint64_t positions;
    uint32_t flags;
    uint64_t sparse_entries, block_lengths, block_bytes;
};

// Counts the subtable's positions; false when its order bytes name groups
// it does not have.
bool count_positions(Subtable& t, int men, int file, bool pawns, bool both_pawns, bool unique_piece) {
    int lengths[MOST_MEN + 1] = {1};
    int groups = 0;
    for (int i = 1, lead = pawns ? 0 : unique_piece ? 3 : 2; i < men; ++i) {
        if (--lead > 0 || t.pieces[i] == t.pieces[i - 1])
            ++lengths[groups];
        else
            lengths[++groups] = 1;
    }
    ++groups;
    if (t.order[0] >= groups || (both_pawns && (t.order[1] >= groups || t.order[1] == t.order[0]))) return false;
    uint64_t positions = pawns ? leading_pawn_placements(lengths[0], file) : unique_piece ? 31332 : 462;
    int next = 1, free_squares = 64 - lengths[0];
    if (both_pawns) {
        positions *= binomial(48 - lengths[0], lengths[1]);
        free_squares -= lengths[1];
        next = 2;
    }
    for (; next < groups; ++next) {
        positions *= binomial(free_squares, lengths[next]);
        free_squares -= lengths[next];
    }
    t.positions = positions;
    return true;
}

// Do a subtable's men, as the header codes them (kind 1 to 6 = P N B R Q K,
// 8 added for Black), match the material of the name, either way round?
bool pieces_match(const Subtable& t, const TableMaterial& m) {
    static constexpr int KIND_OF_CODE[7] = {-1, PAWN_KIND, 3, 2, 1, 0, KING_KIND};
    int men[2][TB_KINDS] = {};
    for (int i = 0; i < m.total; ++i) {
        const int code = t.pieces[i] & 7;
        if (code == 0 || code == 7) return false;
        ++men[t.pieces[i] >> 3 & 1][KIND_OF_CODE[code]];
    }
    auto same = [&](int a, int b) {
        return std::equal(men[a], men[a] + TB_KINDS, m.men[0]) && std::equal(men[b], men[b] + TB_KINDS, m.men[1]);
    };
    return same(0, 1) || same(1, 0);
}

// The symbols of a subtable's compression: each a pair of 12-bit symbols it
// stands for, or a leaf. The prober expands them recursively, so a pair that
// names a symbol beyond the table, or one that contains itself, would make it
// read past the table or never finish.
bool symbol_tree_sound(HeaderReader& r, uint32_t symbols) {
    constexpr uint32_t LEAF = 0xfff;
    std::vector<uint32_t> left(symbols), right(symbols);
    for (uint32_t s = 0; s < symbols; ++s) {
        const uint32_t a = r.byte(), b = r.byte(), c = r.byte();
        left[s] = a | (b & 15) << 8;
        right[s] = b >> 4 | c << 4;
        if (right[s] != LEAF && (left[s] >= symbols || right[s] >= symbols)) return false;
    }
    // Depth-first from every symbol: 1 = being expanded, 2 = known to end.
    std::vector<uint8_t> state(symbols, 0);
    std::vector<std::pair<uint32_t, int>> path;
    for (uint32_t root = 0; root < symbols; ++root) {
        if (state[root]) continue;
        path.push_back({root, 0});
        state[root] = 1;
        while (!path.empty()) {
            auto& [s, done] = path.back();
            if (right[s] == LEAF || done == 2) {
                state[s] = 2;
                path.pop_back();
                continue;
            }
            const uint32_t child = done++ == 0 ? left[s] : right[s];
            if (state[child] == 1) return false;
            if (state[child] == 0) {
                state[child] = 1;
                path.push_back({child, 0});
            }
        }
    }
    return true;
}

// The size record of a subtable: a single stored value, or the block and
// index sizes with the symbol tables that follow them. Returns what is wrong
// with it, or "".
std::string read_sizes(HeaderReader& r, Subtable& t) {
    t.flags = r.byte();
    if (t.flags & SINGLE_VALUE) {
        r.byte();
        t.sparse_entries = t.block_lengths = t.block_bytes = 0;
        return "";
    }
    const uint32_t block_log = r.byte(), span_log = r.byte(), padding = r.byte();
    const uint32_t blocks = r.le32();
    const uint32_t longest = r.byte(), shortest = r.byte();
    if (block_log >= 32 || span_log >= 32 || longest < shortest) return "its header holds impossible sizes";
    r.skip(2 * (longest - shortest + 1));
    const uint32_t symbols = r.le16();
    const bool sound = symbol_tree_sound(r, symbols);
    if (r.past_end) return "it ends inside its header: cut short";
    if (!sound) return "its header's symbol tree is damaged";
    r.skip(symbols & 1);
    const uint64_t span = uint64_t(1) << span_log;
    t.sparse_entries = (t.positions + span - 1) / span;
    t.block_lengths = uint64_t(blocks) + padding;
    t.block_bytes = uint64_t(blocks) << block_log;
    return "";
}

// The value maps of a distance table, for the files whose subtable has one.
void skip_dtz_maps(HeaderReader& r, const Subtable* tables, int files) {
    for (int f = 0; f < files; ++f) {
        if (!(tables[f].flags & DTZ_MAPPED)) continue;
        const bool wide = tables[f].flags & DTZ_WIDE_MAP;
        if (wide) r.align(2);
        for (int i = 0; i < 4; ++i) r.skip(wide ? 2 * uint64_t(r.le16()) : r.byte());
    }
    r.align(2);
}

// Walks the header as the prober reads it, to where the table's last block
// ends; "" when it fits the name and the file's size.
std::string layout_problem(const uint8_t* data, uint64_t size, const TableMaterial& m) {
    const bool pawns = m.men[0][PAWN_KIND] + m.men[1][PAWN_KIND] > 0;
    const bool both_pawns = m.men[0][PAWN_KIND] > 0 && m.men[1][PAWN_KIND] > 0;
    const bool split = !std::equal(m.men[0], m.men[0] + TB_KINDS, m.men[1]);
    bool unique_piece = false;
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < PAWN_KIND; ++kind) unique_piece |= m.men[side][kind] == 1;

    HeaderReader r{data, size, 4, false};
    const uint32_t flags = r.byte();
    if (bool(flags & HAS_PAWNS) != pawns || bool(flags & SPLIT_TABLE) != split)
        return "its header describes other material than its name";
    const int files = pawns ? 4 : 1, sides = split && !m.dtz ? 2 : 1;
    Subtable tables[4][2] = {};
    for (int f = 0; f < files; ++f) {
        for (int i = 0; i < (both_pawns ? 2 : 1); ++i) {
            const uint32_t order = r.byte();
            for (int s = 0; s < sides; ++s) tables[f][s].order[i] = uint8_t(s ? order >> 4 : order & 15);
        }
        for (int i = 0; i < m.total; ++i) {
            const uint32_t codes = r.byte();
            for (int s = 0; s < sides; ++s) tables[f][s].pieces[i] = uint8_t(s ? codes >> 4 : codes & 15);
        }
        for (int s = 0; s < sides; ++s) {
            if (!pieces_match(tables[f][s], m)) return "its header describes other material than its name";
            if (!count_positions(tables[f][s], m.total, f, pawns, both_pawns, unique_piece))
                return "its header names an encoding its men do not have";
        }
    }
    r.align(2);
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s)
            if (std::string problem = read_sizes(r, tables[f][s]); !problem.empty()) return problem;
    if (m.dtz) {
        Subtable by_file[4];
        for (int f = 0; f < files; ++f) by_file[f] = tables[f][0];
        skip_dtz_maps(r, by_file, files);
    }
    if (r.past_end) return "it ends inside its header: cut short";
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) r.skip(6 * tables[f][s].sparse_entries);
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) r.skip(2 * tables[f][s].block_lengths);
    for (int f = 0; f < files; ++f)
        for (int s = 0; s < sides; ++s) {
            r.align(64);
            r.skip(tables[f][s].block_bytes);
        }
    r.align(64);
    const uint64_t expected = r.at + CHECKSUM_BYTES;
    if (expected > size) return "cut short: its header needs " + std::to_string(expected) + " bytes";
    if (expected < size) return "longer than its header says (" + std::to_string(expected) + " bytes)";
    return "";
}

// The names of a folder's entries, sorted; false when it cannot be read.
bool folder_entries(const std::filesystem::path& folder, std::vector<std::string>& names, std::string& error) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        error = ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

bool has_table_suffix(const std::string& name) {
    return name.size() > 5 && (name.ends_with(".rtbw") || name.ends_with(".rtbz"));
}

}  // namespace

bool table_name_material(const std::string& name, TableMaterial& material) {
    material = {};
    if (!has_table_suffix(name)) return false;
    material.dtz = name.ends_with(".rtbz");
    const std::string stem = name.substr(0, name.size() - 5);
    const size_t v = stem.find('v');
    if (v == std::string::npos) return false;
    const std::string first = stem.substr(0, v), second = stem.substr(v + 1);
    const int a = read_side(first, material.men[0]), b = read_side(second, material.men[1]);
    if (a < 0 || b < 0 || a + b < 3 || a + b > MOST_MEN || !sides_in_order(first, second)) return false;
    material.total = a + b;
    return true;
}

std::string table_file_problem(const std::string& path, const TableMaterial& material) {
    const MappedFile file(path);
    if (!file.error.empty()) return "cannot be read: " + file.error;
    if (file.size < 64 + CHECKSUM_BYTES || file.size % 64 != CHECKSUM_BYTES)
        return "its size (" + std::to_string(file.size) + " bytes) is no table's: cut short or not a table";
    if (std::memcmp(file.data, material.dtz ? DTZ_MAGIC : WDL_MAGIC, 4) != 0)
        return std::string("not a ") + (material.dtz ? "distance-to-zero" : "win-draw-loss") +
            " table: wrong magic bytes";
    return layout_problem(file.data, file.size, material);
}

std::vector<TableFile> gather_table_files(const std::string& paths, std::vector<TablebaseProblem>& left_out) {
    std::vector<TableFile> files;
    std::set<std::string> folders_seen, names_seen;
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(TABLEBASE_PATH_SEPARATOR, start);
        if (end == std::string::npos) end = paths.size();
        const std::string folder = paths.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::vector<std::string> names;
        std::string error;
        const std::filesystem::path resolved = full_path(folder, error);
        if (resolved.empty() || !folder_entries(resolved, names, error)) {
            left_out.push_back({folder, "not a folder that can be read: " + error});
            continue;
        }
        if (!folders_seen.insert(resolved.string()).second) {
            left_out.push_back({folder, "named before: read once"});
            continue;
        }
        int tables = 0;
        for (const std::string& name : names) {
            if (!has_table_suffix(name)) continue;
            ++tables;
            const std::string path = (resolved / name).string();
            TableMaterial material;
            if (!table_name_material(name, material)) {
                left_out.push_back({path, "not the name of a table of 3 to 7 men"});
            } else if (names_seen.count(name)) {
                left_out.push_back({path, "a table of that name was found first in an earlier folder"});
            } else if (std::string problem = table_file_problem(path, material); !problem.empty()) {
                left_out.push_back({path, problem});
            } else {
                names_seen.insert(name);
                files.push_back({name, path, material.total, material.dtz});
            }
        }
        if (tables == 0) left_out.push_back({folder, "holds no table files"});
    }
    return files;
}

std::string make_link_folder(const std::vector<TableFile>& files, std::string& error) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::filesystem::path folder;
    std::random_device seed;
    for (int attempt = 0; !ec && attempt < 100 && folder.empty(); ++attempt) {
        const std::filesystem::path name = temp / ("veldor-syzygy-" + std::to_string(seed()));
        if (std::filesystem::create_directory(name, ec)) folder = name;
    }
    if (folder.empty()) {
        error = "no private folder for the checked tables: " + (ec ? ec.message() : "every name taken");
        return "";
    }
    for (const TableFile& file : files) {
        if (const std::string problem = link_file(file.path, (folder / file.name).string()); !problem.empty()) {
            error = "cannot link " + file.path + " into a private folder: " + problem;
            remove_link_folder(folder.string());
            return "";
        }
    }
    return folder.string();
}

void remove_link_folder(const std::string& folder) {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}
#endif
