/*
 * Checks that ShowMessage called off the UI thread is posted and only recorded once the event loop
 * runs. Also checks that ConfirmMessage takes its answers from the recorder's queue.
 */
#include "core/platform/Messages.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

TEST(Messages, MessageFromAWorkerThreadIsShownOnTheUiThread) {
    Recorder().Clear();
    std::thread worker([] { ShowMessage("from worker"); });
    worker.join();
    EXPECT_TRUE(Recorder().Messages().isEmpty()); // posted, not shown on the worker
    QElapsedTimer t;
    t.start();
    // Pumps events until the posted message arrives, giving up after 5000 ms so a lost message
    // fails the test instead of hanging it.
    while (Recorder().Messages().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(Recorder().Messages(), QStringList{"from worker"});
}

TEST(Messages, ConfirmTakesTheRecordedAnswer) {
    Recorder().Clear();
    Recorder().QueueAnswer(true);
    EXPECT_TRUE(ConfirmMessage("Delete?"));
    // The single queued answer was used by the first question, so this one comes back false.
    EXPECT_FALSE(ConfirmMessage("Again?"));
    EXPECT_EQ(Recorder().Questions(), (QStringList{"Delete?", "Again?"}));
}
