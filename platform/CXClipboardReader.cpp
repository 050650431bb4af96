#include "CXClipboardReader.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Last: its macros would meet the names of the headers above.
#include <X11/Xlib.h>

namespace {

// The most one request asks of a property, in 32-bit units (4 MB), and how many such requests
// are sent ahead of their answers.
constexpr uint32_t kRequestWords = 1u << 20;
constexpr std::size_t kRequestsAhead = 4;
// The most types a list of targets is taken with.
constexpr int kMaxTargets = 1000;
// The property of the reader's window that answers are put in.
constexpr char kProperty[] = "QUORVI_CLIPBOARD_DATA";

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Own(T* reply)
{
    return Reply<T>(reply, &std::free);
}

uint32_t Intern(xcb_connection_t* connection, const QByteArray& name)
{
    const Reply<xcb_intern_atom_reply_t> reply = Own(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

// The display the program's windows are on (the toolkit may have been told another than the
// environment's).
QByteArray ProgramDisplay()
{
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (Display* display = x11->display())
            return QByteArray(XDisplayString(display));
    return qgetenv("DISPLAY");
}

} // namespace

CXClipboardReader::CXClipboardReader(QObject* parent) : QObject(parent)
{ }

CXClipboardReader::~CXClipboardReader()
{
    Cancel();
}

bool CXClipboardReader::Available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && !ProgramDisplay().isEmpty();
}

void CXClipboardReader::Start(const QByteArray& selection, const QByteArray& target)
{
    m_target = target;
    // The display is looked up here, in the thread the toolkit's objects belong to.
    m_thread = std::thread(&CXClipboardReader::Run, this, ProgramDisplay(), selection);
}

void CXClipboardReader::Cancel()
{
    m_bCancel = true;
    {
        // Whatever the thread waits for on the connection ends at once.
        const std::lock_guard<std::mutex> lock(m_socketMutex);
        if (m_nSocket >= 0)
            ::shutdown(m_nSocket, SHUT_RDWR);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CXClipboardReader::Run(QByteArray display, QByteArray selection)
{
    int screen = 0;
    {
        // The X authority library keeps the name of its file in a buffer of its own: readers
        // that start together connect one at a time.
        static std::mutex connecting;
        const std::lock_guard<std::mutex> lock(connecting);
        m_pConnection = xcb_connect(display.constData(), &screen);
    }
    const bool connected = !xcb_connection_has_error(m_pConnection);
    if (connected) {
        const std::lock_guard<std::mutex> lock(m_socketMutex);
        m_nSocket = xcb_get_file_descriptor(m_pConnection);
        if (m_bCancel)
            ::shutdown(m_nSocket, SHUT_RDWR);
    }
    State state = connected ? Read(selection, screen) : State::Failed;
    if (m_bCancel && state != State::Received && state != State::TooLarge)
        state = State::Cancelled;
    if (state != State::Received)
        m_data = QByteArray();
    {
        const std::lock_guard<std::mutex> lock(m_socketMutex);
        m_nSocket = -1;
        xcb_disconnect(m_pConnection); // the reader's window goes with it
        m_pConnection = nullptr;
    }
    m_state = state;
    emit Ended();
}

CXClipboardReader::State CXClipboardReader::Read(const QByteArray& selection, int screenNumber)
{
    xcb_connection_t* c = m_pConnection;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    m_window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen.data->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    const uint32_t selectionAtom = Intern(c, selection);
    const uint32_t targetAtom = Intern(c, m_target);
    m_property = Intern(c, QByteArray(kProperty));
    m_incr = Intern(c, QByteArrayLiteral("INCR"));
    const Reply<xcb_get_selection_owner_reply_t> owner =
        Own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selectionAtom), nullptr));
    if (!owner || selectionAtom == XCB_ATOM_NONE || targetAtom == XCB_ATOM_NONE ||
        m_property == XCB_ATOM_NONE || m_incr == XCB_ATOM_NONE)
        return State::Failed;
    if (owner->owner == XCB_WINDOW_NONE)
        return State::Refused;
    // The server tells the reader when the owner's window goes, as it does when its program
    // ends; a window already gone is an owner gone.
    m_owner = owner->owner;
    const uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, m_owner, XCB_CW_EVENT_MASK, &ownerEvents))) {
        std::free(error);
        return State::Failed;
    }
    xcb_delete_property(c, m_window, m_property);
    xcb_convert_selection(c, m_window, selectionAtom, targetAtom, m_property, XCB_CURRENT_TIME);
    xcb_flush(c);

    State failed = State::Failed;
    uint32_t answer = XCB_ATOM_NONE;
    if (!WaitFor(
            [&](const void* event) {
                const auto* notify = static_cast<const xcb_selection_notify_event_t*>(event);
                if ((notify->response_type & 0x7f) != XCB_SELECTION_NOTIFY ||
                    notify->requestor != m_window)
                    return false;
                answer = notify->property;
                return true;
            },
            failed))
        return failed;
    if (answer == XCB_ATOM_NONE)
        return State::Refused;
    uint32_t type = XCB_ATOM_NONE;
    qsizetype size = 0;
    if (const State read = ReadProperty(type, size); read != State::Received)
        return read;
    if (type == XCB_ATOM_NONE)
        return State::Refused; // the owner named a property it did not set
    if (type == m_incr) {
        // In pieces: the size the owner announces is refused before anything is asked for when
        // it is more than the reader keeps, and reserved otherwise. Taking (deleting) the
        // property asks for the first piece; an empty piece ends the answer.
        if (size > kMaxXClipboardBytes)
            return State::TooLarge;
        m_nExpected = size;
        m_data.reserve(size);
        m_bPieces = true;
        xcb_delete_property(c, m_window, m_property);
        xcb_flush(c);
        const auto newPiece = [&](const void* event) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
            return (notify->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                notify->window == m_window && notify->atom == m_property &&
                notify->state == XCB_PROPERTY_NEW_VALUE;
        };
        uint32_t piecesType = XCB_ATOM_NONE;
        for (bool first = true;; first = false) {
            if (!WaitFor(newPiece, failed))
                return failed;
            if (const State read = ReadProperty(type, size); read != State::Received)
                return read;
            if (first)
                piecesType = type;
            if (size == 0)
                break;
            if (type != piecesType) {
                // Pieces of different types are no answer of the type asked.
                piecesType = XCB_ATOM_NONE;
                break;
            }
        }
        type = piecesType;
    } else {
        m_nExpected = size;
    }
    m_type = type == XCB_ATOM_NONE ? QByteArray() : AtomName(type);
    if (m_target == "TARGETS" && !ReadNames())
        return State::Failed;
    return State::Received;
}

// The next event that match takes, waiting while the owner sends nothing at most kSilenceMs;
// false, with why in failed, when it does not come: the owner's window went, the connection broke
// or was cancelled, or the silence lasted.
bool CXClipboardReader::WaitFor(const std::function<bool(const void*)>& match, State& failed)
{
    failed = State::Failed;
    const QDeadlineTimer silence(kSilenceMs);
    for (;;) {
        if (const Reply<xcb_generic_event_t> event = Own(xcb_poll_for_event(m_pConnection))) {
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == 0) // an error of one of the reader's requests
                return false;
            if (kind == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == m_owner)
                return false;
            if (match(event.get()))
                return true;
            continue;
        }
        if (m_bCancel || xcb_connection_has_error(m_pConnection))
            return false;
        const qint64 left = silence.remainingTime();
        if (left == 0)
            return false;
        pollfd socket{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
        poll(&socket, 1, int(left));
    }
}

// The reader's property, read whole after what m_data holds and deleted (which asks an owner that
// sends pieces for the next one): its type and size. An announcement of pieces (INCR) is left in
// place, with the size announced in size.
CXClipboardReader::State CXClipboardReader::ReadProperty(uint32_t& type, qsizetype& size)
{
    xcb_connection_t* c = m_pConnection;
    size = 0;
    const Reply<xcb_get_property_reply_t> head = Own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!head)
        return State::Failed;
    type = head->type;
    const qsizetype first = xcb_get_property_value_length(head.get());
    if (type == m_incr) {
        uint32_t announced = 0;
        if (first >= qsizetype(sizeof announced))
            std::memcpy(&announced, xcb_get_property_value(head.get()), sizeof announced);
        size = qsizetype(announced);
        return State::Received;
    }
    // The whole size is known from the first answer: refused before more is read when too
    // large, reserved once otherwise (when pieces outgrow what their owner announced, room for
    // the most the reader keeps is taken once).
    const qsizetype whole = first + qsizetype(head->bytes_after);
    if (whole > kMaxXClipboardBytes - m_data.size())
        return State::TooLarge;
    if (m_data.size() + whole > m_data.capacity())
        m_data.reserve(m_bPieces ? kMaxXClipboardBytes : m_data.size() + whole);
    if (whole == 0) {
        xcb_delete_property(c, m_window, m_property);
        xcb_flush(c);
        return State::Received;
    }
    // A few requests ahead of their answers; each asks for the deletion, which the server does
    // with the one that reaches the end, as soon as it takes it.
    std::deque<xcb_get_property_cookie_t> ahead;
    uint32_t next = 0, words = uint32_t((whole + 3) / 4);
    for (;;) {
        for (; ahead.size() < kRequestsAhead && next < words; next += kRequestWords)
            ahead.push_back(xcb_get_property(c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY,
                                             next, kRequestWords));
        xcb_flush(c);
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_property_reply_t> reply =
            Own(xcb_get_property_reply(c, ahead.front(), &error));
        ahead.pop_front();
        std::free(error);
        if (!reply)
            return State::Failed;
        const qsizetype bytes = xcb_get_property_value_length(reply.get());
        if (bytes > kMaxXClipboardBytes - m_data.size())
            return State::TooLarge;
        m_data.append(static_cast<const char*>(xcb_get_property_value(reply.get())), bytes);
        size += bytes;
        m_nArrived += bytes;
        emit Progressed();
        if (reply->bytes_after == 0) {
            // Requests beyond the end (the owner shortened the property meanwhile) answer
            // nothing.
            for (const xcb_get_property_cookie_t& cookie : ahead) {
                error = nullptr;
                std::free(xcb_get_property_reply(c, cookie, &error));
                std::free(error);
            }
            return State::Received;
        }
        if (ahead.empty() && next >= words) // the owner lengthened it meanwhile
            words = next + uint32_t((reply->bytes_after + 3) / 4);
    }
}

// The names of the atoms a TARGETS answer lists.
bool CXClipboardReader::ReadNames()
{
    const qsizetype count = std::min<qsizetype>(m_data.size() / 4, kMaxTargets);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < count; ++i) {
        uint32_t atom = 0;
        std::memcpy(&atom, m_data.constData() + 4 * i, sizeof atom);
        if (atom != XCB_ATOM_NONE)
            cookies.push_back(xcb_get_atom_name(m_pConnection, atom));
    }
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        const Reply<xcb_get_atom_name_reply_t> name =
            Own(xcb_get_atom_name_reply(m_pConnection, cookie, nullptr));
        if (!name)
            return false;
        const QString target = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                   xcb_get_atom_name_name_length(name.get()));
        if (!m_targets.contains(target))
            m_targets << target;
    }
    return true;
}

QByteArray CXClipboardReader::AtomName(uint32_t atom)
{
    const Reply<xcb_get_atom_name_reply_t> name = Own(
        xcb_get_atom_name_reply(m_pConnection, xcb_get_atom_name(m_pConnection, atom), nullptr));
    return name
        ? QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()))
        : QByteArray();
}
