/*
 * Shows a document's print settings on three tabs and runs the print job. Values pass through the
 * print site both ways: LoadFromDocument fills the controls with m_loading set, so that their
 * change signals do not write back, and a change by the user calls StoreToDocument, which rewrites
 * the settings and then updates what is enabled. The offsets are millimetres in the controls and
 * 1/10 mm in the settings. Without a site the panel is disabled and its actions return at once.
 * OnPrint shifts the offsets for the job where the printer needs it and puts them back afterwards.
 */
#include "CViewPrint.h"

#include "CCopyTargetDialog.h"
#include "CViewSelectPerson.h"
#include "IPrintPanelSite.h"

#include "model/CPaperInfo.h"
#include "model/CPersonDataList.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "print/CPaperPreviewFrame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Bounds both the fields and the values loaded into them: a stored 250 is shown as 20.0 mm, and
// the next store writes 200.
constexpr int kOffsetLimit = 200; // 1/10 mm

// The photo-paper correction by orientation, axis and overhang (1/10 mm).
constexpr int kPhotoCorrection[2][2][4] = {{{2, -5, -12, -17}, {-2, 3, 4, 4}},
                                           {{2, 1, 0, -1}, {2, -3, -10, -15}}};

// One decimal and a step of 0.1 mm match the stored unit, so one step in the field is one unit in
// the settings.
QDoubleSpinBox* OffsetBox(const QString& name)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(-kOffsetLimit / 10.0, kOffsetLimit / 10.0);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral("mm"));
    return box;
}

} // namespace

// Draws the sample for a frame-line button: a grey outline, a pale card and, for kinds 1 to 3, a
// solid, dotted or corner line. Kind 0 and unknown kinds leave the card without a line.
QImage CViewPrint::FrameLinePicture(int kind)
{
    QImage image(28, 18, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, 27, 17);
    const QRect card(4, 3, 19, 11);
    p.fillRect(card, QColor(230, 240, 255));
    QPen pen(Qt::black);
    switch (kind) {
    case 1:
        p.setPen(pen);
        p.drawRect(card);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.drawRect(card);
        break;
    case 3: {
        p.setPen(pen);
        const int l = card.left(), t = card.top(), r = card.right(), b = card.bottom();
        for (const QPoint& c : {QPoint(l, t), QPoint(r, t), QPoint(l, b), QPoint(r, b)}) {
            // The strokes run inwards, so their sign depends on the side. With right 22 and bottom
            // 13, the lower right corner draws to (18, 13) and (22, 10).
            const int dx = c.x() == l ? 4 : -4, dy = c.y() == t ? 3 : -3;
            p.drawLine(c, c + QPoint(dx, 0));
            p.drawLine(c, c + QPoint(0, dy));
        }
        break;
    }
    default: break;
    }
    return image;
}

// The pages are built first and the signals connected last, so setting up the controls stores
// nothing. The panel stays disabled until a site is given.
CViewPrint::CViewPrint(QWidget* parent) : CSidePanelView(QStringLiteral("印刷"), parent)
{
    auto* body = new QWidget;
    body->setFixedWidth(FirstPageSize().width());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    auto* print = new QPushButton(QStringLiteral("印刷"));
    print->setObjectName(QStringLiteral("printButton"));
    print->setFixedSize(kButtonWidth, kButtonHeight);
    column->addWidget(print);

    // The print sheet: one page each for the print setting, the persons and the offsets.
    m_sheet = new QTabWidget;
    m_sheet->setObjectName(QStringLiteral("printSheet"));
    m_sheet->setUsesScrollButtons(true);
    column->addWidget(m_sheet);

    m_settingPage = new QWidget;
    auto* form = new QFormLayout(m_settingPage);
    m_printerName = new QLineEdit;
    m_printerName->setObjectName(QStringLiteral("printerName"));
    m_printerName->setReadOnly(true);
    auto* printerSetup = new QPushButton(QStringLiteral("プリンタ設定(&P)"));
    printerSetup->setObjectName(QStringLiteral("printerSetup"));
    form->addRow(QStringLiteral("プリンタ:"), m_printerName);
    form->addRow(printerSetup);
    m_copies = new QSpinBox;
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 999);
    form->addRow(QStringLiteral("部数(&C):"), m_copies);
    // The frame line: four buttons, each beside a picture of the line it prints.
    auto* frames = new QGroupBox(QStringLiteral("枠線"));
    auto* frameRow = new QGridLayout(frames);
    m_frameKind = new QButtonGroup(this);
    static const char* const kFrameNames[] = {"frameNone", "frameSolid", "frameDotted",
                                              "frameCorners"};
    static const char* const kFrameTexts[] = {"なし", "実線", "点線", "四隅"};
    for (int kind = 0; kind < 4; ++kind) {
        auto* button = new QRadioButton(QString::fromUtf8(kFrameTexts[kind]));
        button->setObjectName(QString::fromLatin1(kFrameNames[kind]));
        const QImage picture = FrameLinePicture(kind);
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
        button->setIconSize(picture.size()); // drawn as it is, not squeezed into a small icon
        // The id is the frame kind exchanged with the document, so the names and texts above must
        // keep this order.
        m_frameKind->addButton(button, kind);
        frameRow->addWidget(button, kind / 2, kind % 2);
    }
    form->addRow(frames);
    m_guideLines = new QCheckBox(QStringLiteral("補助線も印刷する(&S)"));
    m_guideLines->setObjectName(QStringLiteral("guideLines"));
    // Kept in the document and stored, but not offered.
    m_guideLines->setVisible(false);
    m_bleed = new QCheckBox(QStringLiteral("塗り足しをする(&A)"));
    m_bleed->setObjectName(QStringLiteral("bleed"));
    form->addRow(m_guideLines);
    form->addRow(m_bleed);
    // The sides: three buttons, and the order of the two sides when both print.
    auto* sides = new QGroupBox(QStringLiteral("印刷面"));
    auto* sideColumn = new QVBoxLayout(sides);
    auto* sideRow = new QHBoxLayout;
    m_sides = new QButtonGroup(this);
    static const char* const kSideNames[] = {"sidesFront", "sidesBack", "sidesBoth"};
    static const char* const kSideTexts[] = {"表", "裏", "両面"};
    for (int side = 0; side < 3; ++side) {
        auto* button = new QRadioButton(QString::fromUtf8(kSideTexts[side]));
        button->setObjectName(QString::fromLatin1(kSideNames[side]));
        // Ids 0, 1 and 2 are the stored print sides; UpdateEnabled tests for 2, both sides.
        m_sides->addButton(button, side);
        sideRow->addWidget(button);
    }
    sideRow->addStretch();
    sideColumn->addLayout(sideRow);
    m_backFirst = new QCheckBox(QStringLiteral("裏面から(&B)"));
    m_backFirst->setObjectName(QStringLiteral("backFirst"));
    m_alternate = new QCheckBox(QStringLiteral("表裏交互に印刷(&L)"));
    m_alternate->setObjectName(QStringLiteral("alternate"));
    sideColumn->addWidget(m_backFirst);
    sideColumn->addWidget(m_alternate);
    form->addRow(sides);
    // The labels of the sheet that print.
    m_printLabels = new QPushButton(QStringLiteral("印刷するラベル(&E)..."));
    m_printLabels->setObjectName(QStringLiteral("printLabels"));
    m_printLabelCount = new QLabel;
    m_printLabelCount->setObjectName(QStringLiteral("printLabelCount"));
    form->addRow(m_printLabels, m_printLabelCount);
    m_summary = new QPlainTextEdit;
    m_summary->setObjectName(QStringLiteral("printSummary"));
    m_summary->setReadOnly(true);
    m_summary->setFixedHeight(m_summary->fontMetrics().lineSpacing() * 4 + 10);
    form->addRow(m_summary);
    SetHelpContext(m_settingPage, kSettingPageId);
    m_sheet->addTab(m_settingPage, QStringLiteral("印刷指定"));

    // The persons page: the records to print and the copies per person.
    m_persons = new CPersonSelectPanel(nullptr, true);
    m_persons->setObjectName(QStringLiteral("personsPage"));
    SetHelpContext(m_persons, kPersonsPageId);
    m_sheet->addTab(m_persons, QStringLiteral("流し込み"));

    auto* offsets = new QWidget;
    auto* offsetForm = new QFormLayout(offsets);
    m_offsetX = OffsetBox(QStringLiteral("offsetX"));
    m_offsetY = OffsetBox(QStringLiteral("offsetY"));
    offsetForm->addRow(QStringLiteral("横(&X):"), m_offsetX);
    offsetForm->addRow(QStringLiteral("縦(&Y):"), m_offsetY);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"));
    m_reset->setObjectName(QStringLiteral("resetOffsets"));
    offsetForm->addRow(m_reset);
    m_preview = new CPaperPreviewFrame;
    m_preview->setObjectName(QStringLiteral("offsetPreview"));
    m_preview->setFixedHeight(140);
    // The picture is computed from the offset fields whenever the callback runs, so a change needs
    // no more than a redraw of the frame.
    m_preview->render = [this](QSize size) { return RenderOffsetPreview(size); };
    offsetForm->addRow(m_preview);
    SetHelpContext(offsets, kOffsetPageId);
    m_sheet->addTab(offsets, QStringLiteral("位置調整"));

    HostWidget(body);

    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    // Changing the offsets on their own tab does not touch the summary, so it is rebuilt when the
    // setting page comes to the front.
    connect(m_sheet, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_sheet->widget(index) == m_settingPage)
            UpdateSummary();
    });
    connect(printerSetup, &QPushButton::clicked, this, [this] { OnPrinterSetup(); });
    connect(m_printLabels, &QPushButton::clicked, this, [this] { OnChoosePrintLabels(); });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // With m_loading set the two setValue calls store nothing themselves; the single store
        // afterwards writes both zeros together, never a half-reset pair.
        m_loading = true;
        m_offsetX->setValue(0);
        m_offsetY->setValue(0);
        m_loading = false;
        StoreToDocument();
    });
    // Shared by the controls that store on change; the test keeps programmatic changes from
    // reaching the document.
    auto store = [this] {
        if (!m_loading)
            StoreToDocument();
    };
    connect(m_copies, &QSpinBox::valueChanged, this, store);
    for (QDoubleSpinBox* box : {m_offsetX, m_offsetY})
        connect(box, &QDoubleSpinBox::valueChanged, this, store);
    // Of a radio group the button switched on stores.
    for (QButtonGroup* group : {m_sides, m_frameKind})
        connect(group, &QButtonGroup::idToggled, this, [store](int, bool on) {
            if (on)
                store();
        });
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{m_guideLines, m_bleed, m_backFirst, m_alternate})
        connect(b, &QAbstractButton::toggled, this, store);
    setEnabled(false);
}

// The site stays the caller's and must outlive its use here. It is set before the two updates
// because they read it. With null both return early, so the values shown stay in the disabled
// panel.
void CViewPrint::SetPrintSite(IPrintPanelSite* site)
{
    m_site = site;
    setEnabled(site != nullptr);
    UpdatePrinterName();
    LoadFromDocument();
}

// Like SetPrintSite, but the panel also keeps the site alive, in m_ownedSite.
void CViewPrint::AdoptPrintSite(std::unique_ptr<IPrintPanelSite> site)
{
    m_ownedSite = std::move(site);
    SetPrintSite(m_ownedSite.get());
}

// Fills the controls from the document, clamping values they cannot show. The copies field is not
// among them: StoreToDocument sends that number out, but nothing here reads it back.
void CViewPrint::LoadFromDocument()
{
    if (!m_site)
        return;
    const CPrintSettings s = m_site->GetPrintSettings();
    int frameKind = 0, guideLines = 0, bleed = 0;
    m_site->GetPrintFrameOptions(frameKind, guideLines, bleed);
    // Without this the first changed control would store at once, while those further down still
    // held old values, and overwrite the document with them.
    m_loading = true;
    // The group returns null for an id it does not have, so the kind is forced into range: 7
    // selects button 3, -1 selects button 0.
    m_frameKind->button(std::clamp(frameKind, 0, 3))->setChecked(true);
    m_guideLines->setChecked(guideLines != 0);
    m_bleed->setChecked(bleed != 0);
    m_sides->button(std::clamp(s.GetPrintSides(), 0, 2))->setChecked(true);
    m_backFirst->setChecked(s.GetBackFirst() != 0);
    // The box has the opposite sense of the stored flag: ticked means alternating, which is flag
    // 0. StoreToDocument inverts it again.
    m_alternate->setChecked(s.GetFrontsThenBacks() == 0);
    m_offsetX->setValue(std::clamp(s.GetPrintOffsetX(), -kOffsetLimit, kOffsetLimit) / 10.0);
    m_offsetY->setValue(std::clamp(s.GetPrintOffsetY(), -kOffsetLimit, kOffsetLimit) / 10.0);
    m_loading = false;
    m_persons->SetPrintSite(m_site);
    UpdateEnabled();
    if (m_sheet->currentWidget() == m_settingPage)
        UpdateSummary();
}

// Starts from the site's current settings and replaces five values, so the others are kept. The
// frame options and the number of copies go out through a separate call.
void CViewPrint::StoreToDocument()
{
    if (!m_site)
        return;
    // The persons and their copies are the persons page's.
    CPrintSettings s = m_site->GetPrintSettings();
    // checkedId() is -1 while no button is on, which becomes 0. The offsets are rounded, not cut
    // off, because most decimals have no exact binary form: -1.5 mm is stored as -15, and a
    // product just below a whole number does not lose a unit.
    s.SetPrintSides(std::max(m_sides->checkedId(), 0))
        .SetBackFirst(m_backFirst->isChecked() ? 1 : 0)
        .SetFrontsThenBacks(m_alternate->isChecked() ? 0 : 1)
        .SetPrintOffsetX(int(std::lround(m_offsetX->value() * 10)))
        .SetPrintOffsetY(int(std::lround(m_offsetY->value() * 10)));
    m_site->SetPrintSettings(s);
    m_site->SetPrintFrameOptions(std::max(m_frameKind->checkedId(), 0),
                                 m_guideLines->isChecked() ? 1 : 0, m_bleed->isChecked() ? 1 : 0,
                                 GetCopies());
    UpdateEnabled();
}

// Runs after a load, a store and the label choice. Whether both sides print is read from the
// buttons; the card, roll and label states come from the site.
void CViewPrint::UpdateEnabled()
{
    if (!m_site)
        return;
    const CPrintSettings s = m_site->GetPrintSettings();
    const bool cards = s.GetUseCardData() && !s.GetPhotoCard();
    // The persons page is there only while the document merges card records.
    m_sheet->setTabVisible(m_sheet->indexOf(m_persons), cards);
    const bool both = m_sides->checkedId() == 2;
    m_backFirst->setEnabled(both);
    m_alternate->setEnabled(both);
    // Roll paper is printed without frame lines.
    for (QAbstractButton* button : m_frameKind->buttons())
        button->setEnabled(!m_site->IsEpsonRollPrint());
    const std::vector<int> labels = m_site->GetPrintLabels();
    // With one label or none there is nothing to choose; an empty list also clears the text beside
    // the button.
    m_printLabels->setEnabled(labels.size() > 1);
    m_printLabelCount->setText(labels.empty() ? QString()
                                              : CCopyTargetDialog::PrintLabelsText(labels));
    // The offsets may have changed, and the preview draws them from the fields.
    m_preview->update();
}

// The choice is made on a copy of the document's labels, which is written back when the picker
// reports success; otherwise the document keeps its own.
void CViewPrint::OnChoosePrintLabels()
{
    if (!m_site)
        return;
    std::vector<int> marks = m_site->GetPrintLabels();
    // A local copy of the pointer lets the lambda capture the site alone, not the panel.
    IPrintPanelSite* site = m_site;
    if (CCopyTargetDialog::PickPrintLabels(
            site->GetPaper(), 1, marks, [site](QDialog& d) { return site->RunDialog(d); },
            window()))
        site->SetPrintLabels(marks);
    UpdateEnabled();
}

// Also runs when a site is set, so a site without a printer name brings up the message at that
// point already.
void CViewPrint::UpdatePrinterName()
{
    if (!m_site)
        return;
    const QString name = m_site->GetPrinterName();
    if (name.isEmpty()) {
        // The name shown stays.
        m_site->ShowMessage(42186);
        return;
    }
    m_printerName->setText(name);
}

// Stores the controls first, so that the setup and the reload after it work from the values shown.
// Any result but 1 ends here with nothing reloaded; on 1 the name, settings and summary are read
// again, since the setup may have changed them.
void CViewPrint::OnPrinterSetup()
{
    if (!m_site)
        return;
    StoreToDocument();
    if (m_site->DoPrinterSetup() != 1)
        return;
    UpdatePrinterName();
    LoadFromDocument();
    UpdateSummary();
    m_site->RepaintCanvas();
}

// Composes three lines from plain values: maker and product, size and orientation, offsets. A null
// paper gives an empty string. The offsets are in 1/10 mm, so 15 and -3 appear as 1.5 and -0.3; if
// both are 0 the text says that none is set.
QString CViewPrint::SummaryText(const CPaperInfo* paper, int orientation, int offsetX, int offsetY)
{
    if (!paper)
        return QString();
    static const char* const kSizeNames[] = {"A3",   "A4",       "A5", "B4",  "B5",
                                             "葉書", "往復葉書", "A2", "ﾚﾀｰ", "ﾘｰｶﾞﾙ"};
    const int code = paper->m_nSizeCode;
    // Codes count from 1 and the table from 0, so code 6 gives 葉書; a code outside 1 to 10 is shown
    // as ﾌﾘｰ.
    const char* sizeName = code >= 1 && code <= 10 ? kSizeNames[code - 1] : "ﾌﾘｰ";
    QString text = QStringLiteral("ﾒｰｶｰ : %1 / 型番 : %2\n")
                       .arg(cp932::ToQString(paper->m_strCompanyName),
                            cp932::ToQString(paper->m_strProductName));
    text += QStringLiteral("用紙 : ") + QString::fromUtf8(sizeName);
    // Unit 0 is millimetres, 1 inches and 2 tenths of a millimetre, where 1000 by 1480 appears as
    // 100.0×148.0 mm. With another unit the dimensions are left out.
    switch (paper->m_nUnit) {
    case 0: text += QString::asprintf(" / %.1f×%.1fmm", paper->m_dWidth, paper->m_dHeight); break;
    case 1: text += QString::asprintf(" / %.1f×%.1finch", paper->m_dWidth, paper->m_dHeight); break;
    case 2:
        text += QString::asprintf(" / %.1f×%.1f mm", paper->m_dWidth * 0.1, paper->m_dHeight * 0.1);
        break;
    default: break;
    }
    text += orientation == 1 ? QStringLiteral(" / 縦置き\n") : QStringLiteral(" / 横置き\n");
    if (offsetX || offsetY)
        text +=
            QString::asprintf("印刷位置微調整\t 横=%.1f, 縦=%.1f", offsetX * 0.1, offsetY * 0.1);
    else
        text += QStringLiteral("印刷位置微調整\t指定なし");
    return text;
}

// Reads the document, not the fields, so a changed offset must be stored before it can appear
// here.
void CViewPrint::UpdateSummary()
{
    if (!m_site)
        return;
    const CPrintSettings s = m_site->GetPrintSettings();
    m_summary->setPlainText(SummaryText(m_site->GetPaper(), m_site->GetOrientation(),
                                        s.GetPrintOffsetX(), s.GetPrintOffsetY()));
}

// Draws in two passes: the sheet shifted by the offsets, then the printable area without the
// shift. Without a paper a white framed rectangle remains, and if the image cannot be attached,
// the window colour alone.
QImage CViewPrint::RenderOffsetPreview(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    RECT area{1, 1, size.width() - 1, size.height() - 1};
    // RestoreDC returns to this state at the end, undoing the clip region and the objects selected
    // below.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&area);
    dc.FillSolidRect(&area, RGB(255, 255, 255));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&area);
    const CPaperInfo* source = m_site ? m_site->GetPaper() : nullptr;
    if (source) {
        const RECT inner{area.left + 4, area.top + 4, area.right - 4, area.bottom - 4};
        CPaperInfo paper;
        // The conversion changes the object it is called on, so it works on a copy and the
        // document's paper keeps its unit.
        paper.Copy(*source);
        paper.ConvertToTenthMm();
        // Taken from the fields and brought to the unit of the converted paper: 1.5 mm becomes 15.
        const DPoint offset{m_offsetX->value() * 10.0, m_offsetY->value() * 10.0};
        paper.SetupPreviewDC(&dc, inner, &offset, 1);
        paper.DrawSheetPreview(&dc, inner, 1, 0, nullptr, 1, nullptr, 1);
        RECT printable;
        if (m_site->GetPrintableArea(printable)) {
            // Set up again with no offset: the printable area belongs to the printer and does not
            // move with the print, so the dotted rectangle shows what a shift pushes past its
            // edge.
            paper.SetupPreviewDC(&dc, inner, nullptr, 1);
            paper.OffsetOriginToCorner(&dc);
            // A GDI pen of width 0 is one pixel wide at any scale; the transparent mode below
            // keeps the gaps between the dots unfilled.
            CPen dotted(PS_DOT, 0, RGB(255, 0, 0));
            CPen* oldPen = dc.SelectObject(&dotted);
            dc.SetBkMode(TRANSPARENT);
            dc.SelectStockObject(NULL_BRUSH);
            dc.Rectangle(&printable);
            // The old pen must go back before the dotted one is destroyed, since a GDI object may
            // not be deleted while it is selected.
            if (oldPen)
                dc.SelectObject(oldPen);
        }
    }
    dc.RestoreDC(saved);
    dc.DeleteDC();
    return image;
}

int CViewPrint::GetCopies() const
{
    return std::clamp(m_copies->value(), 1, 999);
}

// Returns 1 while the focus is in a number field: copies, either offset, or the copies on the
// persons page. The focus can sit on the line edit inside a spin box, hence the ancestor test.
int CViewPrint::IsEditFocused() const
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w : std::initializer_list<QWidget*>{m_copies, m_offsetX, m_offsetY})
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return 1;
    return m_persons->IsCopiesFocused() ? 1 : 0;
}

// Adds to dx and dy rather than setting them, and leaves both alone for an overhang outside 0 to
// 3. Orientation 1 with overhang 2 adds -12 and 4; any other orientation with overhang 3 adds -1
// and -15.
void CViewPrint::BuiltInCorrection(int orientation, int overhang, int& dx, int& dy)
{
    if (overhang < 0 || overhang > 3)
        return;
    const int o = orientation == 1 ? 0 : 1;
    dx += kPhotoCorrection[o][0][overhang];
    dy += kPhotoCorrection[o][1][overhang];
}

// Reads a leading whole number: blanks, one optional sign, then digits up to the first other
// character. " -12mm" gives -12, "3.7" gives 3, and text without leading digits gives 0.
int CViewPrint::ParseOffset(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    int sign = 1;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        sign = text[i++] == u'-' ? -1 : 1;
    long long value = 0;
    // Capped at every step, so a long row of digits cannot overflow: 123456 ends as 100000.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 100000);
    return int(sign * value);
}

// Checks the persons, works out what the printer in use needs, shifts the offsets, sets the
// copies, sends the job and undoes the shift. Returns 0 when the check stops it, otherwise the
// result of the print command.
int CViewPrint::OnPrint()
{
    if (!m_site)
        return 0;
    // A result of -2 reports the unreadable person file, provided there is a list to name it; -1
    // and 1 show a message each. Other results go on to print.
    switch (m_site->CheckPersonsToPrint()) {
    case -2:
        if (const CPersonDataList* store = m_site->GetPersonDataList())
            m_site->ShowMessageText(
                CPersonDataList::UnreadableFileText(store->GetUnreadableFile()));
        return 0;
    case -1: m_site->ShowMessage(42253); return 0;
    case 1: m_site->ShowMessage(42252); return 0;
    default: break;
    }
    // Switched on first and off again for roll and photo printing, so the choice made for an
    // earlier job does not carry over.
    m_site->EnablePrintCheck(1);
    const CPrintSettings saved = m_site->GetPrintSettings();
    int dx = 0, dy = 0, rollCopies = 0;
    if (m_site->IsEpsonRollPrint()) {
        m_site->EnablePrintCheck(0);
        // The roll offset moves one axis: horizontal in orientation 1, vertical otherwise.
        const int v = m_site->GetRollPrintOffset();
        (m_site->GetOrientation() == 1 ? dx : dy) = v;
        // Becomes 0 when both sides print, or when a job other than a photo card has a person per
        // label; in the remaining cases 1.
        rollCopies =
            saved.GetPrintSides() != 2 && (saved.GetPhotoCard() || !saved.GetPersonPerLabel());
    } else if (m_site->IsBjPhotoPrint()) {
        m_site->EnablePrintCheck(0);
        if (m_site->NeedsBuiltInOffsets())
            BuiltInCorrection(m_site->GetOrientation(), m_site->GetOverhang(), dx, dy);
    }
    // The correction is added to the user's own offset: 5 with a dx of 2 prints at 7. When both
    // are 0 the settings are not touched.
    if (dx || dy)
        m_site->SetPrintSettingsForJob(CPrintSettings(saved)
                                           .SetPrintOffsetX(saved.GetPrintOffsetX() + dx)
                                           .SetPrintOffsetY(saved.GetPrintOffsetY() + dy));
    const int copies = GetCopies();
    // With rollCopies set the job itself gets one copy and the real number goes along with the
    // printer setup: for 5 copies, SetPrintCopies(1) and HandOverPrinterSetup(1, 5).
    m_site->SetPrintCopies(rollCopies ? 1 : copies);
    m_site->HandOverPrinterSetup(rollCopies, copies);
    const int printed = m_site->SendPrintCommand();
    // dx and dy have not changed since the shift, so the same test undoes it exactly when it was
    // made, whatever the print command returned.
    if (dx || dy) {
        // Only the offsets go back: the job may have changed nothing else, but keep what it did.
        m_site->SetPrintSettingsForJob(CPrintSettings(m_site->GetPrintSettings())
                                           .SetPrintOffsetX(saved.GetPrintOffsetX())
                                           .SetPrintOffsetY(saved.GetPrintOffsetY()));
        m_site->RepaintCanvas();
    }
    return printed;
}
