// What the user is told of characters typed into a field that the stored Shift-JIS text cannot
// keep: the field, the characters and what would be stored instead.
#pragma once

#include <QString>

inline QString UnkeptText(const char* field, const char* characters, const char* stored)
{
    return QStringLiteral("「%1」に入力された次の文字は、シフトJISにないため保存できません。\n%2\n"
                          "このままでは「?」に置き換わり、「%3」として保存されます。別の文字に変え"
                          "てください。")
        .arg(QString::fromUtf8(field), QString::fromUtf8(characters), QString::fromUtf8(stored));
}
