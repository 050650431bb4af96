// A quick 128-bit digest of bytes (a picture's pixels, a rendering, a file): two pieces of
// content with the same digest are taken to be the same, so that what a print job draws again is
// encoded or made once, and a file only touched since it was read is told from one changed.
// Quick over megabytes; not meant to stand up to content made to collide.
#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

class QFile;

namespace contentdigest {

using Digest = std::array<std::uint64_t, 2>;

// The digest of size bytes, continuing the digest of bytes before them (or from the start).
Digest Of(const void* bytes, std::size_t size, const Digest& before = {});

// The digest of the whole of bytes, and of the whole of an open file read from its start (false
// when it cannot be read; the file is left at its start): the bytes of a file and the file have
// the same digest, so that what was written is told from a file that holds other bytes now.
Digest OfWhole(const QByteArray& bytes);
bool OfWhole(QFile& file, Digest* digest);

} // namespace contentdigest
