#include "ui/mute_strip.h"

#include <QMouseEvent>

namespace vornic::ui {

MuteStrip::MuteStrip(QWidget* parent) : QLabel(parent) {}

void MuteStrip::mouseMoveEvent(QMouseEvent* event) {
    // A press on the strip itself grabs the pointer here; only moves over the strip count.
    if (rect().contains(event->position().toPoint()) && handler_) {
        handler_();
    }
    QLabel::mouseMoveEvent(event);
}

}  // namespace vornic::ui
