// Key preview: every character typed into the window goes to a handler first, one call per
// character of the key's text, before the focused control, which still receives the key.
// A key of the top row's 17 places with no modifier held goes as the character a US
// keyboard types there, on any layout.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace vornic::ui {

class KeyPreview final : public QObject {
  public:
    // Watches the key events that the windowing system delivers to window's own window.
    KeyPreview(QWidget& window, std::function<void(std::int16_t)> handler);
    ~KeyPreview() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    std::function<void(std::int16_t)> handler_;
};

}  // namespace vornic::ui
