// What a score means in games: the chances of a win, a draw and a loss for
// the side to move, fitted to the engine's own games at a fast clock
// (tools/wdl_fit.py), by the score and the material left on the board. A
// mate is a certain win or loss.
#pragma once

struct WinDrawLoss {
    int win, draw, loss;  // permille, summing to 1000
};

// Pawn 1, knight and bishop 3, rook 5, queen 9, both sides, as the model reads it.
int material_on_board();

WinDrawLoss win_draw_loss(int score, int material);
