#include "ui/qt_toolkit.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include "ui/qt_string.h"

namespace vornic::ui {

QtPickList::QtPickList(QComboBox& combo, EventGate& gate) : combo_(combo), gate_(gate) {
    QObject::connect(&combo_, &QComboBox::activated, &combo_,
                     [this](int) { gate_.RunOrDefer(this, [this] { RunHandler(); }); });
}

void QtPickList::Clear() {
    combo_.clear();
    newIndex_ = -1;
}

void QtPickList::AddItem(std::string_view text) {
    // A combo box chooses its first item by itself; the list shows a choice only once the
    // program or the user has made one, so what it shows is what was sent.
    const bool nothingChosen = combo_.currentIndex() < 0;
    combo_.addItem(ToQString(text));
    if (nothingChosen) {
        combo_.setCurrentIndex(-1);
    }
    newIndex_ = combo_.count() - 1;
}

void QtPickList::SetItemData(int index, std::int32_t value) {
    combo_.setItemData(index, QVariant::fromValue<qint32>(value));
}

std::int32_t QtPickList::ItemData(int index) const {
    return combo_.itemData(index).value<qint32>();
}

int QtPickList::ListCount() const {
    return combo_.count();
}

std::string QtPickList::ItemText(int index) const {
    return combo_.itemText(index).toStdString();
}

int QtPickList::ListIndex() const {
    return combo_.currentIndex();
}

void QtPickList::Select(int index) {
    combo_.setCurrentIndex(index >= 0 && index < combo_.count() ? index : -1);
    RunHandler();
}

void QtPickList::RunHandler() {
    if (handler_) {
        handler_();
    }
}

QtScrollBar::QtScrollBar(QScrollBar& bar, EventGate& gate) : bar_(bar), gate_(gate) {
    QObject::connect(&bar_, &QScrollBar::valueChanged, &bar_, [this](int) {
        if (!handler_) {
            return;
        }
        if (settingValue_) {
            handler_();  // the program's change: nested in the step that made it
        } else {
            gate_.RunOrDefer(this, [this] { handler_(); });
        }
    });
}

void QtScrollBar::SetValue(int value) {
    settingValue_ = true;
    bar_.setValue(value);
    settingValue_ = false;
}

void QtCaption::SetCaption(std::string_view text) {
    label_.setText(ToQString(text));
}

std::string QtCaption::Text() const {
    return label_.text().toStdString();
}

bool QtLeftButton::IsDown() const {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

std::filesystem::path QtProgramDirectory::Path() const {
    const QByteArray local = QFile::encodeName(QCoreApplication::applicationDirPath());
    return std::filesystem::path(local.toStdString());
}

}  // namespace vornic::ui
