#include "core/UiHandoff.h"

#include "core/CKytConsoleLogger.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>

// What the workers and the user-interface thread share; it lives as long as
// either side holds it, so a late wake-up never writes to a closed descriptor.
struct UiHandoff::Channel
{
    Channel() : wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Channel()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    bool Post(Report &&report)
    {
        bool wake = false;
        {
            const std::lock_guard lock(mutex);
            if (closed || wakeFd < 0)
                return false;
            reports.push_back(std::move(report));
            wake = !wakePending;
            wakePending = true;
        }
        if (wake) {
            const uint64_t one = 1;
            // Cannot fail short of overflowing the counter, which the pending flag prevents.
            (void)!::write(wakeFd, &one, sizeof one);
        }
        return true;
    }

    void Close()
    {
        std::deque<Report> dropped;
        {
            const std::lock_guard lock(mutex);
            closed = true;
            dropped.swap(reports);
        }
        // Captures are destroyed here, outside the lock.
    }

    bool IsOpen()
    {
        const std::lock_guard lock(mutex);
        return !closed;
    }

    // User-interface thread: runs what is queued, in order, one report at a time,
    // so that a report that waits in a nested event loop leaves the rest in order.
    static void Run(const std::shared_ptr<Channel> &channel)
    {
        uint64_t count = 0;
        (void)!::read(channel->wakeFd, &count, sizeof count);
        {
            const std::lock_guard lock(channel->mutex);
            channel->wakePending = false;
        }
        ++channel->running;
        for (;;) {
            Report report;
            {
                const std::lock_guard lock(channel->mutex);
                if (channel->closed || channel->reports.empty())
                    break;
                report = std::move(channel->reports.front());
                channel->reports.pop_front();
            }
            try {
                report();
            } catch (const std::exception &e) {
                CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Report failed: ") + QString::fromUtf8(e.what()));
            } catch (...) {
                CKytConsoleLogger::Instance().WriteLine(QStringLiteral("Report failed"));
            }
        }
        --channel->running;
    }

    const int wakeFd;
    int running = 0; // user-interface thread only: reports are being run

    std::mutex mutex; // guards the three below
    std::deque<Report> reports;
    bool wakePending = false;
    bool closed = false;
};

// The user-interface thread's end: watches the wake-up descriptor and closes
// the channel when the context goes. Owned by the hand-off, never by the
// context, so that deleting the context from inside a report does not delete
// the notifier that is delivering it.
class UiHandoff::Receiver final : public QObject
{
public:
    Receiver(std::shared_ptr<Channel> channel, QObject *context)
        : m_channel(std::move(channel))
    {
        if (context)
            QObject::connect(context, &QObject::destroyed, this, [channel = m_channel] { channel->Close(); });
        if (m_channel->wakeFd < 0) {
            CKytConsoleLogger::Instance().WriteLine(QStringLiteral("No wake-up descriptor: reports are dropped"));
            m_channel->Close();
            return;
        }
        auto *notifier = new QSocketNotifier(qintptr(m_channel->wakeFd), QSocketNotifier::Read, this);
        // The slot holds the channel itself: it may outlive this object while it runs.
        QObject::connect(notifier, &QSocketNotifier::activated, this,
                         [channel = m_channel] { Channel::Run(std::shared_ptr<Channel>(channel)); });
    }
    ~Receiver() override { m_channel->Close(); }

    bool Running() const { return m_channel->running > 0; }

private:
    const std::shared_ptr<Channel> m_channel;
};

UiHandoff::UiHandoff(QObject *context)
    : m_channel(std::make_shared<Channel>()), m_receiver(new Receiver(m_channel, context))
{
}

UiHandoff::~UiHandoff()
{
    Close();
    // Inside one of its own reports the notifier is still delivering.
    if (m_receiver->Running())
        m_receiver->deleteLater();
    else
        delete m_receiver;
}

bool UiHandoff::Post(Report report) const
{
    return report && m_channel->Post(std::move(report));
}

void UiHandoff::Close()
{
    m_channel->Close();
}

bool UiHandoff::IsOpen() const
{
    return m_channel->IsOpen();
}
