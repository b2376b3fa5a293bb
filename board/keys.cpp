#include "board/keys.h"

#include "board/mtwist.h"

uint64_t side_key;
uint64_t castle_keys[16];

namespace {

uint64_t right_keys[4];
// A Chess960 right's rook file, by right and file; the corner files give 0.
uint64_t rook_file_keys[4][8];

// Linear in the rights, so XORing the key of the changed bits moves a
// position key from one set of rights to another.
void combine_castle_keys(const uint64_t single[4]) {
    for (int rights = 0; rights < 16; ++rights) {
        uint64_t key = 0;
        for (int i = 0; i < 4; ++i)
            if (rights & 1 << i) key ^= single[i];
        castle_keys[rights] = key;
    }
}

}  // namespace
uint64_t piece_keys[16][64];
uint64_t ep_keys[8];

void init_keys() {
    seed_key_generator(KEY_SEED);
    side_key = draw_key();
    for (auto& key : right_keys) key = draw_key();
    combine_castle_keys(right_keys);
    for (auto& row : piece_keys)
        for (auto& key : row) key = draw_key();
    for (auto& key : ep_keys) key = draw_key();
    for (int i = 0; i < 4; ++i)
        for (int file = 0; file < 8; ++file) rook_file_keys[i][file] = draw_key();
    for (int i = 0; i < 4; ++i) rook_file_keys[i][i & 1 ? 0 : 7] = 0;
}

void set_castle_keys(const int rook_files[4]) {
    uint64_t single[4];
    for (int i = 0; i < 4; ++i) single[i] = right_keys[i] ^ rook_file_keys[i][rook_files[i]];
    combine_castle_keys(single);
}
