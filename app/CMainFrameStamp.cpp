// The stamp command's small insertion until the stamp panel is built: the seal's text is asked
// for, and a new red round seal written vertically is laid out to fit its box and inserted.
#include "CMainFrame.h"

#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"
#include "text/CTxStampParts.h"

#include <QInputDialog>

namespace {

// The panel's text box takes at most 128 bytes; full-width conversion may double them.
constexpr std::size_t kTypedBytes = 128;

std::string TypedText(const QString& typed)
{
    QString text = typed;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::string sjis = cp932::FromQString(text);
    std::size_t n = 0;
    while (n < sjis.size()) {
        const std::size_t next = n + cp932::CharLength(sjis, n);
        if (next > kTypedBytes)
            break;
        n = next;
    }
    return sjis.substr(0, n);
}

} // namespace

void CMainFrame::InsertStampFromPrompt()
{
    CQuorvi3View* view = GetCanvasView();
    if (!m_pDoc || !view)
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("印鑑の設定"));
    dialog.setLabelText(QStringLiteral("氏名／会社名(&N)"));
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    dialog.setTextValue(QStringLiteral("印鑑"));
    if (CQuorvi3View::RunDialog(dialog) != IDOK)
        return;
    const std::string text = TypedText(dialog.textValue());
    if (text.empty()) {
        AfxMessageBox(ResString(42164), MB_OK);
        return;
    }

    auto* stamp = new CTxStampParts;
    StampRecord& r = stamp->Record();
    r.SetText(text);
    r.SetFace(LoadResString(42047));
    r.size = 140;
    r.color = 255;
    r.direction = StampRecord::kVertical;
    r.shape = StampRecord::kRoundSeal;
    BlockEffectStyle effect;
    effect.options = BlockEffectStyle::kAllSides;
    stamp->SetBlockEffect(effect);
    const DPoint size{165.0, 165.0};
    stamp->SetTextBoxSize(size);
    // Laid out on the measuring context in design units, the font fitted to the box.
    stamp->Relayout(GetScreenDC(), &size, 1);
    if (!m_pDoc->InsertStampParts(stamp))
        delete stamp;
}
