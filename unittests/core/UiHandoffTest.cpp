/*
 * Tests UiHandoff, which runs callables posted from any thread on the thread that created it, in
 * posting order, once that thread processes events. Post returns false after the hand-off is
 * closed or its optional context object is destroyed. Whatever is still queued at that point is
 * discarded with its captures, without running. ProcessUntil pumps events until a condition holds.
 */
#include "core/UiHandoff.h"

#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Counts the copies of a report's capture that still exist.
struct Tracked
{
    // Each copy holds one reference to the shared counter, so use_count minus one is the number of
    // captures still alive.
    explicit Tracked(std::shared_ptr<int> alive) : Alive(std::move(alive)) {}
    std::shared_ptr<int> Alive;
};

} // namespace

TEST(UiHandoff, ReportsOfManyWorkersRunOnTheUserInterfaceThreadInOrder)
{
    constexpr int kWorkers = 4;
    constexpr int kReports = 2000;
    UiHandoff handoff;
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kWorkers);
    // elsewhere, total and seen are touched only inside reports, so they need no locking as long
    // as every report runs on the UI thread, which the test checks.
    int elsewhere = 0;
    int total = 0;

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kReports; ++i) {
                // The capture is written here and read there: the hand-off orders it.
                auto payload = std::make_shared<std::vector<int>>(3, i);
                handoff.Post([&, w, payload] {
                    if (std::this_thread::get_id() != ui)
                        ++elsewhere;
                    seen[size_t(w)].push_back((*payload)[2]);
                    ++total;
                });
            }
        });
    }
    // 4 workers times 2000 reports gives 8000; the test fails if they do not all arrive.
    ASSERT_TRUE(ProcessUntil([&] { return total == kWorkers * kReports; }));
    for (std::thread &t : workers)
        t.join();
    EXPECT_EQ(elsewhere, 0);
    for (int w = 0; w < kWorkers; ++w) {
        ASSERT_EQ(seen[size_t(w)].size(), size_t(kReports));
        // Per worker the values must run 0 to 1999 in order; the interleaving between workers is
        // not checked.
        for (int i = 0; i < kReports; ++i)
            ASSERT_EQ(seen[size_t(w)][size_t(i)], i) << "worker " << w;
    }
}

TEST(UiHandoff, WhatIsQueuedWhenTheHandoffOrItsContextGoesIsDroppedNeverRun)
{
    auto alive = std::make_shared<int>(0);
    int runs = 0;
    auto post = [&](UiHandoff &handoff) {
        // Posts from a separate thread and joins it, so all five reports are queued before the
        // counts are checked.
        std::thread worker([&] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(handoff.Post([&runs, t = Tracked(alive)] { ++runs; }));
        });
        worker.join();
    };

    {
        UiHandoff handoff;
        post(handoff);
        // One reference held by the test plus one for each of the five queued reports, so each is
        // kept as a single copy.
        EXPECT_EQ(alive.use_count(), 6);
    }
    EXPECT_EQ(alive.use_count(), 1); // the captures went with the hand-off

    auto context = std::make_unique<QObject>();
    UiHandoff handoff(context.get());
    post(handoff);
    // Destroying the context drops the queued reports and closes the hand-off.
    context.reset();
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_FALSE(handoff.IsOpen());
    EXPECT_FALSE(handoff.Post([&runs] { ++runs; }));

    UiHandoff closed;
    post(closed);
    closed.Close();
    EXPECT_FALSE(closed.Post([&runs] { ++runs; }));

    // Pumping events before and after a short wait gives any report that wrongly survived a chance
    // to run.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(10ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(UiHandoff, AReportMayThrowWaitOrDeleteTheHandoffThatRunsIt)
{
    std::vector<int> order;
    auto handoff = std::make_unique<UiHandoff>();
    auto alive = std::make_shared<int>(0);
    std::thread worker([&] {
        // The exception from report 1 does not stop reports 2 to 5.
        handoff->Post([&] { order.push_back(1); throw std::runtime_error("report failed"); });
        handoff->Post([&] {
            order.push_back(2);
            // A nested event loop: the reports after this one still wait their turn.
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
            order.push_back(3);
        });
        handoff->Post([&] { order.push_back(4); });
        handoff->Post([&] {
            order.push_back(5);
            // Destroying the hand-off from inside its own report drops report 6 unrun and releases
            // its capture, so order ends at 5.
            handoff.reset();
        });
        handoff->Post([&order, t = Tracked(alive)] { order.push_back(6); });
    });
    worker.join();
    ASSERT_TRUE(ProcessUntil([&] { return handoff == nullptr; }));
    QCoreApplication::processEvents(); // the deferred part of the deletion
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(alive.use_count(), 1);
}
