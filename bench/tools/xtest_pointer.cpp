#include "xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "monotonic_clock.h"

namespace vornic::bench {
namespace {

constexpr unsigned kLeftButton = 1;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

class XTestPointerOnDisplay final : public XTestPointer {
  public:
    explicit XTestPointerOnDisplay(Display* display) : display_(display) {}

    void MoveTo(int x, int y) override {
        XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), x, y, CurrentTime);
        XSync(display_.get(), False);
    }

    std::int64_t Press() override {
        const std::int64_t sent = MonotonicNs();
        XTestFakeButtonEvent(display_.get(), kLeftButton, True, CurrentTime);
        XFlush(display_.get());
        return sent;
    }

    void Release() override {
        XTestFakeButtonEvent(display_.get(), kLeftButton, False, CurrentTime);
        XSync(display_.get(), False);
    }

  private:
    std::unique_ptr<Display, DisplayCloser> display_;
};

}  // namespace

std::unique_ptr<XTestPointer> OpenXTestPointer(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        error = "the X server has no XTEST extension";
        return nullptr;
    }
    return std::make_unique<XTestPointerOnDisplay>(display);
}

}  // namespace vornic::bench
