#include "ui/strip_watch.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cmath>

#include "ui/strip_crossing.h"

namespace vornic::ui {
namespace {

void MergeMoves(bool merge) {
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, merge);
}

}  // namespace

StripWatch::StripWatch(QWidget& window, QWidget& clientArea, QWidget& strip,
                       std::function<void()> onMoveOverStrip)
    : window_(&window),
      clientArea_(&clientArea),
      strip_(&strip),
      onMoveOverStrip_(std::move(onMoveOverStrip)) {
    MergeMoves(false);
    // On the application, filtering for the window's QWindow: it sees every move once,
    // whichever widget lies under the pointer and whether or not that widget tracks moves.
    QCoreApplication::instance()->installEventFilter(this);
}

StripWatch::~StripWatch() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    MergeMoves(true);
}

TwipPoint StripWatch::ClientTwips(QPointF inWindow) const {
    const QPointF inClient = clientArea_->mapFrom(window_, inWindow);
    return PixelCentre(static_cast<int>(std::floor(inClient.x())),
                       static_cast<int>(std::floor(inClient.y())));
}

TwipRect StripWatch::StripTwips() const {
    const QPoint corner = strip_->mapTo(clientArea_, QPoint(0, 0));
    return {corner.x() * kTwipsPerPixel, corner.y() * kTwipsPerPixel,
            strip_->width() * kTwipsPerPixel, strip_->height() * kTwipsPerPixel};
}

bool StripWatch::eventFilter(QObject* watched, QEvent* event) {
    if (window_ == nullptr || clientArea_ == nullptr || strip_ == nullptr ||
        watched != window_->windowHandle()) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            MergeMoves(true);
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                MergeMoves(false);
            }
            break;
        case QEvent::Enter:
        case QEvent::Leave:
            // Where the pointer came from outside says nothing about the strip. An enter's
            // own position is not taken either: one that Qt makes up when a list's popup
            // closes can arrive after later moves, and would draw a way the pointer never took.
            last_.reset();
            break;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            const TwipPoint now = ClientTwips(move->position());
            const TwipPoint from = last_.value_or(now);
            last_ = now;
            // Also mends a release that went to another window (a list's popup, a box).
            MergeMoves(move->buttons() != Qt::NoButton);
            if (move->buttons() == Qt::NoButton && onMoveOverStrip_ &&
                MoveCountsOverStrip(from, now, StripTwips())) {
                onMoveOverStrip_();
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace vornic::ui
