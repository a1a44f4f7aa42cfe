#include "ui/title_bar.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace vornic::ui {
namespace {

constexpr int kButtonSize = 18;
constexpr int kButtonSpacing = 5;
constexpr int kRightMargin = 8;
constexpr int kIconSize = 20;
constexpr int kIconMargin = 5;
constexpr int kCaptionPixelSize = 14;

}  // namespace

TitleBar::TitleBar(QWidget& window) : window_(window) {
    setObjectName("TitleBar");
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    connect(&window_, &QWidget::windowTitleChanged, this, [this] { update(); });
    connect(&window_, &QWidget::windowIconChanged, this, [this] { update(); });
}

QRect TitleBar::ButtonRect(Button button, int barWidth) {
    // Right to left: close, then minimise.
    const int fromRight = button == Button::kClose ? 0 : 1;
    const int right = barWidth - kRightMargin - fromRight * (kButtonSize + kButtonSpacing);
    return button == Button::kNone
               ? QRect()
               : QRect(right - kButtonSize, (kHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
}

TitleBar::Button TitleBar::ButtonAt(QPoint point) const {
    for (const Button button : {Button::kMinimize, Button::kClose}) {
        if (ButtonRect(button, width()).contains(point)) {
            return button;
        }
    }
    return Button::kNone;
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Window).darker(115));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    int captionLeft = kIconMargin;
    const QIcon icon = window_.windowIcon();
    if (!icon.isNull()) {
        icon.paint(&painter, QRect(kIconMargin, (kHeight - kIconSize) / 2, kIconSize, kIconSize));
        captionLeft += kIconSize + kIconMargin;
    }

    const QColor ink = colours.color(QPalette::WindowText);
    QFont font = painter.font();
    font.setPixelSize(kCaptionPixelSize);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    // Centred on the bar, kept clear of the icon and the buttons.
    const int captionRight = ButtonRect(Button::kMinimize, width()).left() - kButtonSpacing;
    const int half = std::min(width() / 2 - captionLeft, captionRight - width() / 2);
    const QRect captionRect(width() / 2 - half, 0, 2 * half, kHeight);
    painter.drawText(captionRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight,
                                                      captionRect.width()));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    const QRectF minimize = QRectF(ButtonRect(Button::kMinimize, width())).adjusted(5, 5, -5, -5);
    painter.drawLine(minimize.bottomLeft(), minimize.bottomRight());
    const QRectF close = QRectF(ButtonRect(Button::kClose, width())).adjusted(5, 5, -5, -5);
    painter.drawLine(close.topLeft(), close.bottomRight());
    painter.drawLine(close.bottomLeft(), close.topRight());
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = ButtonAt(event->position().toPoint());
    pressedAt_ = event->position().toPoint();
    moving_ = false;
}

void TitleBar::mouseMoveEvent(QMouseEvent* event) {
    // A drag from the bar (not from a button) moves the window. Only a drag: the compositor
    // takes the pointer for the move, and a mere click should stay a click.
    const bool dragging = (event->buttons() & Qt::LeftButton) &&
                          (event->position().toPoint() - pressedAt_).manhattanLength() >=
                              QApplication::startDragDistance();
    if (!dragging || moving_ || pressed_ != Button::kNone || window_.windowHandle() == nullptr) {
        return;
    }
    // The compositor moves the window: a Wayland client cannot place itself.
    moving_ = window_.windowHandle()->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Button clicked =
        pressed_ == ButtonAt(event->position().toPoint()) ? pressed_ : Button::kNone;
    pressed_ = Button::kNone;
    if (clicked == Button::kMinimize) {
        window_.showMinimized();
    } else if (clicked == Button::kClose) {
        window_.close();
    }
}

}  // namespace vornic::ui
