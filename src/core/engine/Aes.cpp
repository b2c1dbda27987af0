// AES-256 (14 rounds) on a byte-oriented state, with lookup tables for the finite-field products
// that MixColumns and its inverse need, and the CBC chaining around it.
#include "core/engine/Aes.h"

#include <array>
#include <cstring>

namespace {

// AES-256 has 14 rounds and a key of 8 four-byte words (32 bytes), so the schedule expands to 4 *
// 15 = 60 words, or 240 bytes: one 16-byte round key for each of the 15 AddRoundKey calls.
constexpr int kRounds = 14;
constexpr int kKeyWords = 8;

// The standard AES substitution box; kInvSbox is derived from it, so only this table has to be
// right.
constexpr uint8_t kSbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Round constants indexed by i / kKeyWords. The expansion reaches only indices 1 to 7 (i = 8, 16,
// ..., 56), so entry 0 is never read.
constexpr uint8_t kRcon[8] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

// Multiplies by x in GF(2^8): shift left and, when the top bit falls out, reduce by the AES
// polynomial, whose low byte is 0x1b. For example, 0x57 gives 0xae and 0x80 gives 0x1b.
constexpr uint8_t XTime(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add over y's bits, with XOR as the addition: 0x57 times 0x13 = 0x57 ^ 0xae ^ 0x07 =
// 0xfe, taking x once, twice and sixteen times.
constexpr uint8_t Multiply(uint8_t x, uint8_t y) {
    uint8_t result = 0;
    while (y) {
        if (y & 1)
            result ^= x;
        x = XTime(x);
        y >>= 1;
    }
    return result;
}

constexpr std::array<uint8_t, 256> InverseSbox() {
    std::array<uint8_t, 256> inv{};
    for (int i = 0; i < 256; ++i)
        inv[kSbox[i]] = static_cast<uint8_t>(i);
    return inv;
}

// Built at compile time, so MixColumns and its inverse need only table lookups.
constexpr std::array<uint8_t, 256> ProductTable(uint8_t factor) {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = Multiply(static_cast<uint8_t>(i), factor);
    return table;
}

constexpr std::array<uint8_t, 256> kInvSbox = InverseSbox();
constexpr std::array<uint8_t, 256> kMul2 = ProductTable(2);
constexpr std::array<uint8_t, 256> kMul3 = ProductTable(3);
constexpr std::array<uint8_t, 256> kMul9 = ProductTable(9);
constexpr std::array<uint8_t, 256> kMul11 = ProductTable(11);
constexpr std::array<uint8_t, 256> kMul13 = ProductTable(13);
constexpr std::array<uint8_t, 256> kMul14 = ProductTable(14);

// The state is kept column by column, as the bytes of the block: s[4 * column + row].
void AddRoundKey(uint8_t* s, const uint8_t* roundKey) {
    for (int i = 0; i < 16; ++i)
        s[i] ^= roundKey[i];
}

// SubBytes and ShiftRows in one pass: row r moves r columns to the left.
void SubShiftRows(uint8_t* s) {
    // Writes into t rather than in place, because each output byte reads a byte of another column
    // that may already have been overwritten. Row 1 of column 0, for example, comes from column 1.
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * c + r] = kSbox[s[4 * ((c + r) % 4) + r]];
    std::memcpy(s, t, 16);
}

// The exact inverse of SubShiftRows: after the inverse substitution, the byte at column c moves
// back to column (c + r) % 4.
void InvSubShiftRows(uint8_t* s) {
    uint8_t t[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            t[4 * ((c + r) % 4) + r] = kInvSbox[s[4 * c + r]];
    std::memcpy(s, t, 16);
}

void MixColumns(uint8_t* s) {
    for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = kMul2[a0] ^ kMul3[a1] ^ a2 ^ a3;
        col[1] = a0 ^ kMul2[a1] ^ kMul3[a2] ^ a3;
        col[2] = a0 ^ a1 ^ kMul2[a2] ^ kMul3[a3];
        col[3] = kMul3[a0] ^ a1 ^ a2 ^ kMul2[a3];
    }
}

void InvMixColumns(uint8_t* s) {
    for (int c = 0; c < 4; ++c) {
        uint8_t* col = s + 4 * c;
        const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = kMul14[a0] ^ kMul11[a1] ^ kMul13[a2] ^ kMul9[a3];
        col[1] = kMul9[a0] ^ kMul14[a1] ^ kMul11[a2] ^ kMul13[a3];
        col[2] = kMul13[a0] ^ kMul9[a1] ^ kMul14[a2] ^ kMul11[a3];
        col[3] = kMul11[a0] ^ kMul13[a1] ^ kMul9[a2] ^ kMul14[a3];
    }
}

void EncryptBlock(const uint8_t* roundKeys, uint8_t* s) {
    AddRoundKey(s, roundKeys);
    for (int round = 1; round < kRounds; ++round) {
        SubShiftRows(s);
        MixColumns(s);
        AddRoundKey(s, roundKeys + 16 * round);
    }
    SubShiftRows(s);
    AddRoundKey(s, roundKeys + 16 * kRounds);
}

// The straight inverse cipher: round keys are used last to first, and InvMixColumns follows
// AddRoundKey, so the encryption schedule serves without a transformed decryption schedule.
void DecryptBlock(const uint8_t* roundKeys, uint8_t* s) {
    AddRoundKey(s, roundKeys + 16 * kRounds);
    for (int round = kRounds - 1; round > 0; --round) {
        InvSubShiftRows(s);
        AddRoundKey(s, roundKeys + 16 * round);
        InvMixColumns(s);
    }
    InvSubShiftRows(s);
    AddRoundKey(s, roundKeys);
}

// CBC: the plain block is XORed with the previous cipher block (the IV at first), and the
// encrypted result becomes the next chaining block.
void EncryptStep(AesContext& ctx, uint8_t* block) {
    for (size_t i = 0; i < kAesBlockSize; ++i)
        block[i] ^= ctx.chaining_block[i];
    EncryptBlock(ctx.round_keys, block);
    std::memcpy(ctx.chaining_block, block, kAesBlockSize);
}

// The cipher block is saved before the in-place decryption overwrites it, since it is the chaining
// value for the next block.
void DecryptStep(AesContext& ctx, uint8_t* block) {
    uint8_t cipher[kAesBlockSize];
    std::memcpy(cipher, block, kAesBlockSize);
    DecryptBlock(ctx.round_keys, block);
    for (size_t i = 0; i < kAesBlockSize; ++i)
        block[i] ^= ctx.chaining_block[i];
    std::memcpy(ctx.chaining_block, cipher, kAesBlockSize);
}

template <void (*Step)(AesContext&, uint8_t*)>
void RunChain(AesContext& ctx, uint8_t* buffer, size_t length) {
    if (!buffer)
        return;
    // For length 20, whole is 16 and rest is 4: one full block runs, then the 4 trailing bytes are
    // zero-padded into a temporary block, run through the step, and only those 4 bytes are written
    // back. The chaining block carries over between calls, so successive calls continue one chain.
    const size_t whole = length - length % kAesBlockSize;
    for (size_t offset = 0; offset < whole; offset += kAesBlockSize)
        Step(ctx, buffer + offset);
    if (const size_t rest = length - whole) {
        uint8_t block[kAesBlockSize] = {};
        std::memcpy(block, buffer + whole, rest);
        Step(ctx, block);
        std::memcpy(buffer + whole, block, rest);
    }
}

} // namespace

// Every eighth word gets rotate, substitute and round constant, and the word four after it gets
// only the substitution. Each new word is that result XORed with the word eight back. The chaining
// block starts as the IV, so a new chain needs a new initialisation.
void AesInitContextIv(AesContext& ctx, const uint8_t* key, const uint8_t* iv) {
    uint8_t* w = ctx.round_keys;
    std::memcpy(w, key, kAesKeySize);
    for (int i = kKeyWords; i < 4 * (kRounds + 1); ++i) {
        uint8_t t[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
        if (i % kKeyWords == 0) {
            const uint8_t first = t[0];
            t[0] = kSbox[t[1]] ^ kRcon[i / kKeyWords];
            t[1] = kSbox[t[2]];
            t[2] = kSbox[t[3]];
            t[3] = kSbox[first];
        } else if (i % kKeyWords == 4) {
            for (uint8_t& b : t)
                b = kSbox[b];
        }
        for (int j = 0; j < 4; ++j)
            w[4 * i + j] = w[4 * (i - kKeyWords) + j] ^ t[j];
    }
    std::memcpy(ctx.chaining_block, iv, kAesBlockSize);
}

void AesCbcEncrypt(AesContext& ctx, uint8_t* buffer, size_t length) {
    RunChain<EncryptStep>(ctx, buffer, length);
}

void AesCbcDecrypt(AesContext& ctx, uint8_t* buffer, size_t length) {
    RunChain<DecryptStep>(ctx, buffer, length);
}

// A fresh context per call, so each buffer is deciphered as its own chain starting from iv; a null
// buffer is left alone.
void AesDecipherBuffer(const uint8_t* key, const uint8_t* iv, uint8_t* buffer, size_t length) {
    if (!buffer)
        return;
    AesContext ctx;
    AesInitContextIv(ctx, key, iv);
    AesCbcDecrypt(ctx, buffer, length);
}
