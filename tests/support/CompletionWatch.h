// CompletionWatch.h - a scripted prompter that notes every message box opened inside a worker
// thread's completion (a link's result, a file writer's outcome). The programs never do that: the
// completions behind it would run inside the box, out of order. `WhileOpen`, when set, runs while
// a box is open, as the event loop of a real box would let things run meanwhile.
#pragma once

#include "Prompter.h"
#include "WorkerThread.h"

#include <functional>

class CompletionWatch : public win::ScriptedPrompter {
public:
    int OpenedInsideCompletion = 0;
    QString LastInside; // the text of the last box opened inside a completion
    std::function<void()> WhileOpen;

    win::MsgButton MessageBox(win::MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override
    {
        if (hal::TWorkerThread::InCompletion()) {
            ++OpenedInsideCompletion;
            LastInside = text;
        }
        if (WhileOpen)
            WhileOpen();
        return ScriptedPrompter::MessageBox(icon, title, text, buttons);
    }
};
