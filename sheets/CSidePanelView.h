// Base of the side panels that the main frame shows in the right pane of its splitter, one at
// a time. A panel is a scroll area (it scrolls when the window is small) holding a form: an
// optional row of buttons at the top and the panel's property sheet below it, placed by the
// panel metrics. A panel whose sheet is not built yet shows a placeholder with its caption.
//
// A panel with a sheet: construct the sheet and call SetSheet in the constructor, add its
// buttons with AddButton. The frame gives the site (SetSite) and then calls OnInitialUpdate,
// which places everything and lets the sheet load the selected part.
#pragma once

#include "platform/WinTypes.h"

#include <QScrollArea>
#include <QString>
#include <vector>

class CBitmapButtonEx;
class CTxParts;
class CTxPropertySheet;
class ISheetSite;
class QFrame;
class QLabel;

class CSidePanelView : public QScrollArea {
    Q_OBJECT
public:
    // Panel metrics, pixels.
    static constexpr int kLeft = 11;
    static constexpr int kTop = 9;
    static constexpr int kGap = 9;
    static constexpr int kButtonWidth = 72;
    static constexpr int kButtonHeight = 20;
    static constexpr int kButtonSpacing = 8;

    CSidePanelView(const QString& caption, QWidget* parent = nullptr);
    ~CSidePanelView() override;

    QString Caption() const { return m_caption; }
    // The widget that holds the panel's controls (the scrolled widget).
    QWidget* Form() const { return m_form; }
    CTxPropertySheet* Sheet() const { return m_sheet; }
    const std::vector<CBitmapButtonEx*>& Buttons() const { return m_buttons; }
    void SetSite(ISheetSite* site);
    ISheetSite* Site() const { return m_site; }

    // The selection of the canvas changed: part is the part selected first of those selected,
    // or null. Passed to the hosted sheet, which edits it when it is of its kind and otherwise
    // edits nothing; answers 1 when the panel hosts a sheet.
    virtual int OnSelectionChanged(CTxParts* part);
    // 1 when one of the panel's edit boxes has the focus.
    virtual int IsEditFocused() const;
    // Called once after the frame has placed the panel and given it the site.
    virtual void OnInitialUpdate();
    // A private message posted to the panel after its creation (0x402: fill the catalogue
    // lists, 0x403: fill the design lists).
    virtual void OnPanelMessage(UINT message);

    // Size of the first page of the panel's property sheet (placement and canvas width).
    static QSize FirstPageSize() { return QSize(300, 460); }
    // Size of the scrolled form (the scroll size).
    QSize ScrollSize() const;

    // Messages received, in order (what the panel has been asked to do so far).
    const std::vector<UINT>& ReceivedMessages() const { return m_received; }

protected:
    // Hosts the sheet in place of the placeholder; the panel owns it.
    void SetSheet(CTxPropertySheet* sheet);
    // Hosts a panel dialog (a panel without a sheet) at (left, top) in place of the placeholder.
    void HostWidget(QWidget* widget);
    // Hosts content that takes the panel's whole width and height (a catalogue over its sheet)
    // in place of the placeholder: it grows with the window and, when the window is smaller
    // than the content's minimum size, the panel scrolls.
    void HostStretched(QWidget* content, Qt::Alignment align = {});
    // Adds a button to the row at the top (arrow: 0 none, 1 left).
    CBitmapButtonEx* AddButton(const QString& text, int arrow, const QString& name);
    // Top of the sheet: below the button row, or as a derived panel sets it.
    int SheetTop() const;
    void SetSheetTop(int top) { m_sheetTop = top; }
    // Extra height below the sheet in the scroll size.
    void SetExtraHeight(int h) { m_extraHeight = h; }
    // Places the buttons and the sheet and sizes the form.
    virtual void LayoutForm();

private:
    QString m_caption;
    QWidget* m_form = nullptr;
    QLabel* m_title = nullptr;
    QFrame* m_body = nullptr;
    CTxPropertySheet* m_sheet = nullptr;
    QWidget* m_hosted = nullptr;
    QWidget* m_stretched = nullptr;
    ISheetSite* m_site = nullptr;
    std::vector<CBitmapButtonEx*> m_buttons;
    int m_sheetTop = -1;
    int m_extraHeight = 0;
    std::vector<UINT> m_received;
};
