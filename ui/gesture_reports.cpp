#include "ui/gesture_reports.h"

namespace vornic::ui {

void GestureReports::Show(std::string_view text) {
    if (silenced_ || shownInGesture_) {
        return;
    }
    // Outside any handler run every report stands alone.
    shownInGesture_ = depth_ > 0;
    box_.Show(text);
}

GestureReports::Gesture::Gesture(GestureReports& reports) : reports_(reports) {
    if (reports_.depth_++ == 0) {
        reports_.shownInGesture_ = false;
    }
}

GestureReports::Gesture::~Gesture() {
    --reports_.depth_;
}

}  // namespace vornic::ui
