/*
 * Lets the user choose resolution, colour mode and scan area from what a device offers. The public
 * members carry data both ways: the caller sets them before showing, showEvent fills the controls
 * from them, and accept writes the choices back. Cancelling writes nothing, so the members keep
 * the caller's values. An option the device lacks appears disabled, and its member is left
 * unchanged.
 */
#include "CScanSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

CScanSettingsDialog::CScanSettingsDialog(QWidget* parent) : QDialog(parent)
{
    m_resolution = new QComboBox(this);
    m_mode = new QComboBox(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("解像度(&R):"), m_resolution);
    form->addRow(QStringLiteral("色(&L):"), m_mode);

    auto* area = new QGroupBox(QStringLiteral("読み取り範囲 (mm)"), this);
    auto* grid = new QGridLayout(area);
    const char* names[4] = {"左:", "上:", "右:", "下:"};
    for (int i = 0; i < 4; ++i) {
        m_edge[i] = new QDoubleSpinBox(area);
        m_edge[i]->setDecimals(1);
        // Each edge takes two grid columns, label then box, two edges to a row: edge 3 goes to row
        // 1, columns 2 and 3.
        grid->addWidget(new QLabel(QString::fromUtf8(names[i]), area), i / 2, (i % 2) * 2);
        grid->addWidget(m_edge[i], i / 2, (i % 2) * 2 + 1);
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("スキャン(&S)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(area);
    all->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScanSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScanSettingsDialog::reject);
}

CScanSettingsDialog::~CScanSettingsDialog() = default;

void CScanSettingsDialog::showEvent(QShowEvent* event)
{
    setWindowTitle(m_strDevice.isEmpty() ? QStringLiteral("スキャン")
                                         : QStringLiteral("スキャン - %1").arg(m_strDevice));
    // Cleared first, as a repeated show would otherwise add the choices again. The dpi number is
    // kept as item data, so accept need not parse the text.
    m_resolution->clear();
    for (double dpi : m_resolutions)
        m_resolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    int best = 0;
    // Picks the choice nearest to the wanted value; on a tie the earlier one stays, so 150 among
    // 100, 200 and 300 selects 100.
    for (int i = 0; i < int(m_resolutions.size()); ++i)
        if (std::abs(m_resolutions[std::size_t(i)] - m_dResolution) <
            std::abs(m_resolutions[std::size_t(best)] - m_dResolution))
            best = i;
    m_resolution->setCurrentIndex(m_resolutions.empty() ? -1 : best);
    m_resolution->setEnabled(!m_resolutions.empty());

    m_mode->clear();
    for (const QString& mode : m_modes)
        m_mode->addItem(ModeText(mode), mode);
    // indexOf gives -1 for a mode not in the list; nothing is then selected, and accept keeps
    // m_strMode unless the user chooses.
    m_mode->setCurrentIndex(int(m_modes.indexOf(m_strMode)));
    m_mode->setEnabled(!m_modes.isEmpty());

    const bool hasArea = !m_limits.isEmpty();
    const double value[4] = {m_area.left(), m_area.top(), m_area.right(), m_area.bottom()};
    for (int i = 0; i < 4; ++i) {
        const bool x = i % 2 == 0;
        // Even edges are horizontal, odd ones vertical. The range must be set before the value,
        // which is clipped to it: with the default upper limit of 99.99, a right edge of 210 would
        // be lost.
        m_edge[i]->setRange(x ? m_limits.left() : m_limits.top(),
                            x ? m_limits.right() : m_limits.bottom());
        m_edge[i]->setValue(value[i]);
        m_edge[i]->setEnabled(hasArea);
    }
    QDialog::showEvent(event);
}

QString CScanSettingsDialog::ModeText(const QString& mode)
{
    // The scanner's own names for its usual modes (SANE's standard names and their common
    // spellings); any other mode is shown as the scanner names it.
    static const struct {
        const char* sane;
        const char* text;
    } kNames[] = {{"Color", "カラー"},
                  {"Colour", "カラー"},
                  {"Gray", "グレースケール"},
                  {"Grey", "グレースケール"},
                  {"Grayscale", "グレースケール"},
                  {"Lineart", "白黒"},
                  {"Binary", "白黒"},
                  {"Halftone", "白黒 (ハーフトーン)"}};
    // Case is ignored, so GRAY also matches. The result is for display only; the device's own name
    // travels as item data.
    for (const auto& n : kNames)
        if (mode.compare(QLatin1String(n.sane), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(n.text);
    return mode;
}

void CScanSettingsDialog::accept()
{
    if (m_resolution->currentIndex() >= 0)
        m_dResolution = m_resolution->currentData().toDouble();
    if (m_mode->currentIndex() >= 0)
        m_strMode = m_mode->currentData().toString();
    if (!m_limits.isEmpty()) {
        const double l = m_edge[0]->value(), t = m_edge[1]->value();
        const double r = m_edge[2]->value(), b = m_edge[3]->value();
        // The edges may be entered in either order: left 150 and right 20 are stored as 20 to 150.
        m_area = QRectF(QPointF(std::min(l, r), std::min(t, b)),
                        QPointF(std::max(l, r), std::max(t, b)));
    }
    QDialog::accept();
}
