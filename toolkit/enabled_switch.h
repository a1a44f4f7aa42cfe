// Whether a button (or any control) can be used.
#pragma once

namespace vornic::toolkit {

class EnabledSwitch {
  public:
    virtual ~EnabledSwitch() = default;
    EnabledSwitch() = default;
    EnabledSwitch(const EnabledSwitch&) = delete;
    EnabledSwitch& operator=(const EnabledSwitch&) = delete;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
};

}  // namespace vornic::toolkit
