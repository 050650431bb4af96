// Reading one type of an X selection (the clipboard, or the selection the middle button pastes)
// from the program that owns it, on a thread of its own, so that the window's thread never waits
// for that program or for the X server handing its data over. The reader talks to the X server
// the program's windows are on through a connection of its own. The owner hands a large answer
// over in pieces, each when the reader has taken the last; the reader takes each piece in one
// go, so that the owner is asked for the next one as soon as the server has it.
//
// A reading ends as:
// - Received: the owner's answer, whole, in the type the owner gave it (which a well-behaved
//   owner makes the type asked for);
// - Refused: the owner has nothing of that type (or there is no owner);
// - Failed: the owner went away (the X server tells the reader at once), sent nothing for
//   kSilenceMs, or the connection to the server broke;
// - TooLarge: the owner announced or sent more than the reader keeps (kMaxXClipboardBytes); an
//   announced size is refused before anything is asked for;
// - Cancelled.
// What the reader holds is what it keeps plus one request's answer (kRequestBytes): the size of
// the answer, known or announced, is reserved once, and what is kept is never copied as it grows.
#pragma once

#include "ImageLoaders.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

struct xcb_connection_t;

// The most bytes the reader keeps of one answer: the largest data the program takes, the parts
// holding the largest picture the rules admit (the picture, and the records of the part around
// it).
constexpr qsizetype kMaxXClipboardBytes = qsizetype(kMaxPictureBytes) + (qsizetype(1) << 20);

class CXClipboardReader : public QObject {
    Q_OBJECT

public:
    enum class State { Reading, Received, Refused, Failed, TooLarge, Cancelled };

    // How long an owner may send nothing before the reading is given up.
    static constexpr int kSilenceMs = 5000;

    explicit CXClipboardReader(QObject* parent = nullptr);
    // Cancels a reading still going on, and waits for its thread.
    ~CXClipboardReader() override;
    CXClipboardReader(const CXClipboardReader&) = delete;
    CXClipboardReader& operator=(const CXClipboardReader&) = delete;

    // Whether the program's windows are on an X server, whose other programs' selections the
    // reader reads (elsewhere the toolkit holds the clipboard itself).
    static bool Available();

    // Asks the owner of selection ("CLIPBOARD", "PRIMARY") for target (a MIME type or an X
    // target name; "TARGETS" for the list of what the owner offers). A reader reads once.
    void Start(const QByteArray& selection, const QByteArray& target);
    // Ends a reading still going on as Cancelled; returns once its thread has ended.
    void Cancel();

    State GetState() const { return m_state; }
    const QByteArray& Target() const { return m_target; }
    // Bytes arrived so far, and those the owner said it would send (-1 while unknown).
    qsizetype Arrived() const { return m_nArrived; }
    qsizetype Expected() const { return m_nExpected; }
    // Once the reading has ended (Ended): the answer's bytes and its type as the owner gave
    // it, and for a reading of TARGETS the names of the types the owner offers.
    QByteArray TakeData() { return std::exchange(m_data, QByteArray()); }
    const QByteArray& Type() const { return m_type; }
    const QStringList& Targets() const { return m_targets; }

signals:
    // Both come from the reader's thread (to a receiver in the window's thread, queued).
    // More of the answer arrived.
    void Progressed();
    // The reading ended (see GetState).
    void Ended();

private:
    void Run(QByteArray display, QByteArray selection);
    State Read(const QByteArray& selection, int screenNumber);
    bool WaitFor(const std::function<bool(const void*)>& match, State& failed);
    State ReadProperty(uint32_t& type, qsizetype& size);
    bool ReadNames();
    QByteArray AtomName(uint32_t atom);

    QByteArray m_target;
    std::thread m_thread;
    std::atomic<bool> m_bCancel{false};
    std::atomic<State> m_state{State::Reading};
    std::atomic<qsizetype> m_nArrived{0};
    std::atomic<qsizetype> m_nExpected{-1};
    // The connection's socket, for a cancel to end what the thread waits for.
    std::mutex m_socketMutex;
    int m_nSocket = -1; // under m_socketMutex

    // The reader's thread's own while it reads.
    xcb_connection_t* m_pConnection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_owner = 0;
    uint32_t m_property = 0;
    uint32_t m_incr = 0;
    bool m_bPieces = false; // the answer comes in pieces
    QByteArray m_data;
    QByteArray m_type;
    QStringList m_targets;
};
