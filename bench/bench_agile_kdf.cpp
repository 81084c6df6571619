// Agile password hashing (SHA-512, 100,000 rounds) against nettle's bare
// loop of the same rounds; the ratio counter is what to watch (aim: <= 1.1).
#include <benchmark/benchmark.h>
#include <nettle/sha2.h>

#include <chrono>
#include <cstring>

#include "o12_decrypt.h"

namespace {

// Derives a 64-byte digest from one fixed salt and password in two ways, through
// o12AgileHashPassword and through direct nettle calls. Two benchmarks time each way alone, and a
// third times both in turn and reports their quotient. That third one also compares the digests,
// so the ratio stands for equal work only while both sides use the same constants.
constexpr uint32_t kSpinCount = 100000;
constexpr uint32_t kHashSize = SHA512_DIGEST_SIZE;
const uint8_t kSalt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint16_t kPassword[] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
constexpr uint32_t kLength = sizeof kPassword / sizeof kPassword[0];

void library(uint8_t *out) {
  uint8_t work[4 + kHashSize], scratch[sizeof kSalt + 2 * kLength + kHashSize];
  // The digest lands behind a 4-byte prefix in work, hence the copy from work + 4. The scratch
  // area holds salt, password bytes and one digest: 16 + 16 + 64 = 96 bytes.
  o12AgileHashPassword(O12_HASH_SHA512, kHashSize, kSalt, sizeof kSalt, kPassword, kLength, kSpinCount, work, scratch);
  std::memcpy(out, work + 4, kHashSize);
}

void bare(uint8_t *out) {
  sha512_ctx ctx;
  sha512_init(&ctx);
  sha512_update(&ctx, sizeof kSalt, kSalt);
  uint8_t bytes[2 * kLength];
  for (uint32_t i = 0; i < kLength; ++i) {
    // Each UTF-16 unit is hashed low byte first, so 'p' (0x70) becomes 70 00.
    bytes[2 * i] = static_cast<uint8_t>(kPassword[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(kPassword[i] >> 8);
  }
  sha512_update(&ctx, sizeof bytes, bytes);
  uint8_t d[4 + kHashSize];
  sha512_digest(&ctx, kHashSize, d + 4);
  for (uint32_t i = 0; i < kSpinCount; ++i) {
    std::memcpy(d, &i, 4);  // little-endian on x86-64
    sha512_init(&ctx);
    sha512_update(&ctx, sizeof d, d);
    // The new digest overwrites the old one behind the counter, so the next round hashes 4 + 64 =
    // 68 bytes again.
    sha512_digest(&ctx, kHashSize, d + 4);
  }
  std::memcpy(out, d + 4, kHashSize);
}

void BM_AgileKdfLibrary(benchmark::State &state) {
  uint8_t out[kHashSize];
  for (auto _ : state) {
    library(out);
    benchmark::DoNotOptimize(out);
  }
}

void BM_AgileKdfBareNettle(benchmark::State &state) {
  uint8_t out[kHashSize];
  for (auto _ : state) {
    bare(out);
    benchmark::DoNotOptimize(out);
  }
}

// Both in one run, alternating, so that the ratio sees the same machine.
void BM_AgileKdfRatio(benchmark::State &state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  uint8_t a[kHashSize], b[kHashSize];
  for (auto _ : state) {
    const auto t0 = Clock::now();
    library(a);
    const auto t1 = Clock::now();
    bare(b);
    const auto t2 = Clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  // The inputs are constants, so comparing the digests of the last iteration is enough.
  if (std::memcmp(a, b, kHashSize) != 0) state.SkipWithError("the two loops disagree");
  state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(theirs.count());
}

BENCHMARK(BM_AgileKdfLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgileKdfBareNettle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgileKdfRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
