// Property sheet of art texts: the text, its shape (text on a curve or a deformation envelope),
// the fill, the outline, the extrusion and the block effect. The sheet keeps one working
// settings record; every page edits it and each change is applied at once to the edited art
// text as its own undo step. With no art text selected the working record is what the panel's
// 挿入 gives the next art text.
#pragma once

#include "CTxPropertySheet.h"

#include "text/ArtTextSettings.h"

#include <memory>

class CArt3DPage;
class CImeHelper;
class CArtDecoPage;
class CArtOtlPage;
class CArtShapePage;
class CArtTextPage;
class CBlockEffectPage;
class CTxArtTextParts;
class CViewArtText;

class CArtSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    // Logical units per inch (0.1 mm) the pages measure text with.
    static constexpr double kLayoutScale = 254.0;

    explicit CArtSheet(CViewArtText* panel = nullptr, QWidget* parent = nullptr);
    ~CArtSheet() override;

    CArtTextPage* TextPage() const { return m_text; }
    CArtShapePage* ShapePage() const { return m_shape; }
    CArtDecoPage* DecoPage() const { return m_deco; }
    CArtOtlPage* OutlinePage() const { return m_outline; }
    CArt3DPage* ExtrudePage() const { return m_3d; }
    CBlockEffectPage* EffectPage() const { return m_effect; }

    // The working settings the pages edit.
    ArtTextSettings& Settings() { return m_settings; }
    const ArtTextSettings& Settings() const { return m_settings; }
    CTxArtTextParts* EditedArtText() const { return m_part; }

    // Working record: face "ＭＳ ゴシック" 20 pt, text on curve 0, solid black, 3D off.
    void SetDefaults();
    // The working values to every page.
    void DistributeToPages();
    // The text was erased: the edited art text is deleted from the card and forgotten.
    void OnTextErased();
    // Leaving a page: the text page checks the size, the 3D page its values; false keeps the
    // user on the page. Switching tabs away from a page that refuses goes back to it.
    bool OnKillActive(int page);

    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;

    CImeHelper* Ime() const { return m_ime.get(); }

protected:
    bool Accepts(CTxParts* part) const override;
    // The text box asks for Japanese input while it has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CViewArtText* m_panel = nullptr;
    CArtTextPage* m_text = nullptr;
    CArtShapePage* m_shape = nullptr;
    CArtDecoPage* m_deco = nullptr;
    CArtOtlPage* m_outline = nullptr;
    CArt3DPage* m_3d = nullptr;
    CBlockEffectPage* m_effect = nullptr;
    ArtTextSettings m_settings;
    CTxArtTextParts* m_part = nullptr;
    int m_activePage = 0;
    // The input-method guard of the sheet: made and ended with it, so that its end gives back
    // any input state it saved.
    std::unique_ptr<CImeHelper> m_ime;
};
