#include "CMemBuffer.h"

#include <cstdlib>
#include <cstring>

CMemBuffer::CMemBuffer(std::uint32_t size)
{
    Alloc(size);
}

CMemBuffer::~CMemBuffer()
{
    Free();
}

void* CMemBuffer::Alloc(std::uint32_t size)
{
    if (m_pAddress || size == 0 || size > kMaxSize)
        return nullptr;
    m_pAddress = std::calloc(size, 1);
    if (m_pAddress)
        m_nSize = size;
    return m_pAddress;
}

BOOL CMemBuffer::Free()
{
    if (!m_pAddress)
        return FALSE;
    std::free(m_pAddress);
    m_pAddress = nullptr;
    m_nSize = 0;
    return TRUE;
}

void* CMemBuffer::CopyFrom(const CMemBuffer& other)
{
    if (&other == this || !other.m_pAddress)
        return nullptr;
    Free();
    if (!Alloc(other.m_nSize))
        return nullptr;
    std::memcpy(m_pAddress, other.m_pAddress, m_nSize);
    return m_pAddress;
}
