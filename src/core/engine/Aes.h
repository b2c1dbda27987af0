// AES-256 block cipher with the CBC mode of operation, working in place on caller buffers.
// Used for the remembered password of the user configuration file and for enciphered service replies.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kAesBlockSize = 16;
constexpr size_t kAesKeySize = 32;

// Key schedule of a 32-byte key (15 round keys, 14 rounds) and the CBC chaining block.
struct AesContext {
    uint8_t round_keys[240];
    uint8_t chaining_block[kAesBlockSize];
};

// Expands `key` (32 bytes) and takes `iv` (16 bytes) as the first chaining block.
void AesInitContextIv(AesContext& ctx, const uint8_t* key, const uint8_t* iv);

// Enciphers / deciphers `length` bytes in place in 16-byte steps; the chain goes on across calls on
// the same context. A length that is not a multiple of 16 ends with a partial step: the remaining
// bytes are processed as a block filled up with zeros and only they are written back, so nothing
// past `length` is ever read or written.
void AesCbcEncrypt(AesContext& ctx, uint8_t* buffer, size_t length);
void AesCbcDecrypt(AesContext& ctx, uint8_t* buffer, size_t length);

// Deciphers a received buffer in place as one CBC chain under `key` and `iv`: the whole blocks, then
// a last partial block through a zero-filled block. Nothing happens for a null buffer.
void AesDecipherBuffer(const uint8_t* key, const uint8_t* iv, uint8_t* buffer, size_t length);
