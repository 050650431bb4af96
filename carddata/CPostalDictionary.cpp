#include "CPostalDictionary.h"

CPostalDictionary::~CPostalDictionary()
{
    Close();
}

int CPostalDictionary::Open(const QString&)
{
    m_bOpen = 0;
    return 0;
}

void CPostalDictionary::Close()
{
    m_bOpen = 0;
}
