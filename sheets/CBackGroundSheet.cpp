/*
 * Applies page edits, picture files and ready-made backgrounds to the background of the card face.
 * The present background is not edited in place: ApplyToSelection and ApplyFile prepare a separate
 * object, StoreToParts adds the pages' values, and SetPageBackGround offers it to the host. An
 * accepted object belongs to the host, and Reload then shows the pages what the host now holds.
 * The host's callbacks are optional and are tested before use.
 */
#include "CBackGroundSheet.h"

#include "CBackGroundColorPage.h"
#include "CBackGroundGradPage.h"
#include "CBackGroundStylePage.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "platform/ImageLoaders.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"
#include "res/PictureMessages.h"

#include <QFileInfo>
#include <QString>
#include <memory>

CBackGroundSheet::CBackGroundSheet(Host host, QWidget* parent)
    : CTxPropertySheet(parent), m_host(std::move(host))
{
    m_color = new CBackGroundColorPage;
    m_grad = new CBackGroundGradPage;
    m_style = new CBackGroundStylePage;
    AddPage(m_color);
    AddPage(m_grad);
    AddPage(m_style);
}

bool CBackGroundSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxBackGround*>(part) != nullptr;
}

void CBackGroundSheet::Reload()
{
    // With no getBackGround callback, or when it gives no background, the pages go back to their
    // defaults.
    CTxParts* bg = m_host.getBackGround ? m_host.getBackGround() : nullptr;
    if (auto* background = dynamic_cast<CTxBackGround*>(bg)) {
        // Only the background itself: it is never part of the selection.
        SetEditedParts({background});
        CTxPropertySheet::LoadFromParts(background);
    } else {
        ResetToDefaults();
    }
}

void CBackGroundSheet::OnInitDialog()
{
    Reload();
}

void CBackGroundSheet::OnSelectionChanged(CTxParts*)
{
    // The selection is not what the sheet edits, but a change of card face comes this way.
    Reload();
}

void CBackGroundSheet::ApplyToSelection(int)
{
    m_lastResult = 0;
    // Taken and cleared before the early returns, so that a kind left over from a failed attempt
    // cannot reach a later edit.
    const int kind = m_pendingKind;
    m_pendingKind = -1;
    if (!m_host.setBackGround)
        return;
    std::unique_ptr<CTxBackGround> copy;
    CTxParts* present = m_host.getBackGround ? m_host.getBackGround() : nullptr;
    if (auto* bg = dynamic_cast<CTxBackGround*>(present)) {
        copy.reset(static_cast<CTxBackGround*>(bg->Clone(0)));
    } else {
        // With no background yet, a new one covers the label area and starts as a solid fill, kind
        // 1, unless a page named another kind.
        if (!m_host.labelRect)
            return;
        copy = std::make_unique<CTxBackGround>();
        copy->SetArea(m_host.labelRect());
        copy->GetPaintStyle().fillKind = 1;
    }
    StoreToParts(copy.get());
    // With -1 pending, the kind stays: a picture background, kind 4, remains one after an edit
    // that names no kind.
    if (kind >= 0)
        copy->GetPaintStyle().fillKind = kind;
    SetPageBackGround(std::move(copy));
}

int CBackGroundSheet::SetPageBackGround(std::unique_ptr<CTxBackGround> background)
{
    m_lastResult = 0;
    if (!background || !m_host.setBackGround || !m_host.setBackGround(background.get()))
        return 0; // deleted here; the page keeps its background
    // The host owns the object from here on; without the release it would be deleted a second time
    // on return.
    background.release();
    m_lastResult = 1;
    Reload();
    return 1;
}

void CBackGroundSheet::PictureLoadCodes(const QString& path, int& resolution, int& format) const
{
    resolution = 3;
    format = 11;
    // The comparison ignores case, so ".pcd" counts too. Other files, or a host without
    // photoCdCodes, keep the two values set above.
    if (!path.right(4).toUpper().endsWith(QLatin1String(".PCD")) || !m_host.photoCdCodes)
        return;
    // Never asked here: the settings, with defaults of their own.
    const QString config = QStringLiteral("Config");
    const int size = CProfile::GetProfileInt(config, QStringLiteral("PcdImageSize"), 2);
    const int color = CProfile::GetProfileInt(config, QStringLiteral("PcdColor"), 1);
    m_host.photoCdCodes(size, color, resolution, format);
}

int CBackGroundSheet::ApplyFile(const QString& path)
{
    m_lastResult = 0;
    if (path.isEmpty())
        return 0;
    auto background = std::make_unique<CTxBackGround>();
    auto* present =
        dynamic_cast<CTxBackGround*>(m_host.getBackGround ? m_host.getBackGround() : nullptr);
    if (present)
        background->SetArea(present->GetRect());
    else if (m_host.labelRect)
        background->SetArea(m_host.labelRect());
    int resolution = 0, format = 0;
    PictureLoadCodes(path, resolution, format);
    bool loaded = false;
    {
        // The inner block ends the wait cursor before a failure message can appear.
        CWaitCursor wait;
        loaded = background->SetPictureFile(path, &resolution, &format);
    }
    if (!loaded) {
        // A failed load returns 0 and leaves the present background as it was.
        if (m_host.showMessage)
            m_host.showMessage(
                background->GetLoadResult() == LOAD_TOOLARGE
                    ? PictureTooLargeText()
                    : QStringLiteral("%1 を読み込めません。").arg(QFileInfo(path).fileName()));
        return 0;
    }
    PictureStyle& style = background->GetPictureStyle();
    // Set before StoreToParts, so anything the pages store has the last word. Size, offset and
    // fill kind are set after it and override the pages.
    style.transparentSwitch = 1;
    style.transparent[0] = 0xFEFEFE;
    style.transparent[1] = style.transparent[2] = style.transparent[3] = PictureStyle::kNoColor;
    // The pages' colour, gradient, edge blur, fit, rotation and fade; a new picture starts
    // untrimmed.
    StoreToParts(background.get());
    style.sizeX = style.sizeY = 100;
    style.offsetX = style.offsetY = 0;
    background->GetPaintStyle().fillKind = 4;
    return SetPageBackGround(std::move(background));
}

// Takes ownership in every case: a refused background is deleted, so the caller must not use the
// pointer after a result of 0. Null also gives 0.
int CBackGroundSheet::ApplyBackGround(CTxBackGround* background)
{
    return SetPageBackGround(std::unique_ptr<CTxBackGround>(background));
}

CDIB* CBackGroundSheet::PagePicture() const
{
    auto* bg =
        dynamic_cast<CTxBackGround*>(m_host.getBackGround ? m_host.getBackGround() : nullptr);
    // Only fill kind 4 counts; a picture held by a background of another kind is not returned.
    if (!bg || bg->GetPaintStyle().fillKind != 4 || !bg->GetPicture())
        return nullptr;
    return bg->GetPicture()->GetDIB();
}

DRect CBackGroundSheet::LabelRect() const
{
    // The host's rectangle comes first here, whereas ApplyFile prefers that of the present
    // background. With neither, the result is an empty-initialised DRect.
    if (m_host.labelRect)
        return m_host.labelRect();
    auto* present =
        dynamic_cast<CTxBackGround*>(m_host.getBackGround ? m_host.getBackGround() : nullptr);
    return present ? present->GetRect() : DRect{};
}
