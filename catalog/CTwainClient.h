// The scanner client: selecting the scanner source and acquiring an image. No scanner interface
// is connected in this version: IsTwainAvailable answers 0 and the manager cannot be opened.
#pragma once

#include <QString>

class QWidget;

class CTwainClient {
public:
    CTwainClient();
    ~CTwainClient();

    // 1 when a scanner source manager can be loaded.
    static int IsTwainAvailable();
    void SetAppIdentity(const QString& productName, QWidget* parent);
    // 1 when the source manager is open (or was already).
    int OpenSourceManager();
    // Shows the source selection; the manager's return code.
    int SelectSource();
    int CloseSourceManager();
    void CloseAll();
    int IsSourceOpen() const { return m_bSourceOpen; }

private:
    QString m_strProduct;
    QWidget* m_pParent = nullptr;
    int m_bManagerOpen = 0;
    int m_bSourceOpen = 0;
};
