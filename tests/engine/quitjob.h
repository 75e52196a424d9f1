// The quit-signal tests' job: a conversion that receives SIGTERM, as at a shutdown or a
// logout, once a condition holds at one of its progress reports.
#pragma once

#include "core/quitsignals.h"
#include "engine/encodejob.h"
#include "support/scriptedprompts.h"

#include <QList>
#include <QString>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace quitjob {

struct Quit {
    encodeflow::StageResult result;
    bool sent = false;                          // the signal went out
    QList<prompts::MessageRequest> messages;    // the boxes shown
};

// src converted into dst with the quit signals caught as the program catches them; the
// first progress report at which `when` holds sends this process SIGTERM.
inline Quit convertUntilTerm(const QString &src, const QString &dst,
                             const std::function<bool(const encodetest::RecordingWindow &)> &when)
{
    quitsignals::install();
    encodetest::RecordingWindow window;
    Quit q;
    window.onProgress = [&](float) {
        if (!q.sent && when(window)) {
            q.sent = true;
            ::kill(::getpid(), SIGTERM);
        }
    };
    ScriptedPrompts prompts;
    q.result = encodetest::convert(src, dst, window);
    q.messages = prompts.messages;
    return q;
}

} // namespace quitjob
