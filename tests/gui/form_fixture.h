// A Form1 on a recording platform with two ports, a recording message box and the shipped
// data files, shown and exposed; and the places of keys in the window's coordinates.
#pragma once

#include <QTest>
#include <QWindow>

#include <memory>

#include "midiout/recording_platform.h"
#include "support/fake_toolkit.h"
#include "ui/form1.h"
#include "ui/keys_widget.h"

namespace vornic::testing {

struct ShownForm {
    midiout::RecordingPlatform platform;
    RecordingMessageBox box;
    FakeProgramDirectory directory;
    int unloaded = 0;
    std::unique_ptr<ui::Form1> form;

    // Without recorded boxes the window uses its own modal Qt box. The data files come
    // from dataDir, the shipped ones by default.
    explicit ShownForm(bool recordBoxes = true,
                       const std::filesystem::path& dataDir = VORNIC_DATA_DIR)
        : directory(dataDir) {
        platform.devices = {"Port A", "Port B"};
        form = std::make_unique<ui::Form1>(ui::Form1Options{platform, recordBoxes ? &box : nullptr,
                                                            &directory, [this] { ++unloaded; }});
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qFatal("the window was never exposed");
        }
    }

    QWindow* Window() const { return form->windowHandle(); }
    QWidget* Keys() const { return form->Control("Picture1"); }
    // A point of a key that no other key covers, in the window's coordinates.
    QPoint KeyPoint(int key) const {
        const QRect r = ui::KeysWidget::KeyPixelRect(key);
        const QPoint inKey = r.height() > 50 ? QPoint(r.center().x(), r.bottom() - 5) : r.center();
        return Keys()->mapTo(form.get(), inKey);
    }
    // A control's point, in the window's coordinates.
    QPoint At(const char* control, QPoint local) const {
        return form->Control(control)->mapTo(form.get(), local);
    }
};

}  // namespace vornic::testing
