#include "CTwainClient.h"

CTwainClient::CTwainClient() = default;

CTwainClient::~CTwainClient()
{
    CloseAll();
}

int CTwainClient::IsTwainAvailable()
{
    return 0;
}

void CTwainClient::SetAppIdentity(const QString& productName, QWidget* parent)
{
    m_strProduct = productName;
    m_pParent = parent;
}

int CTwainClient::OpenSourceManager()
{
    m_bManagerOpen = 0;
    return 0;
}

int CTwainClient::SelectSource()
{
    return 0;
}

int CTwainClient::CloseSourceManager()
{
    m_bManagerOpen = 0;
    return 1;
}

void CTwainClient::CloseAll()
{
    m_bSourceOpen = 0;
    m_bManagerOpen = 0;
}
