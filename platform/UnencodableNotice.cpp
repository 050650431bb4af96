/*
 * Words and shows the warning about characters that CP932 cannot hold. TellUnencodable compares
 * what is lacking in the old and the new text and stays silent unless something new came in. The
 * message takes its character list from UnencodableList and, when the caller gives no stored form,
 * gets one by converting the text to CP932 and back.
 */
#include "UnencodableNotice.h"

#include "Cp932.h"
#include "MessageBox.h"

namespace {

constexpr int kListed = 10;
// A stored form longer than this, or of several lines, is not repeated in the message.
constexpr int kShownStoredLength = 40;

} // namespace

QString UnencodableList(const QStringList& characters)
{
    QString list;
    for (int i = 0; i < characters.size() && i < kListed; ++i)
        list += QStringLiteral("「%1」").arg(characters[i]);
    // Twelve characters are shown as the first ten and 「 ほか2文字」.
    if (characters.size() > kListed)
        list += QStringLiteral(" ほか%1文字").arg(characters.size() - kListed);
    return list;
}

bool TellUnencodable(const QString& field, const QString& before, const QString& text,
                     const QString& storedForm)
{
    const QStringList characters = cp932::Unencodable(text);
    if (characters.isEmpty())
        return false;
    const QStringList earlier = cp932::Unencodable(before);
    bool fresh = false;
    // One new character is enough: from "X" to "XY", both lacking, Y is new and the message lists
    // both. From "XY" to "X" nothing is new and no message comes.
    for (const QString& c : characters)
        fresh = fresh || !earlier.contains(c);
    if (!fresh)
        return false;
    QString message = field.isEmpty() ? QStringLiteral("入力された")
                                      : QStringLiteral("「%1」に入力された").arg(field);
    message += QStringLiteral("次の文字は、シフトJISにないため保存できません。\n") +
        UnencodableList(characters) + QLatin1Char('\n');
    const QString stored =
        storedForm.isEmpty() ? cp932::ToQString(cp932::FromQString(text)) : storedForm;
    if (stored.size() <= kShownStoredLength && !stored.contains(QLatin1Char('\n')) &&
        !stored.contains(QLatin1Char('\r')))
        message +=
            QStringLiteral("このままでは「?」に置き換わり、「%1」として保存されます。").arg(stored);
    else
        message += QStringLiteral("このままでは「?」に置き換えて保存されます。");
    message += QStringLiteral("別の文字に変えてください。");
    ShowMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return true;
}
