#include "platform/dispatch/ToolkitThreads.h"

#include <QDBusConnection>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>

namespace dispatch {
namespace {

// Qt tells of a thread the system refused only in a warning, on the thread that asked.
thread_local bool asking = false;
thread_local bool refused = false;
QtMessageHandler passedOn = nullptr;

void noteRefusal(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (asking && text.startsWith(QLatin1String("QThread::start:")))
        refused = true;
    else if (passedOn)
        passedOn(type, context, text);
}

// Holds each thread the pool makes until all are made, so that each start makes one.
struct Hold {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

}  // namespace

void keepToolkitThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const auto hold = std::make_shared<Hold>();
    passedOn = qInstallMessageHandler(noteRefusal);
    asking = true;
    refused = false;
    for (int i = std::clamp(QThread::idealThreadCount(), 1, 4); i > 0 && !refused; --i) {
        pool->start([hold] {
            std::unique_lock lock(hold->mutex);
            hold->opened.wait(lock, [&] { return hold->open; });
        });
    }
    // Asking for any bus first starts Qt's D-Bus thread, which every later call waits on:
    // a name of no connection starts it without a wait.
    if (!refused) {
        const QDBusConnection none(QStringLiteral("glimra-no-connection"));
    }
    asking = false;
    qInstallMessageHandler(passedOn);
    // Every thread of the pool runs a task above now: no more than these.
    pool->setMaxThreadCount(pool->activeThreadCount());
    {
        std::lock_guard lock(hold->mutex);
        hold->open = true;
    }
    hold->opened.notify_all();
    if (refused) throw std::system_error(EAGAIN, std::generic_category(), "no thread for the toolkit");
}

}  // namespace dispatch
