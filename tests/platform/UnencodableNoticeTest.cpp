// What a user is told of characters that CP932 lacks in a field kept as CP932: the characters
// newly typed, each once, with what the text is stored as.
#include "platform/UnencodableNotice.h"
#include "TestFolders.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

// Each row passes a field name, the earlier text and the new text to TellUnencodable, then checks
// both its answer and the box it recorded. Going from "𠮷野家" to "𠮷野家①" tells nothing, as ① is in
// CP932; going from "𠮷" to "𠮷😀" names both, since one new character is enough.
TEST(UnencodableNotice, TellsCharactersNewlyTypedAndWhatIsStored)
{
    const QString tail = QStringLiteral("別の文字に変えてください。");
    // Forty characters CP932 has and one it lacks: the notice still names 😀 but leaves out the
    // stored text.
    const QString longText = QStringLiteral("一二三四五六七八九十").repeated(4) + "😀";
    // An empty field name drops the opening 「…」に from the message. 𠮷 and 😀 take two UTF-16 units
    // each but count as one character and become one "?". Of the twelve Hangul, ten are named and
    // the rest counted as ほか2文字.
    const struct {
        const char* what;
        QString field, before, text;
        QString message; // empty: nothing told
    } cases[] = {
        {"the issue's name", QStringLiteral("名前"), QString(), QStringLiteral("𠮷野家①😀髙"),
         QStringLiteral("「名前」に入力された次の文字は、シフトJISにないため保存できません。\n"
                        "「𠮷」「😀」\nこのままでは「?」に置き換わり、「?野家①?髙」として保存さ"
                        "れます。") +
             tail},
        {"told before", QStringLiteral("名前"), QStringLiteral("𠮷野家"), QStringLiteral("𠮷野家①"),
         QString()},
        {"a new one names all", QString(), QStringLiteral("𠮷"), QStringLiteral("𠮷😀"),
         QStringLiteral("入力された次の文字は、シフトJISにないため保存できません。\n「𠮷」「😀」\n"
                        "このままでは「?」に置き換わり、「??」として保存されます。") +
             tail},
        {"all kept", QStringLiteral("メモ"), QString(), QStringLiteral("吉野家①髙?"), QString()},
        {"a long text is not repeated", QStringLiteral("メモ"), QString(), longText,
         QStringLiteral("「メモ」に入力された次の文字は、シフトJISにないため保存できません。\n"
                        "「😀」\nこのままでは「?」に置き換えて保存されます。") +
             tail},
        {"nor are lines", QStringLiteral("テキスト"), QString(), QStringLiteral("一\n😀"),
         QStringLiteral("「テキスト」に入力された次の文字は、シフトJISにないため保存できません。"
                        "\n「😀」\nこのままでは「?」に置き換えて保存されます。") +
             tail},
        {"the first ten named", QString(), QString(), QStringLiteral("가나다라마바사아자차카타"),
         QStringLiteral("入力された次の文字は、シフトJISにないため保存できません。\n"
                        "「가」「나」「다」「라」「마」「바」「사」「아」「자」「차」 ほか2文字\n"
                        "このままでは「?」に置き換わり、「????????????」として保存されます。") +
             tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row; the checks below need a history that holds this row's box alone.
        ScopedTestFolders folders;
        EXPECT_EQ(TellUnencodable(c.field, c.before, c.text), !c.message.isEmpty());
        const auto& shown = CMessageBoxScript::History();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        // Stops the test here when no box was recorded, before shown[0] is read.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.toStdString(), c.message.toStdString());
        // The mask leaves only the button set, so an icon flag does not matter.
        EXPECT_EQ(shown[0].type & MB_TYPEMASK, UINT(MB_OK));
    }
}

} // namespace
