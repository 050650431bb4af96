// Base of the side-panel form views that the main frame shows in the right pane of its
// splitter, one at a time. Until the panels themselves are built, each one shows an empty
// placeholder with its caption.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>
#include <vector>

class CTxParts;
class QLabel;

class CSidePanelView : public QWidget {
    Q_OBJECT
public:
    CSidePanelView(const QString& caption, QWidget* parent = nullptr);
    ~CSidePanelView() override;

    QString Caption() const { return m_caption; }

    // The selection of the canvas changed: part is the selected part or null. Answers what
    // the hosted property sheet answers (0 when the panel hosts none).
    virtual int OnSelectionChanged(CTxParts* part);
    // 1 when one of the panel's edit boxes has the focus.
    virtual int IsEditFocused() const;
    // Called once after the frame has placed the panel.
    virtual void OnInitialUpdate() { }
    // A private message posted to the panel after its creation (0x402: fill the catalogue
    // lists, 0x403: fill the design lists).
    virtual void OnPanelMessage(UINT message);

    // Size of the first page of the panel's property sheet (placement and canvas width).
    static QSize FirstPageSize() { return QSize(300, 460); }

    // Messages received, in order (what the panel has been asked to do so far).
    const std::vector<UINT>& ReceivedMessages() const { return m_received; }

private:
    QString m_caption;
    std::vector<UINT> m_received;
};
