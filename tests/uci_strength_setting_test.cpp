// The rating scale of the strength limit: a higher rating never gets fewer
// nodes, less attention or (but where the weak player gives way to the
// hurried engine) a larger error, and the top of the scale is the full engine.
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "engine/strength.h"

TEST(StrengthSetting, StrongerRatingsGetMoreNodesAndSmallerErrors) {
    StrengthSetting previous = strength_setting(MIN_ELO);
    EXPECT_GT(previous.nodes, 0u);
    EXPECT_GT(previous.error, 0);
    EXPECT_LT(previous.attention, 100);
    for (int elo = MIN_ELO + 1; elo < MAX_ELO; ++elo) {
        const StrengthSetting s = strength_setting(elo);
        EXPECT_GE(s.nodes, previous.nodes) << elo;
        EXPECT_GE(s.attention, previous.attention) << elo;
        EXPECT_EQ(s.attention == 100, elo >= WEAK_PLAYER_ELO) << elo;
        if (elo != WEAK_PLAYER_ELO) {
            EXPECT_LE(s.error, previous.error) << elo;
        }
        previous = s;
    }
    // Ratings outside the range are those of its ends.
    EXPECT_EQ(strength_setting(0).nodes, strength_setting(MIN_ELO).nodes);
    EXPECT_EQ(strength_setting(MIN_ELO - 500).error, strength_setting(MIN_ELO).error);
}

TEST(StrengthSetting, TopOfTheScaleIsNotLimited) {
    limit_strength = true;
    strength_elo = MAX_ELO;
    start_strength_limit();
    EXPECT_FALSE(strength_limited);
    EXPECT_EQ(strength_lines(), 1);
    strength_elo = MIN_ELO;
    start_strength_limit();
    EXPECT_TRUE(strength_limited);
    EXPECT_GT(strength_lines(), 1);
    limit_strength = false;
    start_strength_limit();
    EXPECT_FALSE(strength_limited);
    strength_elo = MAX_ELO;
}
