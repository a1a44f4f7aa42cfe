#include "ui/gated_timer.h"

namespace vornic::ui {

GatedTimer::GatedTimer(EventGate& gate, toolkit::TickSource& ticks) : gate_(gate), ticks_(ticks) {
    ticks_.SetTickHandler([this] {
        gate_.RunOrDefer(this, [this, armedBy = generation_] {
            if (armedBy == generation_) {
                Tick();
            }
        });
    });
}

GatedTimer::~GatedTimer() {
    ticks_.Stop();
    ticks_.SetTickHandler({});
}

void GatedTimer::StartOnce(toolkit::Clock::duration delay) {
    armed_ = true;
    ++generation_;
    ticks_.StartOnce(delay);
}

void GatedTimer::Stop() {
    armed_ = false;
    ++generation_;
    ticks_.Stop();
}

void GatedTimer::Tick() {
    armed_ = false;
    if (handler_) {
        handler_();
    }
}

GatedPoll::GatedPoll(EventGate& gate, toolkit::TickSource& ticks) : ticks_(ticks) {
    ticks_.SetTickHandler([this, &gate] {
        gate.RunOrDrop([this] {
            if (handler_) {
                handler_();
            }
        });
    });
}

GatedPoll::~GatedPoll() {
    ticks_.Stop();
    ticks_.SetTickHandler({});
}

}  // namespace vornic::ui
