#include "ui/event_gate.h"

#include <QMetaObject>

#include <utility>

namespace vornic::ui {

bool EventGate::RunOrDrop(const std::function<void()>& handler) {
    if (!IsOpen()) {
        return false;
    }
    handler();
    return true;
}

void EventGate::RunOrDefer(const void* key, std::function<void()> handler) {
    if (shutDown_) {
        return;
    }
    if (IsOpen()) {
        handler();
        return;
    }
    deferred_[key] = std::move(handler);
}

void EventGate::BeginModal() {
    ++modalDepth_;
}

void EventGate::EndModal() {
    if (modalDepth_ > 0 && --modalDepth_ == 0 && !deferred_.empty()) {
        PostDeferred();
    }
}

void EventGate::PostDeferred() {
    // Queued, not called: the handler that showed the box is still on the stack.
    auto pending = std::exchange(deferred_, {});
    for (auto& [key, handler] : pending) {
        QMetaObject::invokeMethod(
            &context_,
            [this, key = key, handler = std::move(handler)]() mutable {
                RunOrDefer(key, std::move(handler));
            },
            Qt::QueuedConnection);
    }
}

void EventGate::ShutDown() {
    shutDown_ = true;
    deferred_.clear();
}

}  // namespace vornic::ui
