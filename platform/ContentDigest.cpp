/*
 * Hashes bytes in four 64-bit lanes, seeded from the digest before and folded with the length into
 * two words. Whole contents go through Of in chunks of kChunk, each digest seeding the next. Since
 * every call mixes in its own length, cutting the same bytes elsewhere changes the result, so both
 * OfWhole functions must cut alike.
 */
#include "ContentDigest.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace contentdigest {

namespace {

constexpr std::uint64_t kPrime1 = 0x9e3779b185ebca87u;
constexpr std::uint64_t kPrime2 = 0xc2b2ae3d27d4eb4fu;
constexpr std::uint64_t kPrime3 = 0x165667b19e3779f9u;

std::uint64_t Rotate(std::uint64_t x, int bits)
{
    // bits must stay within 1 to 63: at 0 the right shift would be by 64, which is undefined.
    return (x << bits) | (x >> (64 - bits));
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word)
{
    return Rotate(lane + word * kPrime2, 31) * kPrime1;
}

// Every bit of the input moves every bit of the output.
std::uint64_t Avalanche(std::uint64_t x)
{
    x ^= x >> 33;
    x *= kPrime2;
    x ^= x >> 29;
    x *= kPrime3;
    x ^= x >> 32;
    return x;
}

} // namespace

Digest Of(const void* bytes, std::size_t size, const Digest& before)
{
    const auto* at = static_cast<const unsigned char*>(bytes);
    std::uint64_t lane[4] = {before[0] + kPrime1 + kPrime2, before[1] + kPrime2,
                             before[0] ^ kPrime3, before[1] - kPrime1};
    std::size_t i = 0;
    // Four words at a time, one a lane: the lanes run side by side.
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word;
            // Copied because at + i may not be aligned for a 64-bit read.
            std::memcpy(&word, at + i + 8 * k, 8);
            lane[k] = Round(lane[k], word);
        }
    std::uint64_t tail = 0;
    for (int shift = 0; i < size; ++i, shift = (shift + 8) % 64) {
        tail ^= std::uint64_t(at[i]) << shift;
        if (shift == 56 || i + 1 == size) {
            // With size 45, bytes 32 to 39 go into lane 3 (39 % 4) and bytes 40 to 44 into lane 0
            // (44 % 4).
            lane[i % 4] = Round(lane[i % 4], tail);
            tail = 0;
        }
    }
    // One zero byte and five both feed a zero tail to lane 0; only the length tells them apart.
    const std::uint64_t length = std::uint64_t(size) * kPrime3;
    return {Avalanche(Rotate(lane[0], 1) + Rotate(lane[1], 7) + Rotate(lane[2], 12) +
                      Rotate(lane[3], 18) + length),
            Avalanche(lane[0] ^ Rotate(lane[1], 23) ^ Rotate(lane[2], 41) ^ lane[3] ^ ~length)};
}

namespace {

// Whole contents are taken a chunk at a time, alike from memory and from a file.
constexpr qint64 kChunk = 1 << 20;

} // namespace

Digest OfWhole(const QByteArray& bytes)
{
    Digest digest = Of(nullptr, 0);
    for (qint64 at = 0; at < bytes.size(); at += kChunk)
        digest =
            Of(bytes.constData() + at, std::size_t(std::min(kChunk, bytes.size() - at)), digest);
    return digest;
}

bool OfWhole(QFile& file, Digest* digest)
{
    *digest = Of(nullptr, 0);
    if (!file.seek(0))
        return false;
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        qint64 filled = 0;
        // A read may give less than asked, and hashing it as it came would shift the cuts.
        while (filled < kChunk) {
            const qint64 got = file.read(chunk.data() + filled, kChunk - filled);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            filled += got;
        }
        if (filled > 0)
            *digest = Of(chunk.constData(), std::size_t(filled), *digest);
        // A file of exactly kChunk bytes ends on an empty second round, which adds nothing to the
        // digest.
        if (filled < kChunk)
            break;
    }
    return file.seek(0);
}

} // namespace contentdigest
