#include "board/keys.h"

#include "board/mtwist.h"

uint64_t side_key;
uint64_t castle_keys[16];
uint64_t piece_keys[16][64];
uint64_t ep_keys[8];

void init_keys() {
    seed_key_generator(KEY_SEED);
    side_key = draw_key();
    for (int right = 1; right <= 8; right <<= 1) castle_keys[right] = draw_key();
    // Linear in the rights, so XORing the key of the changed bits moves a
    // position key from one set of rights to another.
    castle_keys[0] = 0;
    for (int rights = 1; rights < 16; ++rights) {
        uint64_t key = 0;
        for (int right = 1; right <= 8; right <<= 1)
            if (rights & right) key ^= castle_keys[right];
        castle_keys[rights] = key;
    }
    for (auto& row : piece_keys)
        for (auto& key : row) key = draw_key();
    for (auto& key : ep_keys) key = draw_key();
}
