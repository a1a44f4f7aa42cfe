#include "ui/keys_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace vornic::ui {
namespace {

const int kOriginX = TwipsToPixels(kKeyboardBounds.left);
const int kOriginY = TwipsToPixels(kKeyboardBounds.top);

// The twips of the logical pixel a position lies in; the pixel's centre stands for it.
TwipPoint PointerTwips(QPointF position) {
    return PixelCentre(static_cast<int>(std::floor(position.x())) + kOriginX,
                       static_cast<int>(std::floor(position.y())) + kOriginY);
}

}  // namespace

KeysWidget::KeysWidget(QWidget* parent) : QWidget(parent) {
    // The keys take the focus, so typing plays at once and Enter never reaches a button.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect KeysWidget::KeyPixelRect(int keyIndex) {
    const TwipRect r = KeyRect(keyIndex);
    return QRect(TwipsToPixels(r.left) - kOriginX, TwipsToPixels(r.top) - kOriginY,
                 TwipsToPixels(r.width), TwipsToPixels(r.height));
}

void KeysWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White keys from the left, so the right-hand key covers the column it shares; then
    // the black keys over them. Playing never changes how a key looks.
    const QColor white = palette().color(QPalette::Base);
    const QColor outline = palette().color(QPalette::Shadow);
    for (int key = 0; key < performance::kKeyCount; ++key) {
        if (IsBlackKey(key)) {
            continue;
        }
        const QRect r = KeyPixelRect(key);
        painter.fillRect(r, white);
        painter.setPen(outline);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    for (int key = 0; key < performance::kKeyCount; ++key) {
        if (IsBlackKey(key)) {
            painter.fillRect(KeyPixelRect(key), Qt::black);
        }
    }
}

void KeysWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragging_ = true;
    lastPosition_ = PointerTwips(event->position());
    Report(HitTestTwips(lastPosition_));
}

void KeysWidget::mouseMoveEvent(QMouseEvent* event) {
    // Qt's implicit grab keeps the moves coming here while the button is held, also
    // outside this widget, where no key lies. A busy machine or a fast hand leaves gaps
    // between the positions we get: the keys in a gap were reached all the same.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        const TwipPoint from = std::exchange(lastPosition_, PointerTwips(event->position()));
        for (const int key : KeysAlongSegment(from, lastPosition_)) {
            Report(key);
        }
    }
}

void KeysWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void KeysWidget::Report(int key) {
    if (key >= 0 && handler_) {
        handler_(key);
    }
}

}  // namespace vornic::ui
