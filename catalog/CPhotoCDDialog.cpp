/*
 * Asks for a Photo CD size and colour as button indices and translates them to the loader's codes.
 * AskOptions reads the profile, lets Ask show the dialog if needed and then maps the results.
 * Inside the dialog the two members are the exchange: showEvent copies them to the buttons and
 * accept copies the buttons back.
 */
#include "CPhotoCDDialog.h"

#include "platform/DialogHelp.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

std::function<int(QDialog&)>& Runner()
{
    // A local static exists from its first use, so the runner can be set from other static
    // initialisers. While it is empty, Ask uses exec.
    static std::function<int(QDialog&)> runner;
    return runner;
}

// Fills a radio group: the buttons by index, each named by its control id.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, QButtonGroup* group, const UINT* ids,
                      const char* const* texts, int count)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), box);
        // The control id becomes the object name, which is what Button searches for; an unknown id
        // gives null there.
        b->setObjectName(QString::number(ids[i]));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

} // namespace

CPhotoCDDialog::CPhotoCDDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PhotoCDの読み込み"));
    m_size = new QButtonGroup(this);
    m_color = new QButtonGroup(this);
    static const char* const sizes[4] = {" 128 x 192", " 256 x 384", " 512 x 768", "1024 x 1536"};
    static const char* const colors[3] = {"256色", "ﾌﾙｶﾗｰ", "ｸﾞﾚｰｽｹｰﾙ"};
    auto* groups = new QHBoxLayout;
    groups->addWidget(RadioGroup(this, QStringLiteral("ｻｲｽﾞ(&S)"), m_size, kSizeIds, sizes, 4));
    groups->addWidget(RadioGroup(this, QStringLiteral("色(&L)"), m_color, kColorIds, colors, 3));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPhotoCDDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPhotoCDDialog::reject);
    AttachDialogHelp(this, help, IDD);

    auto* all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addWidget(buttons);
}

CPhotoCDDialog::~CPhotoCDDialog() = default;

QAbstractButton* CPhotoCDDialog::Button(UINT id) const
{
    return findChild<QAbstractButton*>(QString::number(id));
}

void CPhotoCDDialog::showEvent(QShowEvent* event)
{
    // A value outside a group leaves every button of it unchosen.
    for (QButtonGroup* g : {m_size, m_color}) {
        const int value = g == m_size ? m_nSize : m_nColor;
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the states are set. Otherwise a value of -1 could not clear an earlier
        // choice.
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons())
            b->setChecked(g->id(b) == value);
        g->setExclusive(true);
    }
    QDialog::showEvent(event);
}

void CPhotoCDDialog::accept()
{
    // The members are filled before the dialog closes, so they are ready when the caller resumes.
    // A group without a choice yields -1.
    m_nSize = m_size->checkedId();
    m_nColor = m_color->checkedId();
    QDialog::accept();
}

int CPhotoCDDialog::ResolutionCode(int size)
{
    // The default covers index 1 as well as values outside the group, so -1 gives 2, the same as
    // 256 x 384.
    switch (size) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return 2;
    }
}

int CPhotoCDDialog::FormatCode(int color)
{
    // Index 0 is handled by the default, together with a missing choice. Index 1, full colour,
    // gives 11, the code CNewAlbumObj passes when it loads a Photo CD picture.
    switch (color) {
    case 1: return 11;
    case 2: return 10;
    default: return 13;
    }
}

void CPhotoCDDialog::SetDialogRunner(std::function<int(QDialog&)> runner)
{
    Runner() = std::move(runner);
}

int CPhotoCDDialog::Ask(QWidget* parent, int& size, int& color)
{
    CPhotoCDDialog dlg(parent);
    dlg.m_nSize = size;
    dlg.m_nColor = color;
    // A substitute runner must return a dialog result as exec does, since only Accepted counts as
    // OK.
    const int result = Runner() ? Runner()(dlg) : dlg.exec();
    // Leaving here keeps the caller's size and color as they were.
    if (result != QDialog::Accepted)
        return 0;
    size = dlg.m_nSize;
    color = dlg.m_nColor;
    return 1;
}

int CPhotoCDDialog::AskOptions(int* resolution, int* format)
{
    const QString config = QStringLiteral("Config");
    int size = CProfile::GetProfileInt(config, QStringLiteral("PcdImageSize"), 1);
    int color = CProfile::GetProfileInt(config, QStringLiteral("PcdColor"), 0);
    // The profile value is tested first, so a nonzero one skips the dialog and the two stored
    // indices are used directly.
    if (CProfile::GetProfileInt(config, QStringLiteral("PcdSelect"), 0) == 0 &&
        !Ask(QApplication::activeWindow(), size, color))
        return 0;
    // Either pointer may be null when the caller does not want that code.
    if (resolution)
        *resolution = ResolutionCode(size);
    if (format)
        *format = FormatCode(color);
    return 1;
}
