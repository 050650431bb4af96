/*
 * Edits a working copy of the sheet's QR settings. Refresh fills the copy and the controls from
 * the sheet; a user action changes the copy and then has the sheet apply it; StoreValues reads the
 * controls once more and writes the copy back. Signals count only while Acting is true, so filling
 * the controls from code doesn't come back as an edit. The first three presets take their values
 * from CTxBarcodeParts, and only the custom one opens level, version and cell size.
 */
#include "CQrPropertyDialog.h"

#include "CQrCodeSheet.h"

#include "carddata/CTxBarcodeParts.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace {

QString CellText(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

CQrPropertyDialog::CQrPropertyDialog(CQrCodeSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("電話帳ＱＲコード"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);

    auto* formBox = new QGroupBox(QStringLiteral("電話の種類"), this);
    auto* formLayout = new QHBoxLayout(formBox);
    auto* formGroup = new QButtonGroup(this);
    const char* const forms[2] = {"ドコモ", "ボーダフォン"};
    for (int i = 0; i < 2; ++i) {
        m_form[i] = new QRadioButton(QString::fromUtf8(forms[i]), formBox);
        m_form[i]->setObjectName(QStringLiteral("qrForm%1").arg(i));
        formGroup->addButton(m_form[i], i);
        formLayout->addWidget(m_form[i]);
        // The form is written to the working copy here and nowhere else from the controls, because
        // TakeControls leaves it out.
        connect(m_form[i], &QRadioButton::clicked, this, [this, i] {
            if (!Acting())
                return;
            m_work.phoneBookForm = i;
            NotifyOwner();
        });
    }
    grid->addWidget(formBox, 0, 0, 1, 4);

    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("qrPreset"));
    m_preset->addItems(
        {QStringLiteral("小"), QStringLiteral("中"), QStringLiteral("大"), QStringLiteral("任意")});
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("qrLevel"));
    m_level->addItems({QStringLiteral("L(7%)"), QStringLiteral("M(15%)"), QStringLiteral("Q(25%)"),
                       QStringLiteral("H(30%)")});
    m_version = new QComboBox(this);
    m_version->setObjectName(QStringLiteral("qrVersion"));
    for (int v = 1; v <= 10; ++v)
        m_version->addItem(QString::number(v));
    m_margin = new QComboBox(this);
    m_margin->setObjectName(QStringLiteral("qrMargin"));
    for (int m = 4; m <= 10; ++m)
        m_margin->addItem(QString::number(m));
    m_cell = new QLineEdit(this);
    m_cell->setObjectName(QStringLiteral("qrCellSize"));
    m_cell->setFixedWidth(52);
    m_spin = new QSpinBox(this);
    m_spin->setObjectName(QStringLiteral("qrCellSpin"));
    m_spin->setRange(0, 100);
    // The spin box holds no value of its own: it rests at 50, and its distance from there is the
    // step. It is set before the signal is connected, so this call steps nothing.
    m_spin->setValue(50);
    m_spin->setFixedWidth(18);
    m_spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_autoGrow = new QCheckBox(QStringLiteral("登録文字数に応じて自動補正をする"), this);
    m_autoGrow->setObjectName(QStringLiteral("qrAutoGrow"));
    m_white = new QCheckBox(QStringLiteral("背景を白で塗りつぶす"), this);
    m_white->setObjectName(QStringLiteral("qrWhite"));
    m_sizeText = new QLabel(this);
    m_sizeText->setMinimumWidth(
        m_sizeText->fontMetrics().horizontalAdvance(QStringLiteral("00.00 × 00.00 mm")));
    m_sizeText->setObjectName(QStringLiteral("qrSizeText"));

    grid->addWidget(new QLabel(QStringLiteral("サイズ"), this), 1, 0);
    grid->addWidget(m_preset, 1, 1);
    grid->addWidget(m_sizeText, 1, 2, 1, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(QStringLiteral("誤り訂正"), this), 2, 0);
    grid->addWidget(m_level, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("バージョン"), this), 2, 2);
    grid->addWidget(m_version, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("セル(mm)"), this), 3, 0);
    auto* cellRow = new QHBoxLayout;
    cellRow->setSpacing(0);
    cellRow->addWidget(m_cell);
    cellRow->addWidget(m_spin);
    cellRow->addStretch(1);
    grid->addLayout(cellRow, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("余白(セル)"), this), 3, 2);
    grid->addWidget(m_margin, 3, 3);
    grid->addWidget(m_autoGrow, 4, 0, 1, 4);
    grid->addWidget(m_white, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);

    connect(m_preset, &QComboBox::activated, this, [this](int i) { ChoosePreset(i); });
    // The version decides how many cells a side has, so the size text is renewed here; the level
    // and margin handler below has no need to, as the text leaves out the quiet zone.
    connect(m_version, &QComboBox::activated, this, [this] {
        if (!Acting())
            return;
        TakeControls();
        NotifyOwner();
        UpdateSizeText();
    });
    for (QComboBox* c : {m_level, m_margin})
        connect(c, &QComboBox::activated, this, [this] {
            if (!Acting())
                return;
            TakeControls();
            NotifyOwner();
        });
    for (QCheckBox* c : {m_autoGrow, m_white})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!Acting())
                return;
            TakeControls();
            NotifyOwner();
        });
    // Half-typed text such as "0." is no size in the range and is passed over, so the working copy
    // keeps the last valid size while the user goes on typing.
    connect(m_cell, &QLineEdit::textChanged, this, [this](const QString& text) {
        double v = 0;
        if (!Acting() || !ParseCellSize(text, v))
            return;
        m_work.cellSize = v;
        NotifyOwner();
        UpdateSizeText();
    });
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading || v == 50)
            return;
        // An arrow click to 51 gives a step of 1, that is 0.01 mm. The step must come before
        // m_loading is set, as StepSpin does nothing while Acting is false; the flag then covers
        // the return to 50.
        StepSpin(v - 50);
        m_loading = true;
        m_spin->setValue(50);
        m_loading = false;
    });
}

QString CQrPropertyDialog::SizeText(const QrSettings& settings)
{
    // GetQrSide answers in tenths of a millimetre, hence the factor 0.1: a side of 125 reads 12.50
    // mm.
    const DPoint side = GetQrSide(settings, false);
    return QString::asprintf("%.2f × %.2f mm", side.x * 0.1, side.y * 0.1);
}

bool CQrPropertyDialog::StepCellSize(double& value, int delta)
{
    // Counts in whole hundredths so that repeated steps gather no rounding error. From 0.99 a step
    // of 5 gives 104, held to 100, so the value becomes 1.00; a further step up changes nothing
    // and returns false. A value below the range goes to its lower end: 0.20 with a step of 1
    // becomes 0.35.
    const long now = std::lround(value * 100);
    const long next =
        std::clamp(now + delta, std::lround(kMinCell * 100), std::lround(kMaxCell * 100));
    if (next == now)
        return false;
    value = next / 100.0;
    return true;
}

bool CQrPropertyDialog::ParseCellSize(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v >= kMinCell - 1e-9 && v <= kMaxCell + 1e-9))
        return false;
    value = v;
    return true;
}

bool CQrPropertyDialog::Acting() const
{
    // Tells a user's action from a change made by code: the controls must have been filled once,
    // must not be being filled now, and the page must be on screen.
    return m_initialised && !m_loading && isVisible();
}

void CQrPropertyDialog::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    // Only the first show loads from the sheet; later ones keep the working copy as the user left
    // it.
    if (m_initialised)
        return;
    m_initialised = true;
    Refresh();
}

void CQrPropertyDialog::LoadControls()
{
    // The former state is put back at the end instead of false, so a call made while loading is
    // already under way doesn't end it early. The flag matters mostly for the cell edit, whose
    // textChanged fires on setText; the combos and checks are connected to signals that only user
    // actions send.
    const bool was = m_loading;
    m_loading = true;
    m_form[m_work.phoneBookForm == QrSettings::kMemory ? 1 : 0]->setChecked(true);
    // A value outside a combo's list selects no entry (-1), which TakeControls reads as "leave
    // it". Version and margin are shifted to the list's start: version 7 is entry 6, margin 4 is
    // entry 0.
    m_preset->setCurrentIndex(m_work.preset >= 0 && m_work.preset <= 3 ? m_work.preset : -1);
    m_level->setCurrentIndex(m_work.level >= 0 && m_work.level <= 3 ? m_work.level : -1);
    m_version->setCurrentIndex(m_work.version >= 1 && m_work.version <= 10 ? m_work.version - 1
                                                                           : -1);
    m_cell->setText(CellText(m_work.cellSize));
    m_autoGrow->setChecked(m_work.autoCorrect != 0);
    m_margin->setCurrentIndex(
        m_work.marginCells >= 4 && m_work.marginCells <= 10 ? m_work.marginCells - 4 : -1);
    m_white->setChecked(m_work.whiteBackground != 0);
    m_loading = was;
}

void CQrPropertyDialog::TakeControls()
{
    // A combo showing no entry (a stored value beyond its list) keeps the value.
    if (m_level->currentIndex() >= 0)
        m_work.level = m_level->currentIndex();
    if (m_preset->currentIndex() >= 0)
        m_work.preset = m_preset->currentIndex();
    if (m_version->currentIndex() >= 0)
        m_work.version = m_version->currentIndex() + 1;
    if (m_margin->currentIndex() >= 0)
        m_work.marginCells = m_margin->currentIndex() + 4;
    m_work.autoCorrect = m_autoGrow->isChecked() ? 1 : 0;
    m_work.whiteBackground = m_white->isChecked() ? 1 : 0;
}

void CQrPropertyDialog::UpdateSizeText()
{
    m_sizeText->setText(SizeText(m_work));
}

void CQrPropertyDialog::EnableControls()
{
    const int state = m_sheet->GetStateCode();
    // The code settings can be edited for a phone-book frame or for the next code to insert, not
    // for an image frame or another part.
    const bool base = state == 1 || state == -1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_form[0], m_form[1], m_preset, m_white,
                                                      m_margin, m_autoGrow})
        w->setEnabled(base);
    // With a fixed preset these four only show what the preset set.
    const bool custom = base && m_work.preset == QrSettings::kCustomPreset;
    for (QWidget* w : std::initializer_list<QWidget*>{m_level, m_version, m_cell, m_spin})
        w->setEnabled(custom);
}

void CQrPropertyDialog::Refresh()
{
    if (!m_initialised)
        return;
    // Replaces the whole working copy; a change not yet stored to the sheet is lost.
    m_work = m_sheet->Settings();
    LoadControls();
    UpdateSizeText();
    EnableControls();
}

int CQrPropertyDialog::StoreValues()
{
    if (!m_initialised)
        return 0;
    double v = 0;
    // Text that is no valid size leaves the working copy alone, and the edit is then rewritten
    // from it: with 0.50 in the copy, a typed "0.2" turns back into "0.50".
    if (ParseCellSize(m_cell->text(), v))
        m_work.cellSize = v;
    TakeControls();
    const bool was = m_loading;
    // Without the flag, rewriting the edit would run its handler and notify the sheet in the
    // middle of storing.
    m_loading = true;
    m_cell->setText(CellText(m_work.cellSize));
    m_loading = was;
    m_sheet->Settings() = m_work;
    return 1;
}

void CQrPropertyDialog::ChoosePreset(int preset)
{
    if (!Acting() || preset < 0 || preset == m_work.preset)
        return;
    // The custom preset skips this, so it starts from the values in use and the user adjusts them
    // from there.
    if (preset < QrSettings::kCustomPreset)
        CTxBarcodeParts::SetQrPreset(m_work, preset, 1);
    m_work.preset = preset;
    // The controls must show the new preset before the sheet is notified, because StoreValues
    // reads them back and would otherwise bring in the old entries.
    LoadControls();
    NotifyOwner();
    UpdateSizeText();
    EnableControls();
}

void CQrPropertyDialog::StepSpin(int delta)
{
    if (!Acting() || delta == 0)
        return;
    double v = 0;
    bool ok = false;
    // Parsed without the range check, so a number beyond the limits can still be stepped back into
    // them. Text that is no number steps from the last valid size instead.
    v = m_cell->text().trimmed().toDouble(&ok);
    if (!ok)
        v = m_work.cellSize;
    if (StepCellSize(v, delta))
        m_cell->setText(CellText(v)); // applied by the edit's change
}

void CQrPropertyDialog::NotifyOwner()
{
    m_sheet->ApplyToSelection(0);
}
