#include "ui/font_warm_up.h"

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vornic::ui {

// The parse runs at the lowest priority: on a two-core machine the window's own thread and
// the X server need both cores while Qt connects, and the parse is only wanted at show().
// When the window's thread waits for it, the core is free and the parse goes on at once.
FontWarmUp::FontWarmUp()
    : thread_([] {
          setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
          FcInit();
      }) {}

FontWarmUp::~FontWarmUp() {
    Wait();
}

void FontWarmUp::Wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace vornic::ui
