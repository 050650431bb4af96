// Root reads and writes every file, whatever its modes say. A test that shows what the program
// does with a file that its user may not read, or a folder that its user may not write to, sets
// that power aside while the program meets it: for as long as a ScopedFileModesObeyed lives,
// the calling thread obeys the file modes as any other user does (the capabilities that
// override them leave its effective set, and come back afterwards). For a user who is not root
// nothing changes. Only this thread is concerned (threads it starts meanwhile inherit it), and
// a program started from it regains root's power. A test still tries whether the modes keep it
// out (a file system may ignore them), and skips with the reason where they do not.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ScopedFileModesObeyed {
public:
    ScopedFileModesObeyed()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~ScopedFileModesObeyed()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    ScopedFileModesObeyed(const ScopedFileModesObeyed&) = delete;
    ScopedFileModesObeyed& operator=(const ScopedFileModesObeyed&) = delete;

private:
    __user_cap_header_struct m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
