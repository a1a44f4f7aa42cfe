// Stands between the port and the message box. A dead device refuses every message of a
// gesture: a move over the mute strip alone is 65 note-offs, and a box for each would bury
// the window. So of the refusals one gesture meets only the first is shown; the rest of the
// gesture still goes out (and is refused) as before. The next gesture reports again.
#pragma once

#include <string_view>

#include "toolkit/message_box.h"

namespace vornic::ui {

class GestureReports final : public toolkit::MessageBox {
  public:
    explicit GestureReports(toolkit::MessageBox& box) : box_(box) {}

    // Shows the text unless this gesture has shown one already, or reports are silenced.
    void Show(std::string_view text) override;

    // One handler run. A handler that runs inside another (the song start choosing a
    // device) is part of the outer one's gesture.
    class Gesture {
      public:
        explicit Gesture(GestureReports& reports);
        ~Gesture();
        Gesture(const Gesture&) = delete;
        Gesture& operator=(const Gesture&) = delete;

      private:
        GestureReports& reports_;
    };

    // With no device to choose, every message is refused with a text that cannot help: once
    // start-up has said so, nothing more is shown.
    void SilenceForGood() { silenced_ = true; }

  private:
    toolkit::MessageBox& box_;
    int depth_ = 0;
    bool shownInGesture_ = false;
    bool silenced_ = false;
};

}  // namespace vornic::ui
