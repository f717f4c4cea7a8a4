#include "platform/ui/StatusItemTrayPresence.h"

#include "platform/dispatch/Queue.h"
#include "platform/x11/X11TraySelection.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QXmlStreamReader>

#include <utility>

namespace ui {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// At the launch, a watcher that does not answer within this counts as none until it does.
constexpr int watcherTimeoutMs = 2000;
// Asked again after it did not answer, it is given as long as Qt gives it.
constexpr int lateAnswerTimeoutMs = 25000;
// A tray owner or watcher that comes and goes many times a second would have the item
// move, and register with the watcher anew, at each flip: it is followed once it has held
// still this long.
constexpr double steadyFor = 0.5;

QDBusMessage hostQuestion()
{
    auto question = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    return question;
}

// Only a boolean true: Qt takes an answer of another type for no host, and a watcher
// that answers so is taken for none.
bool saysHostShowsItems(const QDBusMessage& answer)
{
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return false;
    const QVariant shows = qvariant_cast<QDBusVariant>(answer.arguments().constFirst()).variant();
    return shows.typeId() == QMetaType::Bool && shows.toBool();
}

QDBusMessage introspectionQuestion()
{
    return QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
}

// Qt reads the answer through the watcher's introspection: a watcher that answers without
// declaring the property there is no host to Qt, whose icons then go to an XEmbed tray.
bool declaresHostQuestion(const QDBusMessage& introspection)
{
    if (introspection.type() != QDBusMessage::ReplyMessage || introspection.arguments().isEmpty()) return false;
    QXmlStreamReader xml(introspection.arguments().constFirst().toString());
    bool inWatcherInterface = false;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement()) continue;
        const auto name = xml.attributes().value(QStringLiteral("name"));
        if (xml.name() == QStringLiteral("interface"))
            inWatcherInterface = name == watcherInterface;
        else if (inWatcherInterface && xml.name() == QStringLiteral("property") &&
                 name == QStringLiteral("IsStatusNotifierHostRegistered"))
            return true;
    }
    return false;
}

bool unanswered(const QDBusMessage& answer)
{
    if (answer.type() != QDBusMessage::ErrorMessage) return false;
    const auto error = QDBusError(answer).type();
    return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

// The kind Qt settles on when it asks the watcher as it was just asked; none while the
// watcher has not answered, when Qt would wait for it. No watcher is an answer too.
std::optional<StatusItemTrayPresence::Kind> kindFrom(const QDBusMessage& host, const QDBusMessage& introspection)
{
    if (unanswered(host) || unanswered(introspection)) return std::nullopt;
    return saysHostShowsItems(host) && declaresHostQuestion(introspection) ? StatusItemTrayPresence::Kind::statusNotifier
                                                                           : StatusItemTrayPresence::Kind::xembed;
}

// As Qt remembers it for the process.
std::optional<StatusItemTrayPresence::Kind>& settledKind()
{
    static std::optional<StatusItemTrayPresence::Kind> kind;
    return kind;
}

// Qt settles at its first icon, which this makes and drops.
void haveQtSettle() { const QSystemTrayIcon first; }

}  // namespace

StatusItemTrayPresence::StatusItemTrayPresence(std::function<void()> changed) : changed_(std::move(changed))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* service = new QDBusServiceWatcher(
        watcherService, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(service, &QDBusServiceWatcher::serviceRegistered, this, &StatusItemTrayPresence::watcherCame);
    connect(service, &QDBusServiceWatcher::serviceUnregistered, this, &StatusItemTrayPresence::watcherLeft);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal), this, SLOT(askWatcher()));
    // Asked once the watches are in place, so that no change slips between. At the launch
    // a watcher's answer is worth a moment's wait: the item goes where it stays at once.
    if (const auto known = settledKind()) {
        follow(*known, false);
        askWatcher();
    } else {
        askWhatQtAsks(watcherTimeoutMs, true);
    }
}

StatusItemTrayPresence::~StatusItemTrayPresence() = default;

bool StatusItemTrayPresence::present() const
{
    if (!kind_) return false;
    return *kind_ == Kind::statusNotifier ? hostShowsItems_ : x11::traySelectionOwner() != XCB_WINDOW_NONE;
}

void StatusItemTrayPresence::watcherCame()
{
    if (!kind_)
        askWhatQtAsks(lateAnswerTimeoutMs, false);
    else
        askWatcher();
}

void StatusItemTrayPresence::watcherLeft()
{
    ++question_;
    askAgain_ = false;
    if (!kind_)
        askWhatQtAsks(lateAnswerTimeoutMs, false);
    else
        setHostShowsItems(false);
}

void StatusItemTrayPresence::askWhatQtAsks(int timeoutMs, bool wait)
{
    const std::uint64_t question = ++question_;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Both at once: a wait for them takes one time-out at most.
    QDBusPendingCall host = bus.asyncCall(hostQuestion(), timeoutMs);
    QDBusPendingCall introspection = bus.asyncCall(introspectionQuestion(), timeoutMs);
    const auto answered = [this, question, host, introspection, wait] {
        if (question != question_ || kind_ || !host.isFinished() || !introspection.isFinished()) return;
        if (const auto kind = kindFrom(host.reply(), introspection.reply())) {
            settle(*kind);
            if (!wait) tellChange();
        } else {
            // A watcher that hangs counts as none meanwhile; one that answers late is followed.
            askWhatQtAsks(lateAnswerTimeoutMs, false);
        }
    };
    if (wait) {
        host.waitForFinished();
        introspection.waitForFinished();
        answered();
        return;
    }
    for (const QDBusPendingCall& call : {host, introspection})
        connect(new QDBusPendingCallWatcher(call, this), &QDBusPendingCallWatcher::finished, this,
                [answered](QDBusPendingCallWatcher* watcher) {
                    watcher->deleteLater();
                    answered();
                });
}

void StatusItemTrayPresence::settle(Kind kind)
{
    settledKind() = kind;
    // Now, while the watcher has just answered, Qt's own questions find it answering.
    haveQtSettle();
    // Only a watcher that says a host shows the items settles on one.
    follow(kind, true);
}

void StatusItemTrayPresence::follow(Kind kind, bool hostShowsItems)
{
    kind_ = kind;
    if (kind == Kind::statusNotifier)
        hostShowsItems_ = hostShowsItems;
    else
        traySelection_ = x11::watchTraySelection([this] { tellChange(); });
}

void StatusItemTrayPresence::askWatcher()
{
    if (kind_ != Kind::statusNotifier) return;
    // One question at a time: a watcher that floods its signals would otherwise have a
    // question wait for each. What changed meanwhile is asked once the answer is in.
    if (asking_) {
        askAgain_ = true;
        return;
    }
    asking_ = true;
    const std::uint64_t question = ++question_;
    auto* pending =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostQuestion(), watcherTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        asking_ = false;
        if (std::exchange(askAgain_, false))
            askWatcher();
        else if (question == question_)
            setHostShowsItems(saysHostShowsItems(call->reply()));
    });
}

void StatusItemTrayPresence::setHostShowsItems(bool shows)
{
    if (shows == hostShowsItems_) return;
    hostShowsItems_ = shows;
    tellChange();
}

void StatusItemTrayPresence::tellChange()
{
    pendingChange_.cancel();
    pendingChange_ =
        dispatch::main().asyncAfter(steadyFor, lifetime_.guard([](StatusItemTrayPresence& self) { self.changed_(); }));
}

}  // namespace ui
