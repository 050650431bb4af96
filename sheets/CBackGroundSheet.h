// The property sheet of the background panel: colour, gradient and style pages over the current
// card face's background. It does not edit a selected part: every change is made on a copy of
// the page's background (or a new one over the label), which then replaces the page's
// background as one undo step through the host's setter.
#pragma once

#include "CTxPropertySheet.h"

#include "graphics/Geometry.h"

#include <functional>
#include <memory>

class CDIB;
class CTxBackGround;
class QString;
class CBackGroundColorPage;
class CBackGroundGradPage;
class CBackGroundStylePage;

class CBackGroundSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    struct Host {
        // The current page's background (null when it has none).
        std::function<CTxParts*()> getBackGround;
        // Replaces the page's background (undo step and modified flag included); nonzero when
        // the page took it.
        std::function<int(CTxParts*)> setBackGround;
        // The label rectangle, for a page without a background.
        std::function<DRect()> labelRect;
        // The loader's Photo CD codes of the settings "PcdImageSize" and "PcdColor" (the
        // application's one code table); unset: 3 and 11.
        std::function<void(int size, int color, int& resolution, int& format)> photoCdCodes;
        // Tells the user something went wrong (a chosen file that cannot be read).
        std::function<void(const QString& text)> showMessage;
    };

    explicit CBackGroundSheet(Host host, QWidget* parent = nullptr);

    // Reloads the pages from the page's background (defaults when it has none).
    void Reload();
    // The fill kind the next apply gives the new background (set by the page that changed).
    void SetPendingFillKind(int kind) { m_pendingKind = kind; }

    void OnInitDialog() override;
    void OnSelectionChanged(CTxParts* part) override;
    // Builds the new background from the page's one and the pages, and installs it.
    void ApplyToSelection(int code) override;
    // A picture file chosen on the catalogue pages becomes the page's background, with the
    // pages' colour, gradient and style values, its near-white (254, 254, 254) see-through.
    // 1 done; 0 when the file cannot be read (the host shows "<name> を読み込めません。") or the
    // page refused it; nothing changes then.
    int ApplyFile(const QString& path);
    // A background adjusted elsewhere (the picture adjustment dialog) replaces the page's one;
    // taken over when 1, deleted when 0.
    int ApplyBackGround(CTxBackGround* background);
    // The loader codes for a picture file: for ".PCD" (any case) the Photo CD codes of the
    // settings (size default 2, colour default 1, never asked), for any other file 3 and 11.
    void PictureLoadCodes(const QString& path, int& resolution, int& format) const;
    // The page's background picture (null when it shows none), for the previews.
    CDIB* PagePicture() const;
    // The edited label's rectangle.
    DRect LabelRect() const;

    // The last apply's answer (1 installed, 0 refused or nothing to do).
    int LastApplyResult() const { return m_lastResult; }

    CBackGroundColorPage* ColorPage() const { return m_color; }
    CBackGroundGradPage* GradPage() const { return m_grad; }
    CBackGroundStylePage* StylePage() const { return m_style; }

protected:
    bool Accepts(CTxParts* part) const override;

private:
    // Puts a built background on the page: 1 when it took it, else it is deleted.
    int SetPageBackGround(std::unique_ptr<CTxBackGround> background);

    Host m_host;
    CBackGroundColorPage* m_color;
    CBackGroundGradPage* m_grad;
    CBackGroundStylePage* m_style;
    int m_pendingKind = -1;
    int m_lastResult = 0;
};
