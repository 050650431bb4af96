/*
 * Shows the environment settings on three tab pages and hands them back through the public
 * members. DoModal copies the members into the controls with LoadControls, runs the dialog, and
 * after OK copies them back with StoreControls; Cancel skips that last step. The undo count is the
 * one typed value that is checked: OnKillActive tests it with ParseUndo when its page is left and
 * when OK is pressed, and a bad value keeps the user on the page. The default folder can be typed
 * or chosen in a folder browser.
 */
#include "CEnvSheet.h"

#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// A button that shows a colour and lets the user choose another.
class ColorButton : public QPushButton {
public:
    // getColor returns an invalid colour when its dialog is cancelled, and then the button keeps
    // the colour it had.
    explicit ColorButton(QWidget* parent) : QPushButton(parent)
    {
        setFixedWidth(64);
        connect(this, &QPushButton::clicked, this, [this] {
            QColor c = QColorDialog::getColor(m_color, this);
            if (c.isValid())
                SetColor(ToColorRef(c));
        });
    }
    // Keeps the colour in m_color and paints it as the button's background. Color() reads m_color,
    // so the style sheet is for show only.
    void SetColor(COLORREF c)
    {
        m_color = ToQColor(c);
        setStyleSheet(QStringLiteral("background-color: %1").arg(m_color.name()));
    }
    COLORREF Color() const { return ToColorRef(m_color); }

private:
    QColor m_color;
};

// Builds a list whose entry index is the stored setting, so the order of the items must not
// change: for the grid pattern, 0 is メッシュ, 1 is 十字 and 2 is 点.
QComboBox* Choices(QWidget* parent, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    for (const char* s : items)
        box->addItem(QString::fromUtf8(s));
    return box;
}

// A stored value outside the list selects the first entry. With three grid patterns, a value of 3
// or -1 shows entry 0, and OK then stores 0.
void SetIndex(QComboBox* box, int value)
{
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
}

// The guide-line styles 1 to 5 (solid, dot, dash, dash-dot, dash-dot-dot), each shown as a
// drawn line.
QComboBox* LineStyleList(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // The position in this array becomes the stored guide-line type, counted from 0: solid is 0
    // and dash-dot-dot is 4.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine,
                                   Qt::DashDotDotLine};
    const QSize size(96, 12);
    box->setIconSize(size);
    for (Qt::PenStyle style : styles) {
        QPixmap line(size);
        line.fill(Qt::transparent);
        QPainter p(&line);
        p.setPen(QPen(Qt::black, 1, style));
        p.drawLine(2, size.height() / 2, size.width() - 3, size.height() / 2);
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        box->addItem(QIcon(line), QString());
    }
    return box;
}

// A heading whose mnemonic moves the focus to the control beside it.
QLabel* Heading(const char* text, QWidget* buddy)
{
    // The label starts under the same parent as its control, so the control must have been created
    // with a parent. The layout they are added to then moves both to its own widget.
    auto* label = new QLabel(QString::fromUtf8(text), buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

QCheckBox* Check(QWidget* parent, const char* text)
{
    return new QCheckBox(QString::fromUtf8(text), parent);
}

// Range of the arrows only. Typed counts are checked against kUndoMin and kUndoMax, which also
// admit 0.
constexpr int kUndoSpinLow = 1;
constexpr int kUndoSpinHigh = 16;

const char* const kNormalPrintText = "標準的なパフォーマンスで印刷します";
const char* const kFinePrintText = "使用するメモリや印刷開始までの時間が大きくなりますが、"
                                   "プリンタによっては［通常印刷］よりきめ細かく印刷できます";

} // namespace

// Pointers to the controls that LoadControls and StoreControls work on. The widgets belong to
// their Qt parents; the sheet owns just this struct.
struct CEnvSheet::Controls {
    ColorButton* desktop;
    ColorButton* backtop;
    ColorButton* grid;
    ColorButton* guide;
    QComboBox* guideType;
    QComboBox* gridType;
    QCheckBox* gridFront;
    QLineEdit* undo;
    QCheckBox* printCheck;
    QCheckBox* labelReverse;
    QCheckBox* ime;
    QCheckBox* gridSkip;
    QCheckBox* printInvert;
    QCheckBox* useSmallImage;
    QCheckBox* notSelectForm;
    QLineEdit* folder;
    QCheckBox* printBitmap;
    QRadioButton* normalPrint;
    QRadioButton* finePrint;
    QLabel* printText;
};

CEnvSheet::CEnvSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_c(new Controls), m_nFirstPage(firstPage)
{
    setWindowTitle(caption);
    // The pages must be added in the order of kDisplayPage, kOtherPage and kPrintPage, because
    // OnKillActive and the first-page index work with tab positions.
    m_tabs = new QTabWidget(this);

    // 表示: colours of the work area, the grid and the guide lines.
    auto* view = new QWidget;
    m_c->desktop = new ColorButton(view);
    m_c->backtop = new ColorButton(view);
    m_c->gridType = Choices(view, {"メッシュ", "十字", "点"});
    m_c->grid = new ColorButton(view);
    m_c->gridFront = Check(view, "最前面に表示する(&F)");
    m_c->guideType = LineStyleList(view);
    m_c->guide = new ColorButton(view);
    auto* desk = new QGroupBox(QStringLiteral("作業領域の色"), view);
    auto* deskRows = new QGridLayout(desk);
    deskRows->addWidget(Heading("表面(&F)", m_c->desktop), 0, 0);
    deskRows->addWidget(m_c->desktop, 0, 1);
    deskRows->addWidget(Heading("裏面(&B)", m_c->backtop), 1, 0);
    deskRows->addWidget(m_c->backtop, 1, 1);
    deskRows->setColumnStretch(2, 1);
    auto* grid = new QGroupBox(QStringLiteral("ｸﾞﾘｯﾄﾞ"), view);
    auto* gridRows = new QGridLayout(grid);
    gridRows->addWidget(Heading("ﾊﾟﾀｰﾝ(&R)", m_c->gridType), 0, 0);
    gridRows->addWidget(m_c->gridType, 0, 1);
    gridRows->addWidget(Heading("色(&I)", m_c->grid), 1, 0);
    gridRows->addWidget(m_c->grid, 1, 1);
    gridRows->addWidget(m_c->gridFront, 2, 0, 1, 2);
    gridRows->setColumnStretch(2, 1);
    auto* guide = new QGroupBox(QStringLiteral("ｶﾞｲﾄﾞﾗｲﾝ"), view);
    auto* guideRows = new QGridLayout(guide);
    guideRows->addWidget(Heading("ﾊﾟﾀｰﾝ(&U)", m_c->guideType), 0, 0);
    guideRows->addWidget(m_c->guideType, 0, 1);
    guideRows->addWidget(Heading("色(&E)", m_c->guide), 1, 0);
    guideRows->addWidget(m_c->guide, 1, 1);
    guideRows->setColumnStretch(2, 1);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->addWidget(desk);
    viewLayout->addWidget(grid);
    viewLayout->addWidget(guide);
    viewLayout->addStretch();
    SetHelpContext(view, kDisplayPageId);
    m_tabs->addTab(view, QStringLiteral("表示"));

    // その他: undo depth, printing and start-up switches, the folder of the file dialogs.
    auto* other = new QWidget;
    // The undo count: typed freely and checked when the page is left; its arrows step from 1 to
    // 16 (0 can only be typed).
    m_c->undo = new QLineEdit(other);
    m_c->undo->setFixedWidth(48);
    auto* undoUp = new QToolButton(other);
    auto* undoDown = new QToolButton(other);
    undoUp->setArrowType(Qt::UpArrow);
    undoDown->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {undoUp, undoDown}) {
        arrow->setAutoRepeat(true);
        // Without focus of their own, the arrows leave the caret in the edit while they are
        // clicked.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedSize(16, 11);
        const int step = arrow == undoUp ? 1 : -1;
        connect(arrow, &QToolButton::clicked, this, [this, step] {
            bool ok = false;
            const int now = m_c->undo->text().trimmed().toInt(&ok);
            // Text that is no number counts as 1 before the step, and the result is held within 1
            // to 16. So "abc" with the up arrow gives 2, "0" with the down arrow gives 1, and "40"
            // with the down arrow gives 39, cut to 16.
            const int next =
                std::clamp((ok ? now : kUndoSpinLow) + step, kUndoSpinLow, kUndoSpinHigh);
            m_c->undo->setText(QString::number(next));
        });
    }
    auto* undoArrows = new QVBoxLayout;
    undoArrows->setSpacing(0);
    undoArrows->addWidget(undoUp);
    undoArrows->addWidget(undoDown);
    m_c->printCheck = Check(other, "印刷時に用紙のﾁｪｯｸをする(&P)");
    m_c->labelReverse = Check(other, "横置きの用紙の回転方向を逆にする(&Y)");
    m_c->ime = Check(other, "文字入力時にIMEを起動する(&T)");
    m_c->gridSkip = Check(other, "表示倍率に応じて、ｸﾞﾘｯﾄﾞを間引いて表示する(&G)");
    m_c->printInvert = Check(other, "イメージの印刷方法を変更する(&I)");
    m_c->useSmallImage = Check(other, "表示用に小さなイメージを使う(次回起動時に反映)(&L)");
    m_c->notSelectForm = Check(other, "起動時に用紙選択画面を表示しない(&S)");
    m_c->folder = new QLineEdit(other);
    auto* browse = new QPushButton(QStringLiteral("参照(&B)"), other);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
    auto* undoRow = new QHBoxLayout;
    undoRow->addWidget(Heading("取り消しの回数(&U)", m_c->undo));
    undoRow->addWidget(m_c->undo);
    undoRow->addLayout(undoArrows);
    undoRow->addStretch();
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_c->folder, 1);
    folderRow->addWidget(browse);
    auto* otherLayout = new QVBoxLayout(other);
    otherLayout->addLayout(undoRow);
    for (QCheckBox* box : {m_c->printCheck, m_c->labelReverse, m_c->ime, m_c->gridSkip,
                           m_c->printInvert, m_c->useSmallImage, m_c->notSelectForm})
        otherLayout->addWidget(box);
    otherLayout->addWidget(Heading("デフォルトのフォルダﾞ(&F)", m_c->folder));
    otherLayout->addLayout(folderRow);
    otherLayout->addStretch();
    SetHelpContext(other, kOtherPageId);
    m_tabs->addTab(other, QStringLiteral("その他"));

    // ビットマップ印刷: whether labels are printed as bitmaps, and how finely.
    auto* print = new QWidget;
    m_c->printBitmap = Check(print, "ビットマップにして印刷する");
    // The two radio buttons exclude each other because they share the parent page, so they need no
    // button group.
    m_c->normalPrint = new QRadioButton(QStringLiteral("通常印刷"), print);
    m_c->finePrint = new QRadioButton(QStringLiteral("高精度印刷"), print);
    m_c->printText = new QLabel(print);
    m_c->printText->setWordWrap(true);
    // Room for three lines is reserved from the start, as the high-precision text is much longer
    // than the normal one and wraps.
    m_c->printText->setMinimumHeight(3 * m_c->printText->fontMetrics().height());
    m_c->printText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* printLayout = new QVBoxLayout(print);
    printLayout->addWidget(m_c->printBitmap);
    auto* radios = new QHBoxLayout;
    radios->addSpacing(20);
    radios->addWidget(m_c->normalPrint);
    radios->addWidget(m_c->finePrint);
    radios->addStretch();
    printLayout->addLayout(radios);
    printLayout->addWidget(m_c->printText);
    printLayout->addStretch();
    SetHelpContext(print, kPrintPageId);
    m_tabs->addTab(print, QStringLiteral("ビットマップ印刷"));
    connect(m_c->normalPrint, &QRadioButton::clicked, this, [this] { UpdatePrintPage(); });
    connect(m_c->finePrint, &QRadioButton::clicked, this, [this] { UpdatePrintPage(); });
    // clicked, unlike toggled, is not sent by setChecked. LoadControls can therefore clear the box
    // without bringing up this warning.
    connect(m_c->printBitmap, &QCheckBox::clicked, this, [this](bool on) {
        UpdatePrintPage();
        if (!on)
            ShowMessageBox(QStringLiteral("ビットマップにして印刷しない場合には、ブロック効果が正"
                                          "しく印刷されない場合がありますので、\nご注意ください。"),
                           MB_OK);
    });

    // Leaving the その他 page checks what was typed there; a bad value keeps the user on it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int page) {
        // currentChanged arrives after the switch, so the page being left has to be remembered in
        // m_nActivePage.
        const int left = m_nActivePage;
        m_nActivePage = page;
        if (left != page && !OnKillActive(left)) {
            // Going back would send currentChanged again and run the check a second time, so the
            // signal is blocked and m_nActivePage is restored by hand. For example, leaving page 1
            // for page 2 with "abc" as the undo count shows the message and ends on page 1 again.
            QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(left);
            m_nActivePage = left;
        }
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // QDialog::accept is virtual, so the OK button reaches the override below with its check of
    // the current page.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AttachDialogHelp(this, nullptr, 0); // the page's help
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CEnvSheet::~CEnvSheet()
{
    // Frees the struct alone; the controls it points to are destroyed as children of the dialog.
    delete m_c;
}

// Disables the choice of quality while bitmap printing is off, but does not reset it. The checked
// radio button is still stored on OK and is there again when the box is turned back on.
void CEnvSheet::UpdatePrintPage()
{
    const bool on = m_c->printBitmap->isChecked();
    m_c->normalPrint->setEnabled(on);
    m_c->finePrint->setEnabled(on);
    m_c->printText->setEnabled(on);
    m_c->printText->setText(
        QString::fromUtf8(m_c->finePrint->isChecked() ? kFinePrintText : kNormalPrintText));
}

// Fills every control from the members. It must run before the dialog is shown, since the
// constructor leaves the controls without values.
void CEnvSheet::LoadControls()
{
    m_c->desktop->SetColor(m_desktopColor);
    m_c->backtop->SetColor(m_backtopColor);
    m_c->grid->SetColor(m_gridColor);
    m_c->guide->SetColor(m_guidelineColor);
    SetIndex(m_c->guideType, m_nGuidelineType);
    SetIndex(m_c->gridType, m_nGridType);
    m_c->gridFront->setChecked(m_bGridFront != 0);
    m_c->undo->setText(QString::number(m_nUndo));
    m_c->printCheck->setChecked(m_bPrintCheck != 0);
    m_c->labelReverse->setChecked(m_bLabelReverse != 0);
    m_c->ime->setChecked(m_bIme != 0);
    m_c->gridSkip->setChecked(m_bGridSkip != 0);
    // This system prints images one way only: the other way is never offered.
    if (IsNtFamily())
        m_bPrintInvert = 0;
    // This follows the reset above, so a value of 1 from the caller is shown as off and also comes
    // back as 0.
    m_c->printInvert->setEnabled(!IsNtFamily());
    m_c->printInvert->setChecked(m_bPrintInvert != 0);
    m_c->useSmallImage->setChecked(m_bUseSmallImage != 0);
    m_c->notSelectForm->setChecked(m_bNotSelectForm != 0);
    m_c->folder->setText(m_strDefaultFolder);
    m_c->printBitmap->setChecked(m_bPrintBitmap != 0);
    (m_nPrintResolution == 1 ? m_c->finePrint : m_c->normalPrint)->setChecked(true);
    // The setChecked calls above send no clicked signal, so the enabling and the text have to be
    // brought up to date here.
    UpdatePrintPage();
}

void CEnvSheet::StoreControls()
{
    m_desktopColor = m_c->desktop->Color();
    m_backtopColor = m_c->backtop->Color();
    m_gridColor = m_c->grid->Color();
    m_guidelineColor = m_c->guide->Color();
    m_nGuidelineType = m_c->guideType->currentIndex();
    m_nGridType = m_c->gridType->currentIndex();
    m_bGridFront = m_c->gridFront->isChecked();
    // Parsed into a local variable because ParseUndo overwrites its output even when it fails:
    // toInt gives 0 for "abc". m_nUndo thus keeps its old count when the text is not valid.
    int undo = 0;
    if (ParseUndo(m_c->undo->text(), undo) == 0)
        m_nUndo = undo;
    m_bPrintCheck = m_c->printCheck->isChecked();
    m_bLabelReverse = m_c->labelReverse->isChecked();
    m_bIme = m_c->ime->isChecked();
    m_bGridSkip = m_c->gridSkip->isChecked();
    m_bPrintInvert = m_c->printInvert->isChecked();
    m_bUseSmallImage = m_c->useSmallImage->isChecked();
    m_bNotSelectForm = m_c->notSelectForm->isChecked();
    m_strDefaultFolder = m_c->folder->text();
    m_bPrintBitmap = m_c->printBitmap->isChecked();
    // Two values are used, 1 for fine and 0 for normal. LoadControls shows any value other than 1
    // as normal.
    m_nPrintResolution = m_c->finePrint->isChecked() ? 1 : 0;
    // The Photo CD settings have no controls: they keep the values they were given.
}

// Blanks around the number are ignored: " 8 " gives 0 with value 8. An empty text gives 61712.
// "17" gives 61714, and value already holds 17 by then, so callers must look at the result before
// they use it.
UINT CEnvSheet::ParseUndo(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok)
        return 61712;
    if (value < kUndoMin || value > kUndoMax)
        return 61714;
    return 0;
}

bool CEnvSheet::OnKillActive(int page)
{
    // The other pages hold nothing typed that could be wrong, so they can be left at any time.
    if (page != kOtherPage)
        return true;
    int value = 0;
    const UINT message = ParseUndo(m_c->undo->text(), value);
    if (message == 0)
        return true;
    QString text = ResString(message);
    // The range message alone takes arguments, the lowest and the highest count.
    if (message == 61714)
        text = text.arg(kUndoMin).arg(kUndoMax);
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, message);
    m_c->undo->setFocus();
    // The whole text is selected so that the next key typed replaces the bad value.
    m_c->undo->selectAll();
    return false;
}

void CEnvSheet::accept()
{
    // Checking the current page is enough, because the other pages were checked when they were
    // left. A failed check returns without closing the dialog.
    if (!OnKillActive(m_tabs->currentIndex()))
        return;
    QDialog::accept();
}

void CEnvSheet::OnBrowseFolder()
{
    QString start = m_c->folder->text();
    // A closing separator is dropped from longer paths only. "C:\Work\" becomes "C:\Work", while
    // "C:\" has three characters and keeps its separator, without which it would no longer name
    // the root.
    if (start.size() >= 4 &&
        (start.endsWith(QLatin1Char('/')) || start.endsWith(QLatin1Char('\\'))))
        start.chop(1);
    const QString chosen = BrowseForFolder(GetItemIdListFromPath(start));
    if (!chosen.isEmpty())
        m_c->folder->setText(QDir::toNativeSeparators(chosen));
}

// Runs a dialog that offers directories only. An empty start makes QFileDialog open at the current
// directory, so a default folder that no longer exists does not stop the user from browsing.
QString CEnvSheet::BrowseForFolder(const QString& start)
{
    QFileDialog dlg(this, QStringLiteral("ﾃﾞﾌｫﾙﾄのﾌｫﾙﾀﾞを選択してください"), start);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString GetItemIdListFromPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    // The text may use the native separators, while Qt works with forward slashes.
    const QFileInfo info(QDir::fromNativeSeparators(path));
    if (!info.isDir())
        return QString();
    // A relative path is resolved against the current directory, and parts such as ".." are
    // removed: "/a/b/../c" becomes "/a/c".
    return QDir::cleanPath(info.absoluteFilePath());
}

int CEnvSheet::DoModal()
{
    // The controls are loaded before the page is chosen, because changing the tab can run
    // OnKillActive on the page left by an earlier run. Text from a cancelled run would otherwise
    // be checked there.
    LoadControls();
    // A first page outside the existing tabs opens the first one.
    m_tabs->setCurrentIndex(m_nFirstPage >= 0 && m_nFirstPage < m_tabs->count() ? m_nFirstPage : 0);
    // After Cancel the members keep what the caller put in, except that LoadControls may have set
    // m_bPrintInvert to 0.
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    StoreControls();
    return IDOK;
}
