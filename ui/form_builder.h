// Builds the window's controls from the layout table onto a client-area widget.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>

#include "ui/form_layout.h"

namespace vornic::ui {

// The client area: paints the window's background colour itself, so the colour does not
// flow into the controls' palettes.
class ClientArea final : public QWidget {
  public:
    explicit ClientArea(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

struct BuiltControls {
    std::map<std::string, QWidget*, std::less<>> byName;
    std::map<ControlRole, QWidget*> byRole;

    // The control that plays a role; the layout table gives each role one row, whose kind
    // is built as a Widget.
    template <typename Widget>
    Widget& Get(ControlRole role) const {
        return *static_cast<Widget*>(byRole.find(role)->second);
    }
};

// Lets fontconfig's pick for the heiti face be a CJK sans face that is installed.
void InstallFontSubstitutes();

BuiltControls BuildControls(ClientArea& clientArea);

}  // namespace vornic::ui
