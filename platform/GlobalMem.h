// A movable memory block that is handed from owner to owner: the program's form of a block of
// global memory (packed bitmaps, decoded pictures, clipboard and scanner data).
//
// A CGlobalMem owns its bytes; it is moved, never copied implicitly. An empty CGlobalMem is the
// null handle. Allocation never throws: a request that cannot be met (or is larger than
// kMaxSize) gives an empty block, which callers report as "out of memory".
#pragma once

#include "WinTypes.h"

#include <cstddef>

class CGlobalMem {
public:
    // Largest block the program hands out (1 GiB); larger requests fail like a full memory.
    static constexpr std::size_t kMaxSize = std::size_t(1) << 30;

    CGlobalMem() noexcept = default;
    CGlobalMem(CGlobalMem&& other) noexcept;
    CGlobalMem& operator=(CGlobalMem&& other) noexcept;
    CGlobalMem(const CGlobalMem&) = delete;
    CGlobalMem& operator=(const CGlobalMem&) = delete;
    ~CGlobalMem();

    // A new zero-filled block of size bytes; empty when size is 0, above kMaxSize or memory
    // runs out.
    static CGlobalMem Alloc(std::size_t size);
    // A block holding a copy of size bytes at data; empty on failure.
    static CGlobalMem FromBytes(const void* data, std::size_t size);

    // Changes the size, keeping the contents up to the smaller size; new bytes are zero.
    // Answers false (block unchanged) when the memory cannot be had.
    bool ReAlloc(std::size_t size);
    // A byte copy of this block; empty when this one is empty or memory runs out.
    CGlobalMem Clone() const;
    // Releases the bytes; the block becomes empty.
    void Free() noexcept;

    BYTE* Data() noexcept { return m_data; }
    const BYTE* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }
    bool IsNull() const noexcept { return m_data == nullptr; }
    explicit operator bool() const noexcept { return m_data != nullptr; }

private:
    BYTE* m_data = nullptr;
    std::size_t m_size = 0;
};
