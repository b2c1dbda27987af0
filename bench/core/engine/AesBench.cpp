// Throughput of the AES-256-CBC cipher over 1 MiB, enciphering and deciphering in place.
#include "core/engine/Aes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kBufferSize = 1 << 20;

void Prepare(AesContext& ctx, std::vector<uint8_t>& buffer) {
    // Key and IV come from fixed arithmetic patterns, so every run ciphers the same input under
    // the same key.
    uint8_t key[kAesKeySize], iv[kAesBlockSize];
    for (size_t i = 0; i < kAesKeySize; ++i)
        key[i] = static_cast<uint8_t>(i * 7 + 1);
    for (size_t i = 0; i < kAesBlockSize; ++i)
        iv[i] = static_cast<uint8_t>(i * 13 + 5);
    AesInitContextIv(ctx, key, iv);
    buffer.resize(kBufferSize);
    // 1 MiB is a whole number of 16-byte AES blocks, so no padding enters the measurement.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
}

void BM_AesCbcEncrypt1MiB(benchmark::State& state) {
    AesContext ctx;
    std::vector<uint8_t> buffer;
    Prepare(ctx, buffer);
    for (auto _ : state) {
        // Works in place: each iteration enciphers the previous iteration's output.
        AesCbcEncrypt(ctx, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_AesCbcEncrypt1MiB);

void BM_AesCbcDecrypt1MiB(benchmark::State& state) {
    AesContext ctx;
    std::vector<uint8_t> buffer;
    Prepare(ctx, buffer);
    for (auto _ : state) {
        // Deciphers the plain pattern as if it were ciphertext; the work per block does not depend
        // on the bytes.
        AesCbcDecrypt(ctx, buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(BM_AesCbcDecrypt1MiB);

} // namespace
