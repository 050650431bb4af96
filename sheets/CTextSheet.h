// Property sheet of the text panel. What a user calls a text on a card is a flow-in frame of
// kind text, either with its own text or bound to a field of the card records. The sheet edits
// the frames' text style (the pages: characters, layout, colour, shadow); the panel's text box
// edits the own text. Every change is applied at once, as its own undo step.
#pragma once

#include "CTxPropertySheet.h"

#include <QString>
#include <string>

class CTextDecoPage;
class CTextFramePage;
class CTextShadowPage;
class CTextStylePage;
class CTxFrameParts;
class CViewText;
struct FrameTextStyle;

class CTextSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    // The panel gives the text box (null: the sheet keeps its text alone).
    explicit CTextSheet(CViewText* panel = nullptr, QWidget* parent = nullptr);

    CTextStylePage* StylePage() const { return m_style; }
    CTextFramePage* FramePage() const { return m_frame; }
    CTextDecoPage* DecoPage() const { return m_deco; }
    CTextShadowPage* ShadowPage() const { return m_shadow; }

    // A frame the sheet edits (a flow-in frame that is not an image frame), else null.
    static CTxFrameParts* FrameOf(CTxParts* part);
    static FrameTextStyle* StyleOf(CTxParts* part);
    // The face of new texts: the setting Config/DefaultFontJpn, read each time (CP932).
    static std::string DefaultFace();
    // Kind of a frame's field: 0 plain, 1 postal code, 2 name, 3 and 4 address, 5 telephone,
    // 6 mobile, 7 fax, 8 e-mail, 9 home page, 10 image.
    static int GetFieldKindCode(int group, int fieldIndex);
    // What the document does after an apply, from the size mode and size before and after:
    // 1 grow the box to the content, 2 lay the text out again, 0 nothing more.
    static int ChangeCode(int mode0, int size0, int mode1, int size1);

    // The first edited frame (null when none).
    CTxFrameParts* EditedFrame() const;
    // Item group of the edited frame (0 unbound or nothing edited) and its field kind code.
    int ItemGroup() const { return m_group; }
    int FieldKindCode() const { return m_fieldKind; }

    // The working text (what the text box shows) and whether it goes into the frames: false
    // while several frames with different texts are edited and nothing was typed.
    QString Text() const { return m_text; }
    bool HasText() const { return m_textValid; }
    // The text box changed: the text becomes the working text and is applied.
    void OnTextTyped(const QString& text);

    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;

protected:
    bool Accepts(CTxParts* part) const override { return FrameOf(part) != nullptr; }

private:
    void SetDefaults();
    void RefreshPages();

    CViewText* m_panel = nullptr;
    CTextStylePage* m_style = nullptr;
    CTextFramePage* m_frame = nullptr;
    CTextDecoPage* m_deco = nullptr;
    CTextShadowPage* m_shadow = nullptr;
    int m_group = 0;
    int m_fieldKind = 0;
    QString m_text;
    bool m_textValid = true;
};
