// A quick 128-bit digest of bytes (a picture's pixels, a rendering): two pieces of content with
// the same digest are taken to be the same, so that what a print job draws again is encoded or
// made once. Quick over megabytes; not meant to stand up to content made to collide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace contentdigest {

using Digest = std::array<std::uint64_t, 2>;

// The digest of size bytes, continuing the digest of bytes before them (or from the start).
Digest Of(const void* bytes, std::size_t size, const Digest& before = {});

} // namespace contentdigest
