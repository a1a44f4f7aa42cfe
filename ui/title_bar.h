// The window's own title bar, where the windowing system leaves the frame to the program:
// on Wayland a desktop such as GNOME draws none, and Qt 6.4's frame for it (the "bradient"
// decoration) draws a maximise button on every window, a fixed-size one too, whatever its
// flags say. This bar shows what an X11 desktop shows for the window: its icon, its caption,
// and a minimise and a close button. A drag from anywhere else on it moves the window.
#pragma once

#include <QRect>
#include <QWidget>

namespace vornic::ui {

class TitleBar final : public QWidget {
    Q_OBJECT

  public:
    enum class Button { kNone, kMinimize, kClose };
    static constexpr int kHeight = 28;

    // Acts on window (the top-level widget the bar is laid out in): its caption, icon,
    // minimising, closing and moving.
    explicit TitleBar(QWidget& window);

    // Where a button lies in a bar of the given width.
    static QRect ButtonRect(Button button, int barWidth);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double click is taken as a press (QWidget's own handling): elsewhere a double click
    // on a title bar maximises, this one keeps the window's size.

  private:
    Button ButtonAt(QPoint point) const;

    QWidget& window_;
    // The button a left press went down on: a click is a press and a release on one button.
    Button pressed_ = Button::kNone;
    QPoint pressedAt_;
    // A drag has handed the window to the compositor to move.
    bool moving_ = false;
};

}  // namespace vornic::ui
