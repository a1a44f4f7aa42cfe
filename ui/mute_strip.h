// The mute strip: a label that reports the pointer's movements over it while a button
// pressed on the strip itself is held. Moves with no button held are judged by the window
// (StripWatch), which sees them all; a drag that began on a key keeps the pointer grabbed
// by the keys, so it never reaches the strip.
#pragma once

#include <QLabel>

#include <functional>

namespace vornic::ui {

class MuteStrip final : public QLabel {
  public:
    explicit MuteStrip(QWidget* parent);
    void SetMoveHandler(std::function<void()> handler) { handler_ = std::move(handler); }

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    std::function<void()> handler_;
};

}  // namespace vornic::ui
