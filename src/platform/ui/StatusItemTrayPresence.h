#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/WhileAlive.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace x11 {
class TraySelectionWatch;
}

namespace ui {

// Whether a system tray runs that the status item's tray icon can stand in, followed as
// trays come and go (a panel that restarts). Qt settles once, at its first tray icon,
// which tray its icons speak to for the whole process: a StatusNotifierItem host over
// D-Bus when the session bus's watcher then says one shows the items, else an XEmbed tray
// (the owner of _NET_SYSTEM_TRAY_S<screen>). Only that kind counts from then on. Qt asks
// the watcher on the main thread and waits up to 25 s for one that hangs: its first icon
// is made only once the watcher answered (or none runs), and until then no tray counts.
// Main thread only; on a window system only.
class StatusItemTrayPresence : public QObject {
    Q_OBJECT

public:
    enum class Kind { xembed, statusNotifier };

    // `changed` runs on the main queue once the answer of present() may have changed and
    // the tray has held still for a moment since.
    explicit StatusItemTrayPresence(std::function<void()> changed);
    ~StatusItemTrayPresence() override;

    // Which tray Qt's icons speak to; asked only while present().
    Kind kind() const { return *kind_; }
    bool present() const;
    // The watcher has not answered yet: no tray counts until it does.
    bool awaitingWatcher() const { return !kind_; }

private slots:
    // The watcher's hosts changed: asks it anew.
    void askWatcher();

private:
    void watcherCame();
    void watcherLeft();
    // Asks the watcher what Qt asks it before its first icon, and settles the kind by the
    // answer; `wait` holds the caller for the answer, at most the time given.
    void askWhatQtAsks(int timeoutMs, bool wait);
    void settle(Kind kind);
    // Follows the trays of the kind; a host is taken to show the items as said.
    void follow(Kind kind, bool hostShowsItems);
    void setHostShowsItems(bool shows);
    void tellChange();

    std::optional<Kind> kind_;
    std::function<void()> changed_;
    bool hostShowsItems_ = false;
    // An answer is stale once the watcher left, or another question went, after it was asked.
    std::uint64_t question_ = 0;
    bool asking_ = false;
    // The hosts changed while a question was out.
    bool askAgain_ = false;
    std::unique_ptr<x11::TraySelectionWatch> traySelection_;
    dispatch::WorkItem pendingChange_;
    // Gone with the presence, for a change still waiting on the main queue.
    dispatch::Lifetime<StatusItemTrayPresence> lifetime_{this};
};

}  // namespace ui
