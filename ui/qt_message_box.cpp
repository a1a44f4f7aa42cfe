#include "ui/qt_message_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "ui/qt_string.h"

namespace vornic::ui {

void QtMessageBox::Show(std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), ToQString(text),
                    QMessageBox::Ok, parent_);
    box.setObjectName("MidiMessageBox");
    // Plain text: a device name or error text must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    ModalScope modal(gate_);
    box.exec();
}

}  // namespace vornic::ui
