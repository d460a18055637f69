// SPDX-License-Identifier: MIT
#include "signal_close.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler writes to the pipe's write end and the event loop watches its read end; -1 marks a
// pipe not yet made, so a second call reuses the pipe.
int notePipe[2] = {-1, -1};

// Only write() and errno are touched, both allowed in a handler; errno is saved and put back so
// the interrupted code sees its own value.
void NoteSignal(int)
{
    const int saved = errno;
    const char note = 1;
    // Nothing more may be done here; a full pipe already holds a note.
    (void)!::write(notePipe[1], &note, 1);
    errno = saved;
}

} // namespace

void CloseOnSignals(QWidget* window)
{
    // Non-blocking, so the handler never waits on a full pipe and the drain loop stops once the
    // pipe is empty; close-on-exec keeps the pipe out of child processes.
    if (notePipe[0] < 0 && ::pipe2(notePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(notePipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char notes[16];
        // Reads until the pipe is empty, so several signals noted before this runs close the
        // window once.
        while (::read(notePipe[0], notes, sizeof notes) > 0) {
        }
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call interrupted by one of these signals resumes instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}
