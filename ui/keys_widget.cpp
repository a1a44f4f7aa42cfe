#include "ui/keys_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "ui/key_geometry.h"

namespace vornic::ui {
namespace {

const int kOriginX = TwipsToPixels(kKeyboardBounds.left);
const int kOriginY = TwipsToPixels(kKeyboardBounds.top);

}  // namespace

KeysWidget::KeysWidget(QWidget* parent) : QWidget(parent) {
    // The keys take the focus, so typing plays at once and Enter never reaches a button.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int KeysWidget::KeyAt(QPointF position) {
    return HitTestPixel(static_cast<int>(std::floor(position.x())) + kOriginX,
                        static_cast<int>(std::floor(position.y())) + kOriginY);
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
    for (int key = 0; key < kKeyCount; ++key) {
        if (IsBlackKey(key)) {
            continue;
        }
        const QRect r = KeyPixelRect(key);
        painter.fillRect(r, white);
        painter.setPen(outline);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    for (int key = 0; key < kKeyCount; ++key) {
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
    Report(event->position());
}

void KeysWidget::mouseMoveEvent(QMouseEvent* event) {
    // Qt's implicit grab keeps the moves coming here while the button is held, also
    // outside this widget, where no key lies.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        Report(event->position());
    }
}

void KeysWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
    }
}

void KeysWidget::Report(QPointF position) {
    const int key = KeyAt(position);
    if (key >= 0 && handler_) {
        handler_(key);
    }
}

}  // namespace vornic::ui
