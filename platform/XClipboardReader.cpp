/*
 * Fetches one type of the X clipboard over a private connection to the X server. ReadXClipboard
 * opens the connection, puts in an error handler that only counts, and lets a CReader do the
 * exchange: it asks the owner to convert the selection into a property on a small window, waits
 * for the notice and takes the property. An answer of type INCR comes in pieces, which repeat the
 * same wait and take. g_errors links the handler to TakeProperty, which compares it around its
 * request.
 */
#include "XClipboardReader.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cerrno>
#include <cstring>

namespace {

// Errors of the reader's own requests end only the reading (Xlib's default handler would end
// the program).
int g_errors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}

// Owns the window that receives the answer but not the display, which must stay open until the
// reader is destroyed, because the destructor still sends a request on it.
class CReader {
public:
    explicit CReader(Display* display) : m_display(display)
    {
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes{};
        // Without this mask the server sends no PropertyNotify for the window, and Read could not
        // learn that another piece has arrived.
        attributes.event_mask = PropertyChangeMask;
        m_window =
            XCreateWindow(display, RootWindow(display, screen), -10, -10, 1, 1, 0, CopyFromParent,
                          InputOnly, CopyFromParent, CWEventMask, &attributes);
        m_property = XInternAtom(display, "QUORVI_CLIPBOARD_DATA", False);
        m_incr = XInternAtom(display, "INCR", False);
    }
    ~CReader() { XDestroyWindow(m_display, m_window); }
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    XClipboardRead Read(const QString& type, QByteArray& data, int silenceMs)
    {
        data.clear();
        const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        const Atom target = XInternAtom(m_display, type.toLatin1().constData(), False);
        if (XGetSelectionOwner(m_display, clipboard) == 0)
            return XClipboardRead::Failed;
        XConvertSelection(m_display, clipboard, target, m_property, m_window, CurrentTime);
        XFlush(m_display);

        XEvent event;
        // The owner writes the property before it sends SelectionNotify, so this wait also drops
        // the notice of that first write; the loop for pieces then reacts only to later ones.
        if (!Wait(event, silenceMs, [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == m_window &&
                    e.xselection.selection == clipboard;
            }))
            return XClipboardRead::Failed;
        if (event.xselection.property == 0)
            return XClipboardRead::Failed; // the owner has nothing of that type
        Atom kind = 0;
        QByteArray first;
        if (!TakeProperty(first, kind))
            return XClipboardRead::Failed;
        if (kind != m_incr) {
            data = first;
            return XClipboardRead::Received;
        }
        // In pieces: taking (deleting) the property asks for the next one; an empty piece ends.
        for (;;) {
            if (!Wait(event, silenceMs, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == m_window &&
                        e.xproperty.atom == m_property && e.xproperty.state == PropertyNewValue;
                }))
                return XClipboardRead::Failed;
            QByteArray piece;
            if (!TakeProperty(piece, kind))
                return XClipboardRead::Failed;
            if (piece.isEmpty())
                return XClipboardRead::Received;
            // Compared by subtraction so that no sum can overflow; data never grows past the
            // limit, so the right side is never negative.
            if (piece.size() > kMaxXClipboardBytes - data.size())
                return XClipboardRead::Failed;
            data += piece;
        }
    }

private:
    // The next event that matches, waiting while events come; false when none came for
    // silenceMs.
    template <typename Match>
    bool Wait(XEvent& event, int silenceMs, Match match)
    {
        // Started once per call: events that do not match do not restart it. Read calls Wait anew
        // for each piece, so each piece has the full silenceMs.
        QElapsedTimer quiet;
        quiet.start();
        for (;;) {
            // Xlib may already have read events into its own queue, where poll on the connection
            // cannot see them, so the queue is emptied before waiting.
            while (XPending(m_display) > 0) {
                XNextEvent(m_display, &event);
                if (match(event))
                    return true;
            }
            const qint64 left = silenceMs - quiet.elapsed();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            // A signal (EINTR) only cuts this poll short; the loop goes on with the time left,
            // such as 5000 ms after 15000 of 20000.
            if (poll(&fd, 1, int(left)) < 0 && errno != EINTR)
                return false;
        }
    }

    // The property's bytes (of 8-bit items), deleted from the window once read whole.
    bool TakeProperty(QByteArray& bytes, Atom& kind)
    {
        long offset = 0;
        for (;;) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* items = nullptr;
            const int errors = g_errors;
            // At most 16 MB a request (in 32-bit units).
            const int status =
                XGetWindowProperty(m_display, m_window, m_property, offset, 4L << 20, False,
                                   AnyPropertyType, &type, &format, &count, &after, &items);
            if (status != Success || g_errors != errors) {
                if (items)
                    XFree(items);
                return false;
            }
            kind = type;
            if (type == m_incr) {
                if (items)
                    XFree(items);
                break; // its value is only the owner's guess of the size
            }
            // Only bytes are taken. An empty property may have any format, and passes as the empty
            // piece that ends a transfer.
            if ((count > 0 && format != 8) ||
                qsizetype(count) > kMaxXClipboardBytes - bytes.size()) {
                XFree(items);
                return false;
            }
            if (count > 0)
                bytes.append(reinterpret_cast<const char*>(items), qsizetype(count));
            if (items)
                XFree(items);
            if (after == 0)
                break;
            // The offset counts 32-bit units, not bytes: a full request of 16777216 bytes moves it
            // on by 4194304.
            offset += long(count / 4);
        }
        XDeleteProperty(m_display, m_window, m_property);
        XFlush(m_display);
        return true;
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_property = 0;
    Atom m_incr = 0;
};

} // namespace

XClipboardRead ReadXClipboard(const QString& type, QByteArray& data, int silenceMs)
{
    data.clear();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return XClipboardRead::NotX;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return XClipboardRead::NotX;
    XErrorHandler previous = XSetErrorHandler(CountError);
    XClipboardRead result = XClipboardRead::Failed;
    {
        // The inner block destroys the reader, and with it the window, before the connection is
        // closed.
        CReader reader(display);
        result = reader.Read(type, data, silenceMs);
    }
    // Waits until the server has handled the last requests, so that late errors still reach
    // CountError and not the handler put back next.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    // Pieces gathered before a failure are dropped, so the caller never gets part of an answer.
    if (result != XClipboardRead::Received)
        data.clear();
    return result;
}
