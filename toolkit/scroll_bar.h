// A horizontal scroll bar: its change handler runs inside SetValue as it does for the user.
#pragma once

namespace vornic::toolkit {

class ScrollBar {
  public:
    virtual ~ScrollBar() = default;
    ScrollBar() = default;
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    virtual int Value() const = 0;
    virtual void SetValue(int value) = 0;
};

}  // namespace vornic::toolkit
