// One handler at a time on the one thread. A modal box runs a nested event loop, so a timer
// tick or input that falls due while a box is open must wait: this gate drops it (the poll)
// or runs it once, after the box has closed and the handler that raised the box has ended.
#pragma once

#include <QObject>

#include <functional>
#include <map>

namespace vornic::ui {

class EventGate {
  public:
    EventGate() = default;
    EventGate(const EventGate&) = delete;
    EventGate& operator=(const EventGate&) = delete;

    // True when an event handler may run now.
    bool IsOpen() const { return modalDepth_ == 0 && !shutDown_; }

    // Runs handler now, or drops it while a box is open or after shutdown.
    bool RunOrDrop(const std::function<void()>& handler);
    // Runs handler now, or once after the last open box closes; a later deferral under
    // the same key replaces an earlier one (a tick is taken once, not once per tick).
    void RunOrDefer(const void* key, std::function<void()> handler);

    // Bracket a modal box's nested loop.
    void BeginModal();
    void EndModal();

    // The window is going away: nothing runs any more, deferred handlers are dropped.
    void ShutDown();
    bool IsShutDown() const { return shutDown_; }

  private:
    void PostDeferred();

    int modalDepth_ = 0;
    bool shutDown_ = false;
    std::map<const void*, std::function<void()>> deferred_;
    QObject context_;  // owns the queued calls, so none outlives the gate
};

// Marks the span of one modal box.
class ModalScope {
  public:
    explicit ModalScope(EventGate& gate) : gate_(gate) { gate_.BeginModal(); }
    ~ModalScope() { gate_.EndModal(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

  private:
    EventGate& gate_;
};

}  // namespace vornic::ui
