// A named pipe for the tests of readers that must never open one, and a watch on it.
//
// The watch is a thread that, after a grace time, keeps opening the pipe's writing end without
// waiting. That succeeds only while some reader has the pipe open (or hangs in opening it), so
// every success counts as an opening by a reader; the watch closes its end at once, which lets
// a reader that hangs in open() or read() go on. It also opens and closes the reading end now
// and then, which lets a writer that hangs in open() go on (that is not counted). A reader that would hold the program for good
// so only holds it for the grace time, and the test fails on the count instead of hanging.
// The pipe is made at construction and removed with the watch (or with what replaced it).
#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class NamedPipeWatch {
public:
    explicit NamedPipeWatch(QString path, int graceMs = 3000) : m_path(std::move(path))
    {
        const QByteArray name = QFile::encodeName(m_path);
        m_bMade = ::mkfifo(name.constData(), 0600) == 0;
        if (!m_bMade)
            return;
        m_thread = std::thread([this, name, graceMs] {
            const auto start = std::chrono::steady_clock::now();
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(graceMs))
                    continue;
                // A writer hanging in open() is let go by a reader, which never counts.
                const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (reader >= 0)
                    ::close(reader);
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue; // no reader
                struct stat st { };
                if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
                    ::close(fd); // the pipe was replaced by a file (saved over)
                    continue;
                }
                ++m_nOpenings;
                ::close(fd); // the reader reads the end of the file
                // Time for that reader to close before the next look, which would count it again.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~NamedPipeWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_bMade)
            ::unlink(QFile::encodeName(m_path).constData());
    }
    NamedPipeWatch(const NamedPipeWatch&) = delete;
    NamedPipeWatch& operator=(const NamedPipeWatch&) = delete;

    bool Made() const { return m_bMade; }
    const QString& Path() const { return m_path; }
    // How many times a reader had the pipe open (or hung opening it) after the grace time.
    int Openings() const { return m_nOpenings; }

private:
    QString m_path;
    bool m_bMade = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_nOpenings{0};
    std::thread m_thread;
};
