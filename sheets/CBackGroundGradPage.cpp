/*
 * Edits the gradient of the background in m_g, a paint style owned by the page; the style grid and
 * the colour samples hold a pointer to it. A chosen style or sample, mirrored stops and an
 * accepted detail dialog all end in Changed, which names fill kind 3 to the sheet and reports the
 * change. The page's field carries the whole paint style as bytes, but only the gradient part is
 * written to the background. The widgets do not follow m_g by themselves, so code that changes it
 * also refreshes them.
 */
#include "CBackGroundGradPage.h"

#include "CBackGroundSheet.h"
#include "CColorSampleStrip.h"
#include "CGradientDetailDialog.h"
#include "CGradientStyleGrid.h"

#include "model/CTxBackGround.h"
#include "platform/DialogHelp.h"

#include <QByteArray>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstring>

namespace {

// Copies the raw memory, which is valid only while PaintStyle stays trivially copyable. The same
// holds for FromBytes.
QByteArray ToBytes(const PaintStyle& s)
{
    return QByteArray(reinterpret_cast<const char*>(&s), int(sizeof(PaintStyle)));
}

PaintStyle FromBytes(const QByteArray& b)
{
    PaintStyle s;
    // Bytes of any other length, such as an empty array, leave a default paint style.
    if (b.size() == int(sizeof(PaintStyle)))
        std::memcpy(&s, b.constData(), sizeof(PaintStyle));
    return s;
}

} // namespace

CBackGroundGradPage::CBackGroundGradPage(QWidget* parent)
    : CTxPropertyPage(QStringLiteral("グラデーション"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("backgroundGradPage"));
    auto* styleLabel = new QLabel(QStringLiteral("スタイル"), this);
    styleLabel->setGeometry(6, 4, 100, 18);
    m_grid = new CGradientStyleGrid(this);
    m_grid->setObjectName(QStringLiteral("styleGrid"));
    m_grid->setGeometry(6, 22, 276, 90);
    m_grid->SetGradient(&m_g);
    auto* sampleLabel = new QLabel(QStringLiteral("カラーサンプル"), this);
    sampleLabel->setGeometry(6, 118, 120, 18);
    m_samples = new CColorSampleStrip(this, 6); // twelve patterns, two rows of six
    m_samples->setObjectName(QStringLiteral("colorSamples"));
    m_samples->setGeometry(6, 136, 276, 52);
    m_samples->SetGradient(&m_g);
    m_mirror = new QPushButton(QStringLiteral("色を反転する"), this);
    m_mirror->setObjectName(QStringLiteral("mirrorStops"));
    m_mirror->setGeometry(6, 196, 110, 24);
    m_detail = new QPushButton(QStringLiteral("詳細設定"), this);
    m_detail->setObjectName(QStringLiteral("gradientDetail"));
    m_detail->setGeometry(124, 196, 90, 24);
    setMinimumSize(290, 228);

    AddField({[](CTxParts* p) -> QVariant {
                  auto* bg = dynamic_cast<CTxBackGround*>(p);
                  return bg ? QVariant(ToBytes(bg->GetPaintStyle())) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  // The fields before gradKind, which are not part of the gradient, keep the
                  // background's own values.
                  if (auto* bg = dynamic_cast<CTxBackGround*>(p))
                      CopyGradient(FromBytes(v.toByteArray()), bg->GetPaintStyle());
              },
              [this](const QVariant& v) {
                  PaintStyle g = v.isValid() ? FromBytes(v.toByteArray()) : PaintStyle();
                  // A negative kind takes the first style.
                  if (g.gradKind < 0) {
                      g.gradKind = 0;
                      // Rotation, shift and the other style fields are cleared along with the
                      // kind; the stops stay as loaded.
                      g.rotation = g.shiftX = g.shiftY = 0;
                      g.gradFlags = g.gradScale = g.gradDetail = g.reserved1 = g.reserved2 = 0;
                  }
                  m_g = g;
                  // Before the first show only m_g is set; showEvent then lays out the grid and
                  // finds the matching cell and sample.
                  if (IsCreated()) {
                      m_grid->ClearSelection();
                      m_grid->FindCurrentCell();
                      m_samples->ClearSelection();
                      m_samples->Rebuild();
                      m_samples->FindCurrentSample();
                  }
                  m_grid->update();
              },
              [this] { return QVariant(ToBytes(m_g)); }, QVariant(ToBytes(PaintStyle()))});

    // The samples are drawn in the current style, so a new style rebuilds them; a new sample in
    // turn repaints the grid.
    connect(m_grid, &CGradientStyleGrid::styleChosen, this, [this] {
        m_samples->Rebuild();
        Changed();
    });
    connect(m_samples, &CColorSampleStrip::sampleChosen, this, [this] {
        m_grid->update();
        Changed();
    });
    connect(m_mirror, &QPushButton::clicked, this, [this] { MirrorStops(); });
    connect(m_detail, &QPushButton::clicked, this, [this] { OpenDetail(); });
}

void CBackGroundGradPage::showEvent(QShowEvent* event)
{
    // Read before the base class handles the event, because that call can change the answer.
    const bool first = !IsCreated();
    CTxPropertyPage::showEvent(event);
    if (first) {
        m_grid->Layout();
        m_grid->ClearSelection();
        m_grid->FindCurrentCell();
        m_grid->SetupScroll();
        m_samples->Rebuild();
        m_samples->FindCurrentSample();
    }
}

void CBackGroundGradPage::CopyGradient(const PaintStyle& from, PaintStyle& to)
{
    // The split follows the order of declaration: a member added to PaintStyle after gradKind is
    // copied, one added before it is not.
    const size_t start = offsetof(PaintStyle, gradKind);
    std::memcpy(reinterpret_cast<char*>(&to) + start, reinterpret_cast<const char*>(&from) + start,
                sizeof(PaintStyle) - start);
}

void CBackGroundGradPage::MirrorStops(PaintStyle& g)
{
    const int n = std::clamp(g.stopCount, 0, PaintStyle::kMaxStops);
    // The copy is needed because the loop overwrites entries it reads again later. Stops at 0, 30
    // and 100 become 0, 70 and 100 with the colours in reverse order, so ascending positions stay
    // ascending.
    PaintStyle old = g;
    for (int i = 0; i < n; ++i) {
        g.stopPos[i] = 100 - old.stopPos[n - 1 - i];
        g.stopColor[i] = old.stopColor[n - 1 - i];
    }
}

void CBackGroundGradPage::MirrorStops()
{
    MirrorStops(m_g);
    // The mirrored colours may match another sample or none, so the old selection is dropped
    // before the search.
    m_samples->ClearSelection();
    m_samples->Rebuild();
    m_samples->FindCurrentSample();
    m_grid->update();
    Changed();
}

void CBackGroundGradPage::OpenDetail()
{
    CGradientDetailDialog dlg(this);
    dlg.SetGradient(m_g);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const PaintStyle& g = dlg.Gradient();
    // A negative kind, rotation, shift or stop count leaves the page's value as it was, while
    // flags, scale, detail and the reserved fields are taken over as they come. A cancelled dialog
    // changes nothing in m_g.
    if (g.gradKind >= 0)
        m_g.gradKind = g.gradKind;
    if (g.rotation >= 0)
        m_g.rotation = g.rotation;
    if (g.shiftX >= 0)
        m_g.shiftX = g.shiftX;
    if (g.shiftY >= 0)
        m_g.shiftY = g.shiftY;
    m_g.gradFlags = g.gradFlags;
    m_g.gradScale = g.gradScale;
    m_g.gradDetail = g.gradDetail;
    m_g.reserved1 = g.reserved1;
    m_g.reserved2 = g.reserved2;
    if (g.stopCount >= 0) {
        m_g.stopCount = g.stopCount;
        // The arrays are copied whole, including entries past stopCount.
        std::copy(std::begin(g.stopPos), std::end(g.stopPos), std::begin(m_g.stopPos));
        std::copy(std::begin(g.stopColor), std::end(g.stopColor), std::begin(m_g.stopColor));
    }
    m_grid->ClearSelection();
    m_grid->FindCurrentCell();
    m_samples->Rebuild();
    m_samples->FindCurrentSample();
    Changed();
}

void CBackGroundGradPage::Changed()
{
    // The kind is set first, since the sheet reads and clears it when it applies the reported
    // change.
    if (auto* sheet = qobject_cast<CBackGroundSheet*>(Owner()))
        sheet->SetPendingFillKind(3);
    ControlChanged(2);
}
