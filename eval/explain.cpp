#include "eval/explain.h"

#include <cstdio>

#include "board/fen_writer.h"
#include "board/position.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pieces.h"

const char* const ENDING_NAMES[8] = {
    "none", "queens", "rooks", "bishops of the same colour", "bishops of opposite colours",
    "knights", "knight against bishop", "one pawn",
};

namespace {

constexpr uint8_t BOTH_PIECES = MAT_WHITE_PIECES | MAT_BLACK_PIECES;

void print_packed(const char* name, PackedScore p) {
    std::printf("%-24s (%d, %d)\n", name, opening_of(p), endgame_of(p));
}

void print_step(const char* name, int before, int after) {
    if (before != after) std::printf("%-24s %d -> %d\n", name, before, after);
    else std::printf("%-24s unchanged\n", name);
}

void print_material(const MaterialInfo& mat) {
    uint8_t f = pos->eval_flags;
    bool outside = pos->material_index & MATERIAL_OUTSIDE;
    std::printf("%-24s %d%s\n", "material", mat.value, outside ? " (outside the table: piece count)" : "");
    std::printf("%-24s %d/128\n", "scale", mat.scale);
    std::printf("%-24s %d\n", "phase", phase_of(pos->material_index));
    const char* pieces = (f & BOTH_PIECES) == BOTH_PIECES ? "both"
                         : f & MAT_WHITE_PIECES       ? "white"
                         : f & MAT_BLACK_PIECES       ? "black"
                                                      : "none";
    std::printf("%-24s 0x%02x: pieces %s, ending %s%s%s%s\n", "flags", f, pieces, ENDING_NAMES[ending_code(f)],
                f & MAT_WHITE_LONE_MINOR ? ", white lone minor" : "",
                f & MAT_BLACK_LONE_MINOR ? ", black lone minor" : "", f & MAT_KBNK ? ", bishop and knight mate" : "");
}

void print_pawn_entry(const PawnEntry* e) {
    print_packed("pawn structure", e->pawn_score);
    std::printf("%-24s white %d, black %d\n", "king shelter", opening_of(e->white_shelter),
                opening_of(e->black_shelter));
    std::printf("%-24s white 0x%02x, black 0x%02x\n", "passed files", e->white_passed_files, e->black_passed_files);
    std::printf("%-24s white %d, black %d (of 64)\n", "draw factors", e->white_draw_factor, e->black_draw_factor);
}

// Recomputes the terms of the full evaluation through the same functions the
// evaluation calls, printing each step.
void print_full_breakdown(const MaterialInfo& mat, PawnEntry* entry) {
    PackedScore pieces = evaluate_pieces(entry);
    PackedScore passed = evaluate_passed_pawns(entry);
    print_packed("pieces and king safety", pieces);
    print_packed("passed pawns", passed);
    PackedScore w = pos->psq_score + entry->pawn_score + pieces + passed;
    print_packed("positional sum", w);
    int blended = blend_phase(w, phase_of(pos->material_index));
    std::printf("%-24s %d\n", "blended by phase", blended / 32);
    int o = scaled_score(mat.value, blended, mat.scale);
    std::printf("%-24s %d\n", "scaled total", o);
    int next = apply_draw_factors(o, entry->white_draw_factor, entry->black_draw_factor);
    print_step("after draw factors", o, next);
    o = next;
    uint8_t f = pos->eval_flags;
    if (f & MAT_KBNK) {
        next = kbnk_corner(o);
        print_step("corner rule", o, next);
        o = next;
    }
    next = fifty_move_scale(o, pos->fifty_count);
    char fifty[32];
    std::snprintf(fifty, sizeof fifty, "fifty moves (%d plies)", pos->fifty_count);
    print_step(fifty, o, next);
    o = next;
    if (f & (MAT_WHITE_LONE_MINOR | MAT_BLACK_LONE_MINOR)) {
        next = lone_minor_draws(o);
        print_step("lone-minor draws", o, next);
        o = next;
    }
    std::printf("%-24s %d\n", "total (White's view)", o);
}

}  // namespace

void print_evaluation() {
    // Bypass the cached score, and leave the cache as the search knew it.
    EvalCacheEntry& slot = eval_cache_slot(pos->hash_key);
    const EvalCacheEntry saved = slot;
    slot.key_high = ~uint32_t(pos->hash_key >> 32);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    slot = saved;
    const int score = pos->eval_score;
    char fen[FEN_TEXT_SIZE];
    write_fen(fen);
    std::printf("%-24s %s\n", "position", fen);
    std::printf("%-24s %s\n", "side to move", board.side_to_move == White ? "white" : "black");
    MaterialInfo mat = material_lookup();
    print_material(mat);
    print_packed("piece-square sum", pos->psq_score);
    PawnEntry* entry = current_pawn_entry();
    print_pawn_entry(entry);
    if (phase_of(pos->material_index) == 0) std::printf("pawn ending: scored by the king-and-pawn rules\n");
    else print_full_breakdown(mat, entry);
    std::printf("eval %d\n", score);
    std::fflush(stdout);
}
