#include "ui/form_builder.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/form_layout.h"
#include "ui/key_geometry.h"
#include "ui/keys_widget.h"
#include "ui/mute_strip.h"
#include "ui/qt_string.h"

namespace vornic::ui {
namespace {

QColor ToQColor(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QRect PixelRect(const TwipRect& r) {
    return QRect(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                 TwipsToPixels(r.height));
}

// A solid colour painted by the widget itself (window and frame backgrounds, lines).
class Fill final : public QFrame {
  public:
    Fill(QWidget* parent, QColor colour) : QFrame(parent), colour_(colour) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.fillRect(rect(), colour_);
        }
        QFrame::paintEvent(event);  // the frame's edge, if it has one
    }

  private:
    QColor colour_;
};

QFont FontFor(FontChoice choice, const QFont& windowDefault) {
    switch (choice) {
        case FontChoice::Heiti12:
            return QFont(ToQString(kHeitiFace), 12, QFont::Normal);
        case FontChoice::Heiti18Bold:
            return QFont(ToQString(kHeitiFace), 18, QFont::Bold);
        case FontChoice::WindowDefault:
            break;
    }
    return windowDefault;
}

void SetColours(QWidget& widget, const ControlRow& row, QPalette::ColorRole backgroundRole,
                QPalette::ColorRole textRole) {
    QPalette palette = widget.palette();
    if (row.background.paint == Paint::Custom) {
        palette.setColor(backgroundRole, ToQColor(row.background.rgb));
        widget.setAutoFillBackground(true);
    }
    if (row.text.paint == Paint::Custom) {
        palette.setColor(textRole, ToQColor(row.text.rgb));
    }
    widget.setPalette(palette);
}

// A plain label, or the mute strip, which is a label that also reports the pointer.
QWidget* MakeLabel(const ControlRow& row, QWidget* parent) {
    QLabel* label = row.kind == ControlKind::MuteStrip ? new MuteStrip(parent) : new QLabel(parent);
    label->setText(ToQString(row.caption));
    label->setTextFormat(Qt::PlainText);
    // A large face's line is taller than its label; centring it keeps the capitals whole
    // where top alignment would cut their lower part off.
    const Qt::Alignment vertical =
        row.font == FontChoice::WindowDefault ? Qt::AlignTop : Qt::AlignVCenter;
    label->setAlignment((row.centred ? Qt::AlignHCenter : Qt::AlignLeft) | vertical);
    SetColours(*label, row, QPalette::Window, QPalette::WindowText);
    if (row.bordered) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

// Qt lets the wheel change an unfocused list's entry, which would switch the output device
// or the instrument under a pointer that only passes over the list on its way to the keys.
// The wheel works on a list the user has chosen to focus.
class WheelOnlyWhenFocused final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// Colours a list flat. The style sheet paints the background and the edge (a palette alone
// is shaded into a gradient by the style); the palette holds the text and arrow colour, and
// the shades the sheet's background gives the drop-down button. Finding nothing to change in
// the palette when it draws, the style keeps drawing with the same one: a colour in the
// sheet, or other shades, would make a new palette on every paint, and Qt's pixmap cache,
// keyed by palette, would keep a new arrow for each (about 1 kB a repaint, up to 10 MB).
void ColourList(QComboBox& combo, QColor background, QColor text) {
    const QPalette standard = combo.palette();
    QPalette palette = standard;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Button, background);
    // Qt's style sheet shades a solid background by these factors.
    palette.setColor(QPalette::Light, background.lighter(115));
    palette.setColor(QPalette::Midlight, background.lighter(107));
    palette.setColor(QPalette::Dark, background.darker(150));
    palette.setColor(QPalette::Shadow, background.darker(300));
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        palette.setColor(role, text);
    }
    combo.setPalette(palette);
    // The edge and the drop-down list keep the standard colours, named here because the
    // palette that the sheet would name them from is the box's own now.
    combo.setStyleSheet(QString("QComboBox { background-color: %1; border: 1px solid %2; "
                                "padding-left: 3px; } "
                                "QComboBox QAbstractItemView { background-color: %3; color: %4; }")
                            .arg(background.name(), standard.color(QPalette::Shadow).name(),
                                 standard.color(QPalette::Base).name(),
                                 standard.color(QPalette::Text).name()));
    // The default popup delegate draws entries in the box's own text colour, white on the
    // popup's white; this one follows the popup's rule above.
    combo.setItemDelegate(new QStyledItemDelegate(&combo));
}

QWidget* MakeDropDownList(const ControlRow& row, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->installEventFilter(new WheelOnlyWhenFocused(combo));
    combo->setEditable(false);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(16);
    if (row.background.paint == Paint::Custom || row.text.paint == Paint::Custom) {
        ColourList(*combo, ToQColor(row.background.rgb), ToQColor(row.text.rgb));
    }
    return combo;
}

QWidget* MakeScrollBar(const ControlRow& row, QWidget* parent) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(0, row.maximum);
    // A click in the trough moves the value by 1, as an arrow does.
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // Qt inverts a scroll bar's keys by default; Left must move a horizontal bar down.
    bar->setInvertedControls(false);
    // The bars are in the Tab order, so typed characters reach them too.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QWidget* MakeFrame(const ControlRow& row, QWidget* parent) {
    auto* frame = new Fill(parent, ToQColor(row.background.rgb));
    // An etched edge and no caption.
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setMidLineWidth(0);
    return frame;
}

QWidget* MakeLine(const ControlRow& row, QWidget* parent) {
    auto* line = new Fill(parent, ToQColor(row.background.rgb));
    // Drawn on the surface: the pointer goes through to what lies beneath.
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setFocusPolicy(Qt::NoFocus);
    return line;
}

QRect LineRect(const TwipRect& r) {
    // One pixel wide, both ends included.
    const int x = TwipsToPixels(r.left);
    const int y = TwipsToPixels(r.top);
    return QRect(x, y, TwipsToPixels(r.left + r.width) - x + 1,
                 TwipsToPixels(r.top + r.height) - y + 1);
}

}  // namespace

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName("ClientArea");
    setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), ToQColor(kWindowBackground));
}

void InstallFontSubstitutes() {
    QStringList substitutes;
    for (const auto face : kHeitiSubstitutes) {
        substitutes << ToQString(face);
    }
    QFont::insertSubstitutions(ToQString(kHeitiFace), substitutes);
}

BuiltControls BuildControls(ClientArea& clientArea) {
    BuiltControls built;
    for (const ControlRow& row : FormLayout()) {
        QWidget* parent = &clientArea;
        if (!row.container.empty()) {
            parent = built.byName.find(row.container)->second;
        }
        QWidget* widget = nullptr;
        QRect place = PixelRect(row.place);
        switch (row.kind) {
            case ControlKind::Label:
            case ControlKind::MuteStrip:
                widget = MakeLabel(row, parent);
                break;
            case ControlKind::PushButton: {
                auto* button = new QPushButton(ToQString(row.caption), parent);
                button->setAutoDefault(false);
                button->setDefault(false);
                widget = button;
                break;
            }
            case ControlKind::Frame:
                widget = MakeFrame(row, parent);
                break;
            case ControlKind::DropDownList:
                widget = MakeDropDownList(row, parent);
                break;
            case ControlKind::ScrollBar:
                widget = MakeScrollBar(row, parent);
                break;
            case ControlKind::Line:
                widget = MakeLine(row, parent);
                place = LineRect(row.place);
                break;
            case ControlKind::Keys:
                widget = new KeysWidget(parent);
                break;
        }
        widget->setObjectName(ToQString(row.name));
        if (row.kind == ControlKind::Label || row.kind == ControlKind::MuteStrip ||
            row.kind == ControlKind::Frame) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        widget->setFont(FontFor(row.font, widget->font()));
        widget->setGeometry(place);
        built.byName.emplace(std::string(row.name), widget);
        if (row.role != ControlRole::None) {
            widget->setAccessibleName(ToQString(AccessibleName(row.role)));
            built.byRole.emplace(row.role, widget);
        }
    }
    // Tab follows the table's focus order; labels, frames and lines never take the focus.
    QWidget* previous = nullptr;
    for (const ControlRole role : FocusOrder()) {
        QWidget* next = built.byRole.find(role)->second;
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    }
    return built;
}

}  // namespace vornic::ui
