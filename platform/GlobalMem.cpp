#include "GlobalMem.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CGlobalMem::CGlobalMem(CGlobalMem&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{ }

CGlobalMem& CGlobalMem::operator=(CGlobalMem&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

CGlobalMem::~CGlobalMem()
{
    Free();
}

CGlobalMem CGlobalMem::Alloc(std::size_t size)
{
    CGlobalMem m;
    if (size == 0 || size > kMaxSize)
        return m;
    m.m_data = static_cast<BYTE*>(std::calloc(size, 1));
    if (m.m_data)
        m.m_size = size;
    return m;
}

CGlobalMem CGlobalMem::FromBytes(const void* data, std::size_t size)
{
    CGlobalMem m = Alloc(size);
    if (m && data)
        std::memcpy(m.m_data, data, size);
    return m;
}

bool CGlobalMem::ReAlloc(std::size_t size)
{
    if (size == m_size)
        return true;
    if (size == 0) {
        Free();
        return true;
    }
    if (size > kMaxSize)
        return false;
    auto* p = static_cast<BYTE*>(std::realloc(m_data, size));
    if (!p)
        return false;
    if (size > m_size)
        std::memset(p + m_size, 0, size - m_size);
    m_data = p;
    m_size = size;
    return true;
}

CGlobalMem CGlobalMem::Clone() const
{
    if (!m_data)
        return {};
    return FromBytes(m_data, m_size);
}

void CGlobalMem::Free() noexcept
{
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}
