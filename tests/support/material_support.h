// Material signatures written as letters, for the material-table tests.
#pragma once

#include <string>

#include "eval/material.h"

// Upper case White, lower case Black; B/b a light-squared bishop, D/d a
// dark-squared one; kings implicit.
inline MaterialIndex signature(const std::string& men) {
    MaterialIndex m = 0;
    for (char c : men) {
        int code = 0;
        switch (c | 0x20) {
        case 'p': code = PAWN; break;
        case 'n': code = KNIGHT; break;
        case 'b': code = BISHOP_LIGHT; break;
        case 'd': code = BISHOP_DARK; break;
        case 'r': code = ROOK; break;
        case 'q': code = QUEEN; break;
        }
        if (c >= 'a') code += BLACK_OFFSET;
        m += MATERIAL_WEIGHT[code];
    }
    return m;
}
