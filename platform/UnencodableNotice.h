// What a user is told when characters that code page 932 lacks come into a text that is kept as
// CP932 (the card records, the texts of parts): which characters, and what the text is stored as
// ('?' in their place), before anything is stored. One wording for every such field.
#pragma once

#include <QString>
#include <QStringList>

// The characters as the messages list them: each in 「」, the first ten, then how many more.
QString UnencodableList(const QStringList& characters);

// The user changed a field (named field in the message; empty: no name) from before to text.
// When text holds characters CP932 lacks that before did not hold, a message names every such
// character of text and says what text is stored as, and the answer is true. stored is that
// form when the field changes text in more ways (empty: text with '?' for those characters).
// Nothing is changed: the user changes the characters or keeps the '?'.
bool TellUnencodable(const QString& field, const QString& before, const QString& text,
                     const QString& stored = QString());
