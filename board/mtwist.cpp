#include "board/mtwist.h"

namespace {

constexpr int MT_WORDS = 624;
constexpr int MT_MIDDLE = 397;
constexpr uint32_t MT_MATRIX = 0x9908b0df;
constexpr uint32_t MT_UPPER = 0x80000000;
constexpr uint32_t MT_LOWER = 0x7fffffff;

// The state is stored back to front: mt_words[623 - i] is element i of the
// usual MT19937 state, and words are taken from the top index down.
uint32_t mt_words[MT_WORDS];
int mt_left;

uint32_t& element(int i) { return mt_words[MT_WORDS - 1 - i]; }

void regenerate() {
    for (int i = 0; i < MT_WORDS; ++i) {
        const uint32_t y = (element(i) & MT_UPPER) | (element((i + 1) % MT_WORDS) & MT_LOWER);
        element(i) = element((i + MT_MIDDLE) % MT_WORDS) ^ (y >> 1) ^ ((y & 1) ? MT_MATRIX : 0);
    }
}

uint32_t temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >> 18;
    return y;
}

}  // namespace

void seed_key_generator(uint32_t seed) {
    element(0) = seed;
    for (int i = 1; i < MT_WORDS; ++i) element(i) = 69069u * element(i - 1);
    mt_left = MT_WORDS;
    regenerate();
}

// Each key passes over one word in the middle of a block; the key that
// reaches the bottom word mid-block gets a zero low half and forces a
// regeneration for the next one. The keys depend on exactly this sequence.
uint64_t draw_key() {
    uint32_t high;
    --mt_left;
    if (mt_left > 0) {
        --mt_left;
        high = mt_words[mt_left];
    } else if (mt_left == 0) {
        high = mt_words[0];
        regenerate();
        mt_left = MT_WORDS;
    } else {
        regenerate();
        mt_left = MT_WORDS - 1;
        high = mt_words[MT_WORDS - 1];
    }
    uint32_t low = 0;
    if (mt_left > 0)
        low = mt_words[--mt_left];
    else
        mt_left = -1;
    return uint64_t(temper(high)) << 32 | temper(low);
}
