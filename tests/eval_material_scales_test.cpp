// Draw scales of the material table where the two sides' pawn counts differ:
// the stronger side's pawns pick the rule, the weaker side's pawns only count
// as none or some, and the colours mirror except for two knights.
#include <gtest/gtest.h>

#include <string>

#include "eval/material.h"
#include "tests/support/material_support.h"

namespace {

struct ScaledCase {
    const char* men;
    int value;
};

const ScaledCase SCALED_CASES[] = {
    // Rook and pawn against a minor keeps 7/10 however many pawns the minor
    // has: raw 116 (V2 113, V3 120 at phase 4).
    {"RPbpp", 81},
    {"rpBPP", -81},
    // Two knights against pawns: White keeps 3/10 with two pawns as with
    // one, Black nothing.
    {"NNpp", 122},
    {"nnPP", 0},
    // Rook and minor against rook and pawns: 1/10 for the side without pawns.
    {"RNrpp", 9},
    {"rnRPP", -9},
    // One pawn against two minors: 4/10; a second pawn lifts the scale.
    {"RPnd", 14},
    {"RPPnd", 150},
};

TEST(MaterialDrawScale, FollowsTheStrongerSidesPawns) {
    for (const ScaledCase& c : SCALED_CASES) EXPECT_EQ(material_table[signature(c.men) >> 8].value, c.value) << c.men;
}

}  // namespace
