// MT19937 with the fixed seed the hash keys are drawn from.
#pragma once

#include <cstdint>

constexpr uint32_t KEY_SEED = 0x934b29cf;

void seed_key_generator(uint32_t seed);
uint64_t draw_key();
