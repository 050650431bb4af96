#include "CTxOwnedList.h"

void CTxOwnedList::DeleteAll()
{
    m_rendering.reset();
    m_printed.reset();
    m_keys.clear();
}
