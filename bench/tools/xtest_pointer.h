// The X pointer driven through the XTEST extension, as a user's mouse would be: the server
// sends the program exactly the events a real device causes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vornic::bench {

class XTestPointer {
  public:
    virtual ~XTestPointer() = default;
    XTestPointer() = default;
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // Moves to screen coordinates and waits until the server has done it.
    virtual void MoveTo(int x, int y) = 0;
    // Presses the left button; returns CLOCK_MONOTONIC taken just before the request left.
    virtual std::int64_t Press() = 0;
    virtual void Release() = 0;
};

// On $DISPLAY; null with error set when there is no display or it lacks XTEST.
std::unique_ptr<XTestPointer> OpenXTestPointer(std::string& error);

}  // namespace vornic::bench
