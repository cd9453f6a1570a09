#pragma once

#include <functional>
#include <memory>

class QObject;

// Hands reports from worker threads to the user-interface thread, in the order
// they were posted.
//
// A worker appends its report to a queue under a std::mutex and, when no
// wake-up is pending, wakes the user-interface thread through an eventfd that
// a socket notifier watches there. The user-interface thread reads the eventfd,
// takes the reports off the queue one by one under the same mutex and runs each
// outside it. Every step is a mutex or a file descriptor, which ThreadSanitizer
// follows; a report queued through Qt's own event queue is ordered only inside
// Qt, which is not instrumented, so the sanitizer would see its captures race.
//
//     UiHandoff handoff(dialog);                        // user-interface thread
//     handoff.Post([=] { dialog->ShowProgress(n); });  // any thread
//
// Make and delete it on the user-interface thread, whose event loop runs the
// reports. Post from any thread for as long as the object lives (the owner of a
// worker joins it first). Reports still queued when the object or its context
// goes are dropped: never run, their captures destroyed on the user-interface
// thread. A report may delete the hand-off, or the context, that runs it; the
// reports after it are then dropped. A report that throws is logged and the
// next one runs.
class UiHandoff
{
public:
    using Report = std::function<void()>;

    // With a context (an object of this thread), reports are also dropped once
    // the context is destroyed.
    explicit UiHandoff(QObject *context = nullptr);
    ~UiHandoff();

    UiHandoff(const UiHandoff &) = delete;
    UiHandoff &operator=(const UiHandoff &) = delete;

    // Any thread. False, and the report dropped, once the hand-off is closed
    // (or for an empty report).
    bool Post(Report report) const;
    // Drops what is queued and refuses what comes later. User-interface thread.
    void Close();
    // Open: neither closed nor its context gone. Any thread.
    bool IsOpen() const;

private:
    struct Channel;
    class Receiver;

    const std::shared_ptr<Channel> m_channel;
    Receiver *const m_receiver;
};
