// The modal message box on Qt: one OK button, no icon, titled with the application's name.
// While it is open the event gate holds back every other handler.
#pragma once

#include <QPointer>
#include <QWidget>

#include "toolkit/message_box.h"
#include "ui/event_gate.h"

namespace vornic::ui {

class QtMessageBox final : public toolkit::MessageBox {
  public:
    QtMessageBox(EventGate& gate, QWidget* parent) : gate_(gate), parent_(parent) {}
    void Show(std::string_view text) override;

  private:
    EventGate& gate_;
    QPointer<QWidget> parent_;
};

}  // namespace vornic::ui
