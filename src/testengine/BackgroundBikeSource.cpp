/*
 * Makes devices on one worker thread, fed through a single-slot job under m_mutex. The worker
 * wakes on m_wake, calls the wrapped BikeSource and posts the device or exception back through the
 * hand-off. There Finished clears m_busy and either keeps a probe's find or stores a must-connect
 * result. CreateBike(false) collects finds and starts probes; CreateBike(true) turns m_waitTurn
 * until the worker is idle, posts its own job, waits again and rethrows any error. Open and Close
 * decide whether probing may start.
 */
#include "testengine/BackgroundBikeSource.h"

#include "core/UiHandoff.h"
#include "ergometer/Bike.h"

#include <QCoreApplication>

#include <chrono>

BackgroundBikeSource::BackgroundBikeSource(std::shared_ptr<BikeSource> devices)
    : m_devices(devices ? std::move(devices) : MakeFactoryBikeSource())
    , m_handoff(std::make_unique<UiHandoff>())
    , m_waitTurn([] {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    })
{
    m_thread = std::thread([this] { Run(); });
}

BackgroundBikeSource::~BackgroundBikeSource()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_job.reset();
    }
    m_wake.notify_all();
    // The join waits at most for the one CreateBike under way, because the worker returns on
    // m_stop before taking another job.
    m_thread.join();
    // Reports still queued are dropped here; the devices they carry close their ports.
    m_handoff.reset();
    m_found.reset();
}

void BackgroundBikeSource::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_job.has_value(); });
            if (m_stop)
                return;
            job = std::move(*m_job);
            m_job.reset();
        }
        auto result = std::make_shared<Result>();
        try {
            result->Device = m_devices->CreateBike(job.MustConnect, job.PortName);
        } catch (...) {
            result->Error = std::current_exception();
        }
        // The shared result keeps the device alive until Finished runs; if the report is never
        // run, the device is freed with it.
        m_handoff->Post([this, result, job] { Finished(result, job.MustConnect, job.PortName); });
    }
}

void BackgroundBikeSource::Post(Job job)
{
    // m_busy is set before the job is queued and cleared only in Finished, so it covers the whole
    // probe including the hand-off.
    m_busy = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = std::move(job);
    }
    m_wake.notify_one();
}

void BackgroundBikeSource::Finished(const std::shared_ptr<Result> &result, bool mustConnect,
                                    const std::string &portName)
{
    m_busy = false;
    if (mustConnect) {
        m_connectResult = result;
        return;
    }
    if (m_closed || result->Error || !result->Device)
        return; // the device, if any, goes with the report
    m_found = std::move(result->Device);
    m_foundPort = portName;
}

void BackgroundBikeSource::WaitWhileBusy()
{
    while (m_busy)
        m_waitTurn();
}

std::unique_ptr<Bike> BackgroundBikeSource::CreateBike(bool mustConnect, const std::string &portName)
{
    if (!mustConnect) {
        if (m_found && m_foundPort == portName)
            return std::move(m_found);
        m_found.reset();
        if (!m_busy && !m_closed)
            Post({false, portName});
        return nullptr;
    }
    // The port is exclusive: a probe under way must let it go first.
    WaitWhileBusy();
    // A stored find is reused only if it is still connected; otherwise it is dropped, which frees
    // the port for a new connect.
    if (m_found && m_foundPort == portName && m_devices->IsConnected(*m_found))
        return std::move(m_found);
    m_found.reset();
    if (m_closed)
        return nullptr;
    m_connectResult.reset();
    Post({true, portName});
    WaitWhileBusy();
    const std::shared_ptr<Result> result = std::move(m_connectResult);
    if (!result)
        return nullptr;
    if (result->Error)
        std::rethrow_exception(result->Error);
    return std::move(result->Device);
}

bool BackgroundBikeSource::IsConnected(const Bike &bike) const
{
    return m_devices->IsConnected(bike);
}

bool BackgroundBikeSource::IsSpecialMode(const Bike &bike) const
{
    return m_devices->IsSpecialMode(bike);
}

std::optional<std::chrono::steady_clock::time_point> BackgroundBikeSource::LastAnswer(const Bike &bike) const
{
    return m_devices->LastAnswer(bike);
}

void BackgroundBikeSource::Close(uint64_t opened)
{
    // Close(0) always closes; a token from an older Open is ignored, for example Close(1) after
    // Open has returned 2.
    if (opened != 0 && opened != m_opened)
        return;
    m_closed = true;
    m_found.reset();
}
