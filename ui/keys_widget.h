// The 65 keys as one widget: paints them from the key geometry and, while the left button
// is held after a press on a key, reports the pressed key and then each key reached, also
// the keys the pointer jumped over between two reported positions. It never plays anything
// itself: the reports go to a callback.
#pragma once

#include <QWidget>

#include <functional>

#include "ui/key_geometry.h"

namespace vornic::ui {

class KeysWidget final : public QWidget {
  public:
    explicit KeysWidget(QWidget* parent);

    // Called with a key index (0..64) for every report, repeats of one key included.
    void SetKeyHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

    // A key's rectangle in this widget's logical pixels.
    static QRect KeyPixelRect(int keyIndex);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void Report(int key);

    std::function<void(int)> handler_;
    bool dragging_ = false;
    TwipPoint lastPosition_;  // where the drag was last reported, in the keyboard's twips
};

}  // namespace vornic::ui
