// Whether the left mouse button is held down right now.
#pragma once

namespace vornic::toolkit {

class LeftButton {
  public:
    virtual ~LeftButton() = default;
    LeftButton() = default;
    LeftButton(const LeftButton&) = delete;
    LeftButton& operator=(const LeftButton&) = delete;

    virtual bool IsDown() const = 0;
};

}  // namespace vornic::toolkit
