/*
 * Couples a text box to the text sheet below it and inserts new text frames made from the sheet's
 * values. Typing passes through OnTextChange to the sheet; SetPanelText carries text the other
 * way, with m_settingText raised so that it is not sent back. A non-zero ItemGroup disables both
 * the box and the insert button.
 */
#include "CViewText.h"

#include "CBitmapButtonEx.h"
#include "CTextSheet.h"

#include "carddata/CTxFrameParts.h"
#include "platform/CDC.h"
#include "platform/CImeHelper.h"
#include "platform/Profile.h"
#include "platform/UnencodableNotice.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cmath>
#include <memory>

CViewText::CViewText(QWidget* parent) : CSidePanelView(QStringLiteral("テキスト"), parent)
{
    m_edit = new QPlainTextEdit;
    m_edit->setObjectName(QStringLiteral("panelText"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sheet = new CTextSheet(this);
    SetSheet(m_sheet);
    m_edit->setParent(Form());
    m_insertButton = AddButton(QStringLiteral("挿入"), 1, QStringLiteral("insertButton"));
    SetSheetTop(kEditTop + kEditHeight + kGap); // 119
    connect(m_insertButton, &QAbstractButton::clicked, this, [this] { OnInsert(); });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { OnTextChange(); });
    m_edit->installEventFilter(this);
    LayoutForm();
    SetPanelText(m_sheet->Text());
}

CViewText::~CViewText()
{
    // The box still exists here; its focus events during teardown must not reach a filter whose
    // m_ime is about to go.
    m_edit->removeEventFilter(this);
}

void CViewText::LayoutForm()
{
    // The box takes its width from the tab control, so it is placed only once both widgets exist.
    if (m_edit && m_sheet)
        m_edit->setGeometry(kLeft, kEditTop, m_sheet->TabControl()->width(), kEditHeight);
    CSidePanelView::LayoutForm();
}

QString CViewText::GetPanelText() const
{
    return m_edit->toPlainText();
}

void CViewText::SetPanelText(const QString& text)
{
    // Equal text is not set again, because setPlainText would move the cursor to the start and
    // clear the undo history while the user types.
    if (m_edit->toPlainText() != text) {
        m_settingText = true;
        m_edit->setPlainText(text);
        m_settingText = false;
    }
    EnableInsertButton();
    EnableTextEdit();
}

void CViewText::EnableInsertButton()
{
    if (m_insertButton)
        m_insertButton->setEnabled(!m_sheet || m_sheet->ItemGroup() == 0);
}

void CViewText::EnableTextEdit()
{
    m_edit->setEnabled(!m_sheet || m_sheet->ItemGroup() == 0);
}

void CViewText::OnTextChange()
{
    // The frames keep their text in CP932: what the user types is told about before it goes in.
    const QString text = m_edit->toPlainText();
    if (!m_settingText && m_sheet)
        TellUnencodable(QStringLiteral("テキスト"), m_typedText, text);
    // Kept for text set by the program too, so the next notice compares with what the box really
    // held.
    m_typedText = text;
    if (m_settingText || !m_sheet)
        return;
    m_sheet->OnTextTyped(text);
}

int CViewText::OnInsert()
{
    if (!m_sheet || m_sheet->ItemGroup() != 0)
        return 0;
    auto frame = std::make_unique<CTxFrameParts>(DRect{0, 0, 10, 10});
    m_sheet->StoreToParts(frame.get());
    // Sized to its text at the chosen size.
    const DPoint size = frame->GetContentSize(GetScreenDC());
    // Rounded up to whole units and at least 10 each way: a content size of 42.3 by 7 gives 43 by
    // 10.
    frame->SetRect(
        DRect{0, 0, std::ceil(std::max(size.x, 10.0)), std::ceil(std::max(size.y, 10.0))});
    frame->UpdateDisplayPoints();
    // The frame is released only after a successful insert; on refusal the unique_ptr deletes it.
    if (!m_insert || !m_insert(frame.get()))
        return 0;
    CTxParts* inserted = frame.release();
    m_sheet->OnSelectionChanged(inserted);
    return 1;
}

bool CViewText::eventFilter(QObject* watched, QEvent* event)
{
    // The text box asks for full-width hiragana while it has the focus (unless the setting
    // Config/Ime is 0) and gives the user's input state back when it loses it.
    if (watched == m_edit && event->type() == QEvent::FocusIn) {
        // The old helper goes first, so that none is left to restore a state at focus out when the
        // setting is 0.
        m_ime.reset();
        if (CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("Ime"), 1) != 0) {
            m_ime = std::make_unique<CImeHelper>(this, 1, 1);
            m_ime->SetConversionMode(2, 1, m_edit, 0);
        }
    } else if (watched == m_edit && event->type() == QEvent::FocusOut) {
        if (m_ime)
            m_ime->RestoreState();
    }
    return CSidePanelView::eventFilter(watched, event);
}

int CViewText::IsEditFocused() const
{
    if (m_edit->hasFocus() || CSidePanelView::IsEditFocused())
        return 1;
    // Any other edit box on the panel counts too.
    QWidget* w = QApplication::focusWidget();
    return w && isAncestorOf(w) &&
            (w->inherits("QLineEdit") || w->inherits("QPlainTextEdit") ||
             w->inherits("QAbstractSpinBox"))
        ? 1
        : 0;
}

void CViewText::OnInitialUpdate()
{
    CSidePanelView::OnInitialUpdate();
    LayoutForm();
    EnableInsertButton();
    EnableTextEdit();
    // The box takes the focus only when EnableTextEdit has left it enabled.
    if (m_sheet->ItemGroup() == 0)
        m_edit->setFocus();
}
