// Builds the window's controls from the layout table onto a client-area widget.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>

namespace vornic::ui {

class KeysWidget;
class MuteStrip;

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
    KeysWidget* keys = nullptr;
    MuteStrip* muteStrip = nullptr;

    // The control of that name; the layout table guarantees it exists.
    template <typename Widget>
    Widget& Get(std::string_view name) const {
        return *static_cast<Widget*>(byName.find(name)->second);
    }
};

// Lets fontconfig's pick for the heiti face be a CJK sans face that is installed.
void InstallFontSubstitutes();

BuiltControls BuildControls(ClientArea& clientArea);

}  // namespace vornic::ui
