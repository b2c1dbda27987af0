/*
 * Tests the AES CBC routines against fixed vectors and against an OpenSSL-backed helper, on bytes
 * from seeded generators so every run sees the same data. The local helpers set up an AesContext
 * with key and IV, then cipher a copy of the data in place. A context must be initialised before
 * AesCbcEncrypt or AesCbcDecrypt use it, and it carries the chaining block from one call to the
 * next.
 */
#include "core/engine/Aes.h"

#include "support/TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

const uint8_t* Bytes(const QByteArray& data) {
    return reinterpret_cast<const uint8_t*>(data.constData());
}

uint8_t* Bytes(QByteArray& data) {
    return reinterpret_cast<uint8_t*>(data.data());
}

// data is taken by value, so the caller's array stays unchanged and the ciphered copy is returned.
QByteArray Encrypt(const QByteArray& key, const QByteArray& iv, QByteArray data) {
    AesContext ctx;
    AesInitContextIv(ctx, Bytes(key), Bytes(iv));
    AesCbcEncrypt(ctx, Bytes(data), data.size());
    return data;
}

QByteArray Decrypt(const QByteArray& key, const QByteArray& iv, QByteArray data) {
    AesContext ctx;
    AesInitContextIv(ctx, Bytes(key), Bytes(iv));
    AesCbcDecrypt(ctx, Bytes(data), data.size());
    return data;
}

QByteArray RandomBytes(QRandomGenerator& rng, int size) {
    QByteArray data(size, '\0');
    // bounded(256) yields 0 to 255, covering every byte value.
    for (char& c : data)
        c = static_cast<char>(rng.bounded(256));
    return data;
}

} // namespace

TEST(Aes, PublishedVectors) {
    struct Case {
        const char* name;
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher;
    };
    // The 32-byte keys select AES-256. Each case is checked in both directions, and the second
    // runs four blocks through the chain.
    const Case cases[] = {
        {"single block, zero chaining block",
         "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
        {"CBC, four blocks", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encrypt(Hex(c.key), Hex(c.iv), Hex(c.plain)).toHex(), QByteArray(c.cipher)) << c.name;
        EXPECT_EQ(Decrypt(Hex(c.key), Hex(c.iv), Hex(c.cipher)).toHex(), QByteArray(c.plain)) << c.name;
    }
}

TEST(Aes, ChainContinuesAcrossCalls) {
    QRandomGenerator rng(7);
    const QByteArray key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16);
    const QByteArray plain = RandomBytes(rng, 96);
    const QByteArray whole = Encrypt(key, iv, plain);
    // Every split sums to 96 bytes, and each part is a whole number of 16-byte blocks. The result
    // matches one call over all 96 bytes only if the context keeps the last cipher block between
    // calls.
    const QList<QList<int>> splits = {{16, 16, 16, 16, 16, 16}, {32, 64}, {48, 16, 32}, {80, 16}};
    for (const QList<int>& split : splits) {
        AesContext enc, dec;
        AesInitContextIv(enc, Bytes(key), Bytes(iv));
        AesInitContextIv(dec, Bytes(key), Bytes(iv));
        QByteArray data = plain;
        int offset = 0;
        for (int part : split) {
            AesCbcEncrypt(enc, Bytes(data) + offset, part);
            offset += part;
        }
        EXPECT_EQ(data, whole);
        offset = 0;
        for (int part : split) {
            AesCbcDecrypt(dec, Bytes(data) + offset, part);
            offset += part;
        }
        EXPECT_EQ(data, plain);
    }
}

TEST(Aes, AgreesWithOpenSslOnRandomData) {
    QRandomGenerator rng(2024);
    // The sizes run from a single block to past 65536 bytes. All are multiples of 16, so no
    // partial block arises here.
    for (int size : {16, 32, 4096, 65536 + 48}) {
        const QByteArray key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16);
        const QByteArray plain = RandomBytes(rng, size);
        const QByteArray cipher = Encrypt(key, iv, plain);
        EXPECT_EQ(cipher, OpenSslAesCbc(false, key, iv, plain)) << size;
        EXPECT_EQ(Decrypt(key, iv, cipher), plain) << size;
        EXPECT_EQ(OpenSslAesCbc(true, key, iv, cipher), plain) << size;
    }
}

TEST(Aes, DecipherBufferTakesAPartialLastBlockAsZeroFilled) {
    QRandomGenerator rng(99);
    const QByteArray key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16);
    for (int length : {0, 8, 16, 40, 47, 48}) {
        const QByteArray received = RandomBytes(rng, length);
        // The reference: the same bytes filled up with zeros to whole blocks, deciphered by openssl.
        QByteArray padded = received;
        // Pads up to the next multiple of 16: length 40 gets 8 zero bytes to reach 48, and 47 gets
        // 1. Lengths 0 and 48 get none, because the outer modulo turns 16 into 0.
        padded.append(QByteArray((16 - length % 16) % 16, '\0'));
        const QByteArray expected = length ? OpenSslAesCbc(true, key, iv, padded).left(length) : QByteArray();

        // Sentinel bytes after the buffer must stay as they were.
        QByteArray buffer = received + QByteArray(16, '\x5a');
        AesDecipherBuffer(Bytes(key), Bytes(iv), Bytes(buffer), length);
        EXPECT_EQ(buffer.left(length), expected) << length;
        EXPECT_EQ(buffer.mid(length), QByteArray(16, '\x5a')) << length;
    }
    // A null buffer with a nonzero length is only called, so this passes as long as the call
    // returns.
    AesDecipherBuffer(Bytes(key), Bytes(iv), nullptr, 40);
}

TEST(Aes, PartialEncryptStepNeverWritesPastTheLength) {
    QRandomGenerator rng(5);
    const QByteArray key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16);
    const QByteArray plain = RandomBytes(rng, 21);
    QByteArray buffer = plain + QByteArray(16, '\x5a');
    AesContext ctx;
    AesInitContextIv(ctx, Bytes(key), Bytes(iv));
    AesCbcEncrypt(ctx, Bytes(buffer), 21);
    // 21 bytes plus 11 zeros make two whole blocks. The 21 ciphered bytes must equal the first 21
    // of that 32-byte result, so the partial last block is ciphered as if zero-filled.
    QByteArray padded = plain + QByteArray(11, '\0');
    EXPECT_EQ(buffer.left(21), Encrypt(key, iv, padded).left(21));
    EXPECT_EQ(buffer.mid(21), QByteArray(16, '\x5a'));
}
