/*
 * Turns the choices made on its three pages into changes of the card face, carried out through the
 * callbacks of the PhotoTarget it holds. The pages pass a code to ApplyToSelection, which sends
 * photo and style changes to ApplyBackGround and the rest to ApplyFrame. Photo and style settings
 * gather in the working background, from which a new face background is filled, while the frame is
 * a separate part remembered in m_pFramePart. OnInitDialog has to run before the pages are used,
 * as it loads the working background and the frame folders.
 */
#include "CPhotoSheet.h"

#include "CPhotoFilePage.h"
#include "CPhotoFramePage.h"
#include "CPhotoStylePage.h"

#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "res/PictureMessages.h"
#include "res/StringTable.h"

#include <QDir>
#include <cstring>

CPhotoSheet::CPhotoSheet(const PhotoTarget& target, QWidget* parent)
    : QTabWidget(parent), m_target(target), m_pFilePage(new CPhotoFilePage),
      m_pFramePage(new CPhotoFramePage), m_pStylePage(new CPhotoStylePage),
      m_pWorking(std::make_unique<CTxBackGround>())
{
    setObjectName(QStringLiteral("photoSheet"));
    // The order of the tabs fixes the indexes 0, 1 and 2 that OnPageShown tests.
    addTab(m_pFilePage, QStringLiteral("写真の指定"));
    addTab(m_pFramePage, ResString(42247));
    addTab(m_pStylePage, ResString(42248));
    m_pFilePage->SetApplyHandler([this] { ApplyToSelection(kPhotoChanged); });
    m_pFramePage->SetSheet([this](int code) { ApplyToSelection(code); },
                           [this]() -> CTxParts* { return m_pFramePart; });
    CPhotoStylePage::Site site;
    site.apply = [this](int code) { ApplyToSelection(code); };
    site.photoName = [this] { return m_pFilePage->ChosenPath(); };
    site.labelRect = m_target.labelRect;
    site.switchAccelerators = m_target.switchAccelerators;
    m_pStylePage->SetSite(std::move(site));
    m_pStylePage->SetBackGround(m_pWorking.get());
    // Connected after the tabs are added: the first addTab already emits currentChanged, which
    // would otherwise initialise the photo page before OnInitDialog.
    connect(this, &QTabWidget::currentChanged, this, [this](int i) { OnPageShown(i); });
}

// Defined here because the header merely declares CTxBackGround, and unique_ptr needs the complete
// type to delete it.
CPhotoSheet::~CPhotoSheet() = default;

PictureStyle CPhotoSheet::FramePictureStyle()
{
    PictureStyle s;
    s.frameSwitch = 0;
    s.frameColor = 0;
    s.frameWidth = 0;
    s.transparentSwitch = 1;
    s.transparent[0] = 0xFEFEFE;
    s.transparent[1] = s.transparent[2] = s.transparent[3] = PictureStyle::kNoColor;
    s.tolerance = 0;
    s.dieCutShape = 0;
    s.sizeX = s.sizeY = 75;
    s.offsetX = s.offsetY = 0;
    s.gamma = 1.0;
    return s;
}

void CPhotoSheet::SetFrameFolders(CPhotoFramePage& page)
{
    const QString program = CProgramFolder::ProgramDir();
    const QString name = ResString(42245);
    QString programFrames = CProgramFolder::ResolveIn(program, name);
    if (programFrames.isEmpty())
        programFrames = QDir(program).filePath(name);
    QString root;
    const QStringList discs = CTxBackGround::CdRomRoots();
    if (!discs.isEmpty())
        root = discs.first();
    // A folder set in the settings takes the disc's place; both are kept as they are named.
    root = CProfile::GetProfileText(QStringLiteral("File"), QStringLiteral("Image"), root);
    // An empty root stays empty and the frame page skips it; QDir would turn it into a path
    // relative to the current directory.
    page.SetFolders(programFrames, root.isEmpty() ? QString() : QDir(root).filePath(name));
}

void CPhotoSheet::OnInitDialog()
{
    CTxParts* present = m_target.getBackGround ? m_target.getBackGround() : nullptr;
    if (auto* bg = dynamic_cast<CTxBackGround*>(present))
        m_pWorking.reset(static_cast<CTxBackGround*>(bg->Clone(0)));
    else
        m_pWorking = std::make_unique<CTxBackGround>();
    // The style page holds a bare pointer to the working background, so it must be given the new
    // one whenever m_pWorking is replaced, and before it is refreshed.
    m_pStylePage->SetBackGround(m_pWorking.get());
    m_pStylePage->Refresh();

    SetFrameFolders(*m_pFramePage);
    m_pFramePart =
        dynamic_cast<CTxImageParts*>(m_target.getFrameParts ? m_target.getFrameParts() : nullptr);
    m_pFramePage->SetFrameColor(m_pFramePart ? m_pFramePart->GetFrameColor() : 0);
    // The page already in front causes no currentChanged, so it is started by hand.
    OnPageShown(currentIndex());
}

void CPhotoSheet::OnPageShown(int index)
{
    if (index == 0)
        m_pFilePage->Initialise();
    else if (index == 1)
        m_pFramePage->Activate();
    else if (index == 2)
        m_pStylePage->Activate();
}

int CPhotoSheet::IsEditFocused() const
{
    return currentWidget() == m_pStylePage ? m_pStylePage->IsEditFocused() : 0;
}

void CPhotoSheet::OnSelectionChanged(CTxParts* part)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    if (image && image->IsDecorativeFrame()) {
        // Set before the page comes forward, because the switch runs Activate, which reads the
        // frame part's colour.
        m_pFramePart = image;
        setCurrentWidget(m_pFramePage);
    } else {
        m_pFramePart = nullptr;
    }
    m_pFramePage->Refresh();
}

// The style page's values are stored in the working background first, then copied to target.
// Without keepKind, and once the photo page has been shown, the kind becomes 4 (picture) for a
// chosen path and 0 for none. A style change passes keepKind, so a face photo that was not chosen
// on the photo page keeps its kind 4.
void CPhotoSheet::FillBackGround(CTxBackGround& target, bool keepKind)
{
    if (m_pFilePage->IsShown() && !keepKind)
        m_pWorking->GetPaintStyle().fillKind = m_pFilePage->ChosenPath().isEmpty() ? 0 : 4;
    m_pStylePage->StoreToBackGround();
    target.GetPaintStyle() = m_pWorking->GetPaintStyle();
    target.GetPictureStyle() = m_pWorking->GetPictureStyle();
    target.SetFitMode(m_pWorking->GetFitMode());
    target.SetBlockEffect(m_pWorking->GetBlockEffect());
}

void CPhotoSheet::ApplyToSelection(int code)
{
    // Trimming is reset before ApplyBackGround, which takes the style page's values over for the
    // new photo.
    if (code == kPhotoChanged)
        m_pStylePage->ResetTrimming(!m_pFilePage->ChosenPath().isEmpty());
    if (code == kPhotoChanged || code == kStyleChanged)
        ApplyBackGround(code);
    else
        ApplyFrame(code);
}

namespace {

// Paths are compared first, ignoring case, then the pixels. An empty path or a picture that is not
// loaded counts as different.
bool SamePicture(const CTxBackGround& a, const CTxBackGround& b)
{
    if (a.GetPicturePath().empty() ||
        cp932::ToQString(a.GetPicturePath())
                .compare(cp932::ToQString(b.GetPicturePath()), Qt::CaseInsensitive) != 0)
        return false;
    const CDIB* da = a.GetPicture() ? a.GetPicture()->GetDIB() : nullptr;
    const CDIB* db = b.GetPicture() ? b.GetPicture()->GetDIB() : nullptr;
    // Names that CP932 cannot hold are kept with '?' in their place, so that two photos may
    // bear one stored name: the pictures themselves tell.
    return da && db && da->GetSize() == db->GetSize() && da->GetWidth() == db->GetWidth() &&
        da->GetHeight() == db->GetHeight() &&
        (da == db || da->GetSize() == 0 ||
         std::memcmp(da->GetBits(), db->GetBits(), da->GetSize()) == 0);
}

} // namespace

// Builds a candidate b and hands it to the document, or hands over a clone of the present
// background when the photo is the same. A candidate of kind 0 stands for a removal, for example
// after the chosen path was cleared or the photo failed to load.
void CPhotoSheet::ApplyBackGround(int code)
{
    auto b = std::make_unique<CTxBackGround>();
    FillBackGround(*b, code == kStyleChanged);
    const QString path = m_pFilePage->IsShown() ? m_pFilePage->ChosenPath() : QString();
    if (code == kPhotoChanged && !path.isEmpty()) {
        if (b->SetPhotoFile(path)) {
            m_pWorking->SetPhotoFile(path);
        } else {
            if (b->GetLoadResult() == LOAD_TOOLARGE)
                ShowPictureTooLarge();
            else
                AfxMessageBox(ResString(42244), MB_OK); // 写真の読み込ができません。
            b->GetPaintStyle().fillKind = 0;
            // The face loses its background: the working background follows, so that a later
            // style change cannot install a picture background without a picture.
            m_pWorking->GetPaintStyle().fillKind = 0;
        }
    } else if (code == kStyleChanged && b->GetPaintStyle().fillKind == 4) {
        // A new background for the photo shown: it shares the working background's picture.
        if (m_pWorking->GetPicture()) {
            b->AdoptPicture(m_pWorking->GetPicture());
            b->SetPicturePath(m_pWorking->GetPicturePath());
        } else {
            b->GetPaintStyle().fillKind = 0;
        }
    }
    const bool hasKind = b->GetPaintStyle().fillKind != 0;

    CTxParts* targetPart = b.get();
    std::unique_ptr<CTxBackGround> replacement;
    auto* present =
        dynamic_cast<CTxBackGround*>(m_target.getBackGround ? m_target.getBackGround() : nullptr);
    if (present && present->GetPaintStyle().fillKind == 4 &&
        m_pWorking->GetPaintStyle().fillKind == 4 && SamePicture(*present, *m_pWorking)) {
        // The same photo: the present background with the new paint and placement, sharing its
        // picture (no reloading).
        replacement.reset(static_cast<CTxBackGround*>(present->Clone(1)));
        replacement->GetPaintStyle() = b->GetPaintStyle();
        replacement->GetPictureStyle() = b->GetPictureStyle();
        replacement->SetFitMode(b->GetFitMode());
        replacement->SetBlockEffect(b->GetBlockEffect());
        targetPart = replacement.get();
    } else if (!hasKind && !present) {
        // The style values just stored remain in the working background.
        return; // no background to remove
    }
    if (!m_target.setBackGround)
        return;
    // True passes ownership to the document, so the pointer is released; on false the unique_ptr
    // still deletes the part. An unused b is deleted in either case.
    if (m_target.setBackGround(targetPart)) {
        // Taken over (or, for a removal, disposed of by the document).
        if (targetPart == b.get())
            b.release();
        else
            replacement.release();
    }
}

void CPhotoSheet::ApplyFrame(int code)
{
    m_pFramePart = ApplyChosenFrame(m_target, *m_pFramePage, m_pFramePart, code);
}

// A chosen path decides before the code does: even kColorChanged then replaces the part with a new
// one made from the file. The old part is deleted before the insertion, so a failed insertion
// answers null and the label is still redrawn without the old frame. With no path, kColorChanged
// keeps present and any other code removes it.
CTxImageParts* CPhotoSheet::ApplyChosenFrame(const PhotoTarget& target, const CPhotoFramePage& page,
                                             CTxImageParts* present, int code)
{
    QString path;
    COLORREF color = 0;
    page.GetChosenFrame(path, color);
    if (!path.isEmpty()) {
        bool changed = false;
        if (present && target.deleteParts) {
            target.deleteParts(present);
            changed = true;
        }
        present = nullptr;
        auto part = std::make_unique<CTxImageParts>();
        part->SetSourceFile(path);
        part->SetDecorativeFrame(1);
        const PictureStyle style = FramePictureStyle();
        part->SetAttribute(60, &style, 0);
        // The part belongs to this function until insertFrameImage answers true; after a refusal
        // it is deleted here.
        if (target.insertFrameImage && target.insertFrameImage(part.get())) {
            present = part.release();
            // The colour takes only once the picture is loaded (one-colour frames only).
            present->SetFrameColor(color);
            changed = true;
        }
        if (changed && target.invalidate)
            target.invalidate();
    } else if (present) {
        if (code == kColorChanged) {
            if (target.setFrameImageColor)
                target.setFrameImageColor(present, color);
        } else {
            if (target.deleteParts)
                target.deleteParts(present);
            present = nullptr;
            if (target.invalidate)
                target.invalidate();
        }
    }
    return present;
}
