// Watches every pointer move in the window with no button held and reports the moves that
// count over the mute strip, also those that jump across it or rest on it only between two
// reported positions. For that the window system must report each move: Qt merges queued
// moves into the last one, so merging is switched off while no button is held. A drag keeps
// merged moves, and a press on the strip itself leaves the moves to the strip, as before.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/key_geometry.h"

namespace vornic::ui {

class StripWatch final : public QObject {
  public:
    // window is the top-level widget; strip lies within clientArea, whose twips decide.
    StripWatch(QWidget& window, QWidget& clientArea, QWidget& strip,
               std::function<void()> onMoveOverStrip);
    ~StripWatch() override;
    StripWatch(const StripWatch&) = delete;
    StripWatch& operator=(const StripWatch&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TwipPoint ClientTwips(QPointF inWindow) const;
    TwipRect StripTwips() const;

    QPointer<QWidget> window_;
    QPointer<QWidget> clientArea_;
    QPointer<QWidget> strip_;
    std::function<void()> onMoveOverStrip_;
    // The last position the window was told of; none while the pointer is outside it.
    std::optional<TwipPoint> last_;
};

}  // namespace vornic::ui
