/*
 * Surrounds one form widget with a scroll area and swaps what the form holds: a captioned
 * placeholder at first, then a property sheet, a widget of fixed size or content that stretches.
 * The three hosting methods remove the placeholder and its layout before the new content takes
 * over. LayoutForm places the button row and the sheet by the panel metrics and fixes the form's
 * size, from which the scroll area knows when to scroll. The site can come before or after the
 * sheet, since SetSite and SetSheet both pass it on.
 */
#include "CSidePanelView.h"

#include "CBitmapButtonEx.h"
#include "CTxPropertySheet.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

CSidePanelView::CSidePanelView(const QString& caption, QWidget* parent)
    : QScrollArea(parent), m_caption(caption)
{
    setObjectName(caption);
    setMinimumWidth(120);
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Button);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("panelForm"));
    m_form->setBackgroundRole(QPalette::Button);
    m_form->setAutoFillBackground(true);
    // The placeholder: the caption over an empty sunken frame, filling the pane.
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(kLeft, kTop, kLeft, kTop);
    m_title = new QLabel(caption, m_form);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    layout->addWidget(m_title);
    m_body = new QFrame(m_form);
    m_body->setFrameShape(QFrame::StyledPanel);
    m_body->setFrameShadow(QFrame::Sunken);
    layout->addWidget(m_body, 1);
    setWidget(m_form);
    setWidgetResizable(true);
}

CSidePanelView::~CSidePanelView() = default;

void CSidePanelView::SetSite(ISheetSite* site)
{
    m_site = site;
    if (m_sheet)
        m_sheet->SetSite(site);
}

// Deleting a layout leaves its widgets alive, so title and body are deleted separately; nulling
// them makes a repeated delete harmless.
void CSidePanelView::SetSheet(CTxPropertySheet* sheet)
{
    m_sheet = sheet;
    sheet->setParent(m_form);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->SetSite(m_site);
    // Placed by hand from here on.
    delete m_form->layout();
    delete m_title;
    delete m_body;
    m_title = nullptr;
    m_body = nullptr;
    // Otherwise the scroll area would fit the form to its viewport instead of keeping the size
    // that LayoutForm fixes.
    setWidgetResizable(false);
    LayoutForm();
}

void CSidePanelView::HostWidget(QWidget* widget)
{
    m_hosted = widget;
    widget->setParent(m_form);
    delete m_form->layout();
    delete m_title;
    delete m_body;
    m_title = nullptr;
    m_body = nullptr;
    setWidgetResizable(false);
    // Sized first, because ScrollSize reads the widget's width and height.
    widget->adjustSize();
    widget->move(kLeft, kTop);
    // setParent hides a widget, so it has to be shown again.
    widget->show();
    m_form->setFixedSize(ScrollSize());
}

void CSidePanelView::HostStretched(QWidget* content, Qt::Alignment align)
{
    m_stretched = content;
    delete m_form->layout();
    delete m_title;
    delete m_body;
    m_title = nullptr;
    m_body = nullptr;
    // A widget takes only one layout, so the old one must be gone by now.
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(kLeft, SheetTop(), kLeft, kTop);
    layout->addWidget(content, 1, align);
    // The scroll area keeps the form at least at its layout's minimum size and scrolls below it.
    setWidgetResizable(true);
}

CBitmapButtonEx* CSidePanelView::AddButton(const QString& text, int arrow, const QString& name)
{
    auto* button = new CBitmapButtonEx(m_form);
    button->setObjectName(name);
    button->SetText(text, arrow);
    m_buttons.push_back(button);
    LayoutForm();
    return button;
}

int CSidePanelView::SheetTop() const
{
    // Negative means not set, so 0 is a valid top. Otherwise it is 9 without buttons and 9 + 20 +
    // 9 = 38 with them.
    if (m_sheetTop >= 0)
        return m_sheetTop;
    return m_buttons.empty() ? kTop : kTop + kButtonHeight + kGap;
}

QSize CSidePanelView::ScrollSize() const
{
    if (m_stretched)
        return m_form->minimumSizeHint();
    if (m_hosted)
        return QSize(m_hosted->width() + kLeft, m_hosted->height() + kTop);
    if (!m_sheet)
        return m_form->minimumSizeHint();
    // Margins count on the left and top only: a 300 x 460 sheet below a button row gives 311 x
    // 498.
    return QSize(m_sheet->width() + kLeft, m_sheet->height() + SheetTop() + m_extraHeight);
}

void CSidePanelView::LayoutForm()
{
    int x = kLeft;
    // The buttons start at x = 11, 91, 171 and so on.
    for (CBitmapButtonEx* b : m_buttons) {
        b->setGeometry(x, kTop, kButtonWidth, kButtonHeight);
        x += kButtonWidth + kButtonSpacing;
    }
    // The first button added moves the top from 9 to 38, so the stretched content's margin is
    // renewed.
    if (m_stretched)
        m_form->layout()->setContentsMargins(kLeft, SheetTop(), kLeft, kTop);
    if (!m_sheet)
        return;
    m_sheet->move(kLeft, SheetTop());
    // The scroll size, grown to whatever else a derived panel placed on the form.
    QSize size = ScrollSize();
    const QRect children = m_form->childrenRect();
    // QRect's right and bottom are the last pixel inside, hence the + 1.
    size = size.expandedTo(QSize(children.right() + 1, children.bottom() + 1));
    m_form->setFixedSize(size);
}

int CSidePanelView::OnSelectionChanged(CTxParts* part)
{
    if (!m_sheet)
        return 0;
    m_sheet->OnSelectionChanged(part);
    return 1;
}

int CSidePanelView::IsEditFocused() const
{
    if (m_sheet)
        return m_sheet->IsEditFocused();
    QWidget* w = QApplication::focusWidget();
    if (!w || !isAncestorOf(w))
        return 0;
    // Editable combo boxes and spin boxes take the focus for their inner line edit, so they are
    // tested themselves.
    return (w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
            w->inherits("QAbstractSpinBox") ||
            (w->inherits("QComboBox") && w->property("editable").toBool()))
        ? 1
        : 0;
}

void CSidePanelView::OnInitialUpdate()
{
    // By now virtual calls reach a derived LayoutForm, which they could not from this class's
    // constructor.
    LayoutForm();
    if (m_sheet)
        m_sheet->OnInitDialog();
}

void CSidePanelView::OnPanelMessage(UINT message)
{
    m_received.push_back(message);
}
