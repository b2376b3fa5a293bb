/*
 * Turns the evaluation of the current position into text. evaluation_text() first runs the real
 * evaluate() for the score, then works the terms out a second time and appends each as a line to
 * one static buffer through add(). The final eval line comes from evaluate() and not from the
 * recomputed total, so a step changed in the evaluation has to be changed in add_full_breakdown()
 * too, or the two drift apart.
 */
#include "eval/explain.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "board/fen_writer.h"
#include "board/position.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/passed.h"
#include "eval/pieces.h"

// Indexed by ending_code() of the flags, so the order must match the ENDING_ codes that
// material.cpp stores there.
const char* const ENDING_NAMES[8] = {
    "none",
    "queens",
    "rooks",
    "bishops of the same colour",
    "bishops of opposite colours",
    "knights",
    "knight against bishop",
    "one pawn",
};

namespace {

// The text being written: a few dozen short lines.
char text[4096];
int text_length = 0;

[[gnu::format(printf, 1, 2)]] void add(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text + text_length, sizeof text - text_length, format, args);
    va_end(args);
    // vsnprintf returns the length the whole line needed, even when it was cut. Without the cap, a
    // 20-character line at 4090 would move the end to 4110, past the buffer; it stops at 4095 and
    // later lines add nothing.
    if (n > 0) text_length = std::min(text_length + n, int(sizeof text) - 1);
}

constexpr uint8_t BOTH_PIECES = MAT_WHITE_PIECES | MAT_BLACK_PIECES;

void add_packed(const char* name, PackedScore p) { add("%-24s (%d, %d)\n", name, opening_of(p), endgame_of(p)); }

void add_step(const char* name, int before, int after) {
    if (before != after)
        add("%-24s %d -> %d\n", name, before, after);
    else
        add("%-24s unchanged\n", name);
}

void add_material(const MaterialInfo& mat) {
    uint8_t f = pos->eval_flags;
    // Read after the material lookup, which clears this bit once the armies fit the table again;
    // if still set, the value is the plain piece count.
    bool outside = pos->material_index & MATERIAL_OUTSIDE;
    add("%-24s %d%s\n", "material", mat.value, outside ? " (outside the table: piece count)" : "");
    add("%-24s %d/128\n", "scale", mat.scale);
    add("%-24s %d\n", "phase", phase_of(pos->material_index));
    // A lone minor with few pawns does not count as pieces, so "none" can appear beside "white
    // lone minor".
    const char* pieces = (f & BOTH_PIECES) == BOTH_PIECES ? "both"
        : f & MAT_WHITE_PIECES                            ? "white"
        : f & MAT_BLACK_PIECES                            ? "black"
                                                          : "none";
    add("%-24s 0x%02x: pieces %s, ending %s%s%s%s\n", "flags", f, pieces, ENDING_NAMES[ending_code(f)],
        f & MAT_WHITE_LONE_MINOR ? ", white lone minor" : "", f & MAT_BLACK_LONE_MINOR ? ", black lone minor" : "",
        f & MAT_KBNK ? ", bishop and knight mate" : "");
}

void add_pawn_entry(const PawnEntry* e) {
    add_packed("pawn structure", e->pawn_score);
    add("%-24s white %d, black %d\n", "king shelter", opening_of(e->white_shelter), opening_of(e->black_shelter));
    add("%-24s white 0x%02x, black 0x%02x\n", "passed files", e->white_passed_files, e->black_passed_files);
    add("%-24s white %d, black %d (of 64)\n", "draw factors", e->white_draw_factor, e->black_draw_factor);
}

// Recomputes the terms of the full evaluation through the same functions the
// evaluation calls, writing each step.
void add_full_breakdown(const MaterialInfo& mat, PawnEntry* entry) {
    PackedScore pieces = evaluate_pieces(entry);
    PackedScore passed = evaluate_passed_pawns(entry);
    add_packed("pieces and king safety", pieces);
    add_packed("passed pawns", passed);
    PackedScore w = pos->psq_score + entry->pawn_score + pieces + passed;
    add_packed("positional sum", w);
    int blended = blend_phase(w, phase_of(pos->material_index));
    // The blend is still times 32 here: halves (40, 10) at phase 24 give 1040, shown as 32.
    // scaled_score() takes the undivided number.
    add("%-24s %d\n", "blended by phase", blended / 32);
    int o = scaled_score(mat.value, blended, mat.scale);
    add("%-24s %d\n", "scaled total", o);
    // Only the leading side's factor counts: 150 with a white factor of 16 loses 100 * 16 / 64 and
    // becomes 125.
    int next = apply_draw_factors(o, entry->white_draw_factor, entry->black_draw_factor);
    add_step("after draw factors", o, next);
    o = next;
    uint8_t f = pos->eval_flags;
    if (f & MAT_KBNK) {
        next = kbnk_corner(o);
        add_step("corner rule", o, next);
        o = next;
    }
    // Unchanged up to 50 plies; at 82 the factor is 32/64, which halves the score.
    next = fifty_move_scale(o, pos->fifty_count);
    char fifty[32];
    std::snprintf(fifty, sizeof fifty, "fifty moves (%d plies)", pos->fifty_count);
    add_step(fifty, o, next);
    o = next;
    if (f & (MAT_WHITE_LONE_MINOR | MAT_BLACK_LONE_MINOR)) {
        next = lone_minor_draws(o);
        add_step("lone-minor draws", o, next);
        o = next;
    }
    add("%-24s %d\n", "total (White's view)", o);
}

}  // namespace

const char* evaluation_text() {
    text_length = 0;
    text[0] = '\0';
    // Bypass the cached score, and leave the cache as the search knew it.
    EvalCacheEntry& slot = eval_cache_slot(pos->hash_key);
    // A copy, because slot is a reference into the cache and the entry is about to be overwritten.
    const EvalCacheEntry saved = slot;
    // The complement differs from the real key in every bit, so the entry cannot match this
    // position.
    slot.key_high = ~uint32_t(pos->hash_key >> 32);
    evaluate(EVAL_WIDE_LO, EVAL_WIDE_HI, 0);
    slot = saved;
    const int score = pos->eval_score;
    char fen[FEN_TEXT_SIZE];
    write_fen(fen);
    add("%-24s %s\n", "position", fen);
    add("%-24s %s\n", "side to move", board.side_to_move == White ? "white" : "black");
    MaterialInfo mat = material_lookup();
    add_material(mat);
    add_packed("piece-square sum", pos->psq_score);
    PawnEntry* entry = current_pawn_entry();
    add_pawn_entry(entry);
    if (phase_of(pos->material_index) == 0)
        add("pawn ending: scored by the king-and-pawn rules\n");
    else
        add_full_breakdown(mat, entry);
    add("eval %d\n", score);
    return text;
}
