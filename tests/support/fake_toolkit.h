// Fakes of the window-toolkit services, for driving the logic without a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/caption.h"
#include "toolkit/enabled_switch.h"
#include "toolkit/left_button.h"
#include "toolkit/message_box.h"
#include "toolkit/pick_list.h"
#include "toolkit/program_directory.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/tick_source.h"
#include "toolkit/timer.h"

namespace vornic::testing {

class FakePickList final : public toolkit::PickList {
  public:
    std::function<void()> onSelect;  // the list's handler
    int selectCalls = 0;

    void Clear() override {
        texts.clear();
        data.clear();
        newIndex_ = -1;
        index_ = -1;
    }
    void AddItem(std::string_view text) override {
        texts.emplace_back(text);
        data.push_back(0);
        newIndex_ = static_cast<int>(texts.size()) - 1;
    }
    int NewIndex() const override { return newIndex_; }
    void SetItemData(int index, std::int32_t value) override { data.at(index) = value; }
    std::int32_t ItemData(int index) const override { return data.at(index); }
    int ListCount() const override { return static_cast<int>(texts.size()); }
    std::string ItemText(int index) const override { return texts.at(index); }
    int ListIndex() const override { return index_; }
    void Select(int index) override {
        if (index < -1 || index >= ListCount()) {
            throw std::out_of_range("FakePickList::Select " + std::to_string(index));
        }
        index_ = index;
        ++selectCalls;
        if (onSelect) {
            onSelect();
        }
    }

    std::vector<std::string> texts;
    std::vector<std::int32_t> data;

  private:
    int newIndex_ = -1;
    int index_ = -1;
};

class FakeScrollBar final : public toolkit::ScrollBar {
  public:
    std::function<void(int)> onChange;
    int Value() const override { return value_; }
    void SetValue(int value) override {
        const bool changed = value != value_;
        value_ = value;
        if (changed && onChange) {
            onChange(value);
        }
    }

  private:
    int value_ = 0;
};

class FakeCaption final : public toolkit::Caption {
  public:
    void SetCaption(std::string_view text) override { text_ = text; }
    std::string Text() const override { return text_; }

  private:
    std::string text_;
};

class FakeSwitch final : public toolkit::EnabledSwitch {
  public:
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }

  private:
    bool enabled_ = true;
};

class RecordingMessageBox final : public toolkit::MessageBox {
  public:
    void Show(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

class FakeLeftButton final : public toolkit::LeftButton {
  public:
    bool down = false;
    bool IsDown() const override { return down; }
};

class FakeProgramDirectory final : public toolkit::ProgramDirectory {
  public:
    explicit FakeProgramDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path Path() const override { return path_; }

  private:
    std::filesystem::path path_;
};

class FakeClock final : public toolkit::MonotonicClock {
  public:
    toolkit::Clock::time_point now{std::chrono::seconds(1000)};
    toolkit::Clock::time_point Now() const override { return now; }
    void Advance(toolkit::Clock::duration by) { now += by; }
};

// Remembers when it was armed to fire; the test fires it by calling the tick handler.
class FakeTimer final : public toolkit::Timer {
  public:
    explicit FakeTimer(const FakeClock& clock) : clock_(clock) {}
    void StartOnce(toolkit::Clock::duration delay) override {
        running_ = true;
        dueAt = clock_.now + delay;
        arms.push_back(delay);
    }
    void Stop() override { running_ = false; }
    bool IsRunning() const override { return running_; }

    toolkit::Clock::time_point dueAt{};
    std::vector<toolkit::Clock::duration> arms;

  private:
    const FakeClock& clock_;
    bool running_ = false;
};

// Ticks only when the test calls Tick, and only while started, as a real timer does; a
// one-shot start is used up by its tick.
class FakeTickSource final : public toolkit::TickSource {
  public:
    void SetTickHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void StartOnce(std::chrono::nanoseconds delay) override { Start(delay, false); }
    void StartRepeating(std::chrono::milliseconds interval) override { Start(interval, true); }
    void Stop() override { started_ = false; }

    bool IsStarted() const { return started_; }
    bool IsRepeating() const { return repeating_; }
    // The delay or interval of the latest start.
    std::chrono::nanoseconds Delay() const { return delay_; }

    // The tick falls due now and runs the handler; false, with nothing run, when stopped.
    bool Tick() {
        if (!started_) {
            return false;
        }
        started_ = repeating_;
        if (handler_) {
            handler_();
        }
        return true;
    }

  private:
    void Start(std::chrono::nanoseconds delay, bool repeating) {
        started_ = true;
        repeating_ = repeating;
        delay_ = delay;
    }

    std::function<void()> handler_;
    bool started_ = false;
    bool repeating_ = false;
    std::chrono::nanoseconds delay_{};
};

}  // namespace vornic::testing
