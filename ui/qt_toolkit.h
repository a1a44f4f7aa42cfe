// The toolkit services that the logic sees, on Qt widgets: pick list, scroll bar, caption,
// enabled switch, left button, the program's directory and the steady clock.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

#include <functional>

#include "toolkit/caption.h"
#include "toolkit/enabled_switch.h"
#include "toolkit/left_button.h"
#include "toolkit/pick_list.h"
#include "toolkit/program_directory.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/timer.h"
#include "ui/event_gate.h"

namespace vornic::ui {

// A pick-only QComboBox. The user's pick (activated, also for the entry already shown) and
// the program's Select both run the handler; Select runs it inside the call.
class QtPickList final : public toolkit::PickList {
  public:
    QtPickList(QComboBox& combo, EventGate& gate);

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    void Clear() override;
    void AddItem(std::string_view text) override;
    int NewIndex() const override { return newIndex_; }
    void SetItemData(int index, std::int32_t value) override;
    std::int32_t ItemData(int index) const override;
    int ListCount() const override;
    std::string ItemText(int index) const override;
    int ListIndex() const override;
    // An index outside the list leaves no entry selected; the handler still runs.
    void Select(int index) override;

  private:
    void RunHandler();

    QComboBox& combo_;
    EventGate& gate_;
    std::function<void()> handler_;
    int newIndex_ = -1;
};

// A QScrollBar whose change handler runs for the user's moves and, inside SetValue, for
// the program's.
class QtScrollBar final : public toolkit::ScrollBar {
  public:
    QtScrollBar(QScrollBar& bar, EventGate& gate);

    void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

    int Value() const override { return bar_.value(); }
    void SetValue(int value) override;

  private:
    QScrollBar& bar_;
    EventGate& gate_;
    std::function<void()> handler_;
    bool settingValue_ = false;
};

class QtCaption final : public toolkit::Caption {
  public:
    explicit QtCaption(QLabel& label) : label_(label) {}
    void SetCaption(std::string_view text) override;
    std::string Text() const override;

  private:
    QLabel& label_;
};

class QtEnabledSwitch final : public toolkit::EnabledSwitch {
  public:
    explicit QtEnabledSwitch(QWidget& widget) : widget_(widget) {}
    void SetEnabled(bool enabled) override { widget_.setEnabled(enabled); }
    bool IsEnabled() const override { return widget_.isEnabled(); }

  private:
    QWidget& widget_;
};

class QtLeftButton final : public toolkit::LeftButton {
  public:
    bool IsDown() const override;
};

// The directory of the executable with symbolic links resolved, never the working one.
class QtProgramDirectory final : public toolkit::ProgramDirectory {
  public:
    std::filesystem::path Path() const override;
};

class SteadyClock final : public toolkit::MonotonicClock {
  public:
    toolkit::Clock::time_point Now() const override { return toolkit::Clock::now(); }
};

}  // namespace vornic::ui
