// Reading one type of the X clipboard from the program that owns it, whole. The owner hands a
// large answer over in pieces (the X convention for large selections), each when the reader has
// taken the last; the reader here waits for every piece for as long as the owner keeps sending,
// however long the whole takes, and gives up only when the owner stops answering for a while.
// It reads through a connection of its own to the X server, so nothing of the program's own
// event handling is touched meanwhile.
#pragma once

#include <QByteArray>
#include <QString>

enum class XClipboardRead {
    Received, // the owner's answer, whole
    Failed,   // the owner refused, went away, stopped sending before the end, or sent more than
              // kMaxXClipboardBytes
    NotX,     // no X server to ask (another window system): ask the toolkit instead
};

// The most the reader takes of one answer: more than the largest picture the program takes, or
// the parts holding it, can be; an owner that goes on beyond it is not listened to further.
constexpr qsizetype kMaxXClipboardBytes = qsizetype(1) << 30;

// The data of type (a MIME type or an X target name) on the X clipboard (the CLIPBOARD
// selection) of the display named by DISPLAY. silenceMs: how long the owner may stay silent
// before the reading is given up.
XClipboardRead ReadXClipboard(const QString& type, QByteArray& data, int silenceMs = 20000);
