// Syzygy tables through the Fathom library, Debian's or one built as Debian
// builds it, on every system the same. Fathom is handed only files
// that passed the checks of tablebase_files.cpp, as links in a private
// folder, because it trusts every header it reads. Its build has no locks:
// each table is mapped on its first probe, so every win-draw-loss table is
// probed once while loading, and after that the probes only read. Fathom
// also frees tables badly: tb_free followed by tb_init crashes, and
// tb_init("") frees them but keeps TB_LARGEST, so unloading points it at an
// empty folder instead and the piece count kept here guards every probe.
//
// A file changed on disk after loading (cut short) faults the read that
// reaches past its new end. Every probe is a guarded read: the first fault,
// on whichever thread, stops the probes of this search, and after it the
// tables are loaded again from the same folders, where the changed file
// fails its checks and is left out.
#if VELDOR_SYZYGY
#include "search/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/fault_guard.h"
#include "platform/streams.h"
#include "search/tablebase_files.h"

namespace {

int loaded_pieces = 0;
std::string link_folder;  // the prober's path while tables are loaded

// What was loaded, to load it again without a file changed on disk: the
// option's value, and each file with its size when it was checked.
struct LoadedFile {
    std::string path;
    std::uintmax_t size;
};
std::string loaded_paths;
std::vector<LoadedFile> loaded_files;
std::atomic<bool> read_faulted{false};  // a probe faulted since the tables were loaded

// The men of a position as the prober takes them.
struct Men {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
};

Men board_men() {
    const Bitboard* b = board.piece_bb;
    auto both = [b](int kind) { return b[kind] | b[kind + BLACK_OFFSET]; };
    return {b[WHITE_PIECES], b[BLACK_PIECES], both(KING),
            both(QUEEN),     both(ROOK),      both(BISHOP_LIGHT) | both(BISHOP_DARK),
            both(KNIGHT),    both(PAWN)};
}

// Fathom reports through perror, and its tb_init prints a stale error for
// every table it unmaps on the way; the checks have already said what is
// wrong with any file left out.
void init_prober(const std::string& folder) {
    const int saved = hide_standard_error();
    tb_init(folder.c_str());
    restore_standard_error(saved);
}

// The prober's win-draw-loss result, TB_RESULT_FAILED when its read faulted.
unsigned guarded_wdl(const Men& men, unsigned ep, bool white) {
    struct Probe {
        const Men& men;
        unsigned ep;
        bool white;
        unsigned result;
    } probe{men, ep, white, TB_RESULT_FAILED};
    const auto read = [](void* context) {
        Probe& p = *static_cast<Probe*>(context);
        const Men& m = p.men;
        p.result = tb_probe_wdl(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights, m.pawns, 0, 0, p.ep,
                                p.white);
    };
    if (run_guarded(read, &probe)) return probe.result;
    read_faulted.store(true, std::memory_order_relaxed);
    return TB_RESULT_FAILED;
}

// ---------------------------------------------------------------- warming

uint64_t next_random(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Squares attacked by the men of one colour, by the prober's own helpers.
uint64_t attacks_of(const Men& men, uint64_t side, bool white) {
    const uint64_t occupied = men.white | men.black;
    uint64_t attacks = 0;
    for (uint64_t left = side; left; left &= left - 1) {
        const unsigned s = unsigned(__builtin_ctzll(left));
        const uint64_t b = uint64_t(1) << s;
        if (men.kings & b)
            attacks |= tb_king_attacks(s);
        else if (men.queens & b)
            attacks |= tb_queen_attacks(s, occupied);
        else if (men.rooks & b)
            attacks |= tb_rook_attacks(s, occupied);
        else if (men.bishops & b)
            attacks |= tb_bishop_attacks(s, occupied);
        else if (men.knights & b)
            attacks |= tb_knight_attacks(s);
        else
            attacks |= tb_pawn_attacks(s, white);
    }
    return attacks;
}

// A legal position of the material with White to move, not in check and
// with nothing to take: the prober then reads this table itself rather than
// those the captures lead to. Squares are drawn from a fixed sequence.
bool quiet_position(const TableMaterial& m, Men& men) {
    constexpr uint64_t PAWN_RANKS = 0x00ffffffffffff00ULL;
    uint64_t state = uint64_t(m.total);
    for (int attempt = 0; attempt < 1000000; ++attempt) {
        men = {};
        uint64_t* const kinds[TB_KINDS] = {&men.queens, &men.rooks, &men.bishops, &men.knights, &men.pawns, &men.kings};
        for (int side = 0; side < 2; ++side)
            for (int kind = 0; kind < TB_KINDS; ++kind)
                for (int n = 0; n < m.men[side][kind]; ++n) {
                    const uint64_t open = ~(men.white | men.black) & (kinds[kind] == &men.pawns ? PAWN_RANKS : ~0ULL);
                    uint64_t b;
                    do b = uint64_t(1) << (next_random(state) & 63);
                    while (!(b & open));
                    (side == 0 ? men.white : men.black) |= b;
                    *kinds[kind] |= b;
                }
        if (!(attacks_of(men, men.white, true) & men.black) &&
            !(attacks_of(men, men.black, false) & men.white & men.kings))
            return true;
    }
    return false;
}

// Maps the win-draw-loss table of each file by a probe; the names of those
// the prober could not read.
std::vector<std::string> warm_tables(const std::vector<TableFile>& files) {
    std::vector<std::string> failed;
    for (const TableFile& file : files) {
        TableMaterial m;
        Men men;
        if (file.dtz || !table_name_material(file.name, m)) continue;
        if (!quiet_position(m, men) || guarded_wdl(men, 0, true) == TB_RESULT_FAILED) failed.push_back(file.name);
    }
    return failed;
}

bool has_file(const std::vector<TableFile>& files, const std::string& name) {
    return std::any_of(files.begin(), files.end(), [&](const TableFile& f) { return f.name == name; });
}

// Distance tables are read only for the materials the prober knows from
// their win-draw-loss tables.
void drop_lone_dtz_tables(std::vector<TableFile>& files, std::vector<TablebaseProblem>& left_out) {
    std::vector<TableFile> kept;
    for (const TableFile& file : files) {
        if (file.dtz && !has_file(files, file.name.substr(0, file.name.size() - 1) + "w"))
            left_out.push_back({file.path, "its win-draw-loss table is missing or left out"});
        else
            kept.push_back(file);
    }
    files = std::move(kept);
}

void remove_current_link_folder() {
    remove_link_folder(link_folder);
    link_folder.clear();
}

// Points the prober at a folder of links to the files; false, with the
// reason, when the folder cannot be made.
bool open_tables(const std::vector<TableFile>& files, std::vector<TablebaseProblem>& left_out, const char* paths) {
    std::string error;
    const std::string folder = make_link_folder(files, error);
    if (folder.empty()) {
        left_out.push_back({paths, error});
        return false;
    }
    init_prober(folder);  // frees the tables loaded before
    remove_current_link_folder();
    link_folder = folder;
    return true;
}

void unload() {
    std::vector<TablebaseProblem> ignored;
    open_tables({}, ignored, "");
    remove_current_link_folder();
    loaded_pieces = 0;
    loaded_paths.clear();
    loaded_files.clear();
}

void note_loaded(const char* paths, const std::vector<TableFile>& files) {
    loaded_paths = paths;
    for (const TableFile& file : files) {
        std::error_code ec;
        loaded_files.push_back({file.path, std::filesystem::file_size(file.path, ec)});
    }
    read_faulted.store(false, std::memory_order_relaxed);
}

}  // namespace

TablebaseLoad load_tablebases(const char* paths) {
    // Unloaded at exit, since Windows removes no folder of mapped files.
    static const bool cleanup_registered = std::atexit(unload) == 0;
    (void)cleanup_registered;
    catch_mapped_read_faults();
    TablebaseLoad load;
    unload();
    if (std::strcmp(paths, "") == 0 || std::strcmp(paths, "<empty>") == 0) return load;
    std::vector<TableFile> files = gather_table_files(paths, load.left_out);
    drop_lone_dtz_tables(files, load.left_out);
    if (files.empty() || !open_tables(files, load.left_out, paths)) return load;
    // A table the prober cannot read after all is left out, and the rest are loaded again.
    if (const std::vector<std::string> failed = warm_tables(files); !failed.empty()) {
        for (const std::string& name : failed) {
            const auto it =
                std::find_if(files.begin(), files.end(), [&](const TableFile& f) { return f.name == name; });
            load.left_out.push_back({it->path, "the prober could not read it"});
            files.erase(it);
        }
        drop_lone_dtz_tables(files, load.left_out);
        if (!open_tables(files, load.left_out, paths) || !warm_tables(files).empty()) {
            unload();
            return load;
        }
    }
    for (const TableFile& file : files) {
        (file.dtz ? load.dtz_tables : load.wdl_tables) += 1;
        if (!file.dtz) load.pieces = std::max(load.pieces, file.men);
    }
    loaded_pieces = load.pieces;
    note_loaded(paths, files);
    return load;
}

bool tablebase_read_faulted() { return read_faulted.load(std::memory_order_relaxed); }

std::string reload_after_read_fault() {
    std::vector<std::string> changed;
    for (const LoadedFile& file : loaded_files) {
        std::error_code ec;
        if (std::filesystem::file_size(file.path, ec) != file.size || ec) changed.push_back(file.path);
    }
    const std::string paths = loaded_paths;
    load_tablebases(paths.c_str());
    if (changed.empty())
        return "Syzygy: a table file could not be read: loaded again without those that fail their checks";
    std::string said = "Syzygy: left out " + changed[0];
    for (size_t i = 1; i < changed.size(); ++i) said += ", " + changed[i];
    return said + ": changed on disk while in use";
}

bool tablebase_prober_built() { return true; }

int tablebase_pieces() { return loaded_pieces; }

Wdl probe_wdl() {
    if (popcount(board.occupied) > loaded_pieces || pos->castling || pos->fifty_count ||
        read_faulted.load(std::memory_order_relaxed))
        return WDL_FAILED;
    const unsigned result = guarded_wdl(board_men(), pos->ep_square, board.side_to_move == White);
    return result == TB_RESULT_FAILED ? WDL_FAILED : Wdl(int(result) - 2);
}

namespace {

// The engine's word for a move of the prober's.
Move engine_move(TbMove m) {
    static constexpr Move PROMOTION[5] = {0, MOVE_PROMO_QUEEN, MOVE_PROMO_ROOK, MOVE_PROMO_BISHOP, MOVE_PROMO_KNIGHT};
    const Square from = Square(TB_MOVE_FROM(m)), to = Square(TB_MOVE_TO(m));
    Move special = PROMOTION[TB_MOVE_PROMOTES(m)];
    if (piece_kind(board.squares[from]) == PAWN && to == pos->ep_square && pos->ep_square) special = MOVE_EN_PASSANT;
    return make_move_word(from, to, special);
}

// The prober's root scores: a win or loss the rule allows is worth a mate
// beyond its ply limit; what the fifty-move rule turns into a draw is worth
// a little either side of it.
Wdl wdl_of_root_score(int score) {
    constexpr int win = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
    if (score >= win) return WDL_WIN;
    if (score > TB_VALUE_DRAW) return WDL_CURSED_WIN;
    if (score == TB_VALUE_DRAW) return WDL_DRAW;
    return score > -win ? WDL_BLESSED_LOSS : WDL_LOSS;
}

}  // namespace

bool probe_root(bool rule50, bool repeated, TablebaseRoot& root) {
    root.by_dtz = false;
    root.wdl = WDL_FAILED;
    root.dtz = 0;
    root.count = 0;
    if (popcount(board.occupied) > loaded_pieces || pos->castling || read_faulted.load(std::memory_order_relaxed))
        return false;
    struct Probe {
        Men m;
        unsigned fifty, ep;
        bool white, repeated, rule50;
        unsigned best;
        bool by_dtz, ranked;
        TbRootMoves* moves;
    };
    // About 100 kB, and the probe is for one thread at a time anyway.
    static TbRootMoves ranked;
    Probe probe{board_men(), pos->fifty_count, pos->ep_square,   board.side_to_move == White,
                repeated,    rule50,           TB_RESULT_FAILED, false,
                false,       &ranked};
    const auto read = [](void* context) {
        Probe& p = *static_cast<Probe*>(context);
        const Men& m = p.m;
        p.best = tb_probe_root(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights, m.pawns, p.fifty, 0,
                               p.ep, p.white, nullptr);
        p.by_dtz = p.best != TB_RESULT_FAILED &&
            tb_probe_root_dtz(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights, m.pawns, p.fifty, 0,
                              p.ep, p.white, p.repeated, p.rule50, p.moves);
        p.ranked = p.by_dtz ||
            tb_probe_root_wdl(m.white, m.black, m.kings, m.queens, m.rooks, m.bishops, m.knights, m.pawns, p.fifty, 0,
                              p.ep, p.white, p.rule50, p.moves);
    };
    if (!run_guarded(read, &probe)) {
        read_faulted.store(true, std::memory_order_relaxed);
        return false;
    }
    if (!probe.ranked) return false;
    root.by_dtz = probe.by_dtz;
    const unsigned best = probe.best;
    // Without a legal move there is nothing to rank: the root's own mate and
    // stalemate rules answer.
    root.count = int(ranked.size);
    if (root.count == 0) return false;
    for (int i = 0; i < root.count; ++i) {
        const TbRootMove& r = ranked.moves[i];
        root.moves[i] = {engine_move(r.move), r.tbRank, wdl_of_root_score(r.tbScore)};
    }
    std::stable_sort(root.moves, root.moves + root.count,
                     [](const TablebaseRootMove& a, const TablebaseRootMove& b) { return a.rank > b.rank; });
    root.wdl = root.moves[0].wdl;
    if (root.by_dtz) {
        const int dtz = int(TB_GET_DTZ(best));
        root.dtz = TB_GET_WDL(best) < TB_DRAW ? -dtz : dtz;
    }
    return true;
}
#endif
