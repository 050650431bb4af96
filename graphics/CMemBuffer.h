// An owned, zero-filled block of memory (the pixel blocks of CMaskDib).
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

class CMemBuffer {
public:
    // Largest block handed out (1 GiB); larger requests fail like a full memory.
    static constexpr std::uint32_t kMaxSize = std::uint32_t(1) << 30;

    CMemBuffer() = default;
    // A buffer with a new zero-filled block (empty when it cannot be had).
    explicit CMemBuffer(std::uint32_t size);
    virtual ~CMemBuffer();
    CMemBuffer(const CMemBuffer&) = delete;
    CMemBuffer& operator=(const CMemBuffer&) = delete;

    // Allocates a zero-filled block; the buffer must be empty. The address, or null (the size
    // stays 0).
    void* Alloc(std::uint32_t size);
    // Releases the block; nonzero when there was one.
    BOOL Free();
    void* GetAddress() const { return m_pAddress; }
    BYTE* GetBytes() const { return static_cast<BYTE*>(m_pAddress); }
    std::uint32_t GetSize() const { return m_nSize; }
    // Allocates a block of other's size and copies its bytes; the address or null.
    void* CopyFrom(const CMemBuffer& other);

private:
    std::uint32_t m_nSize = 0;
    void* m_pAddress = nullptr;
};
