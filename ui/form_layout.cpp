#include "ui/form_layout.h"

#include <algorithm>

namespace vornic::ui {
namespace {

constexpr Colour kStandard{};
constexpr Colour kClear{Paint::Transparent, {}};
constexpr Colour Custom(Rgb rgb) {
    return {Paint::Custom, rgb};
}

constexpr Colour kBlue = Custom(kWindowBackground);
constexpr Colour kWhite = Custom({255, 255, 255});
constexpr Colour kLavender = Custom(kLineColour);

constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kButton = ControlKind::PushButton;
constexpr ControlKind kFrame = ControlKind::Frame;
constexpr ControlKind kList = ControlKind::DropDownList;
constexpr ControlKind kBar = ControlKind::ScrollBar;
constexpr ControlKind kLine = ControlKind::Line;

using enum ControlRole;

// clang-format off
constexpr std::array kLayout = {
//  name        kind    role    container  left  top   width height  background        text       caption          font                      centred bordered max
    // Drawn on the window's surface, bottom up.
    ControlRow{"Label1",   ControlKind::MuteStrip, MuteStrip, "", {240, 1020, 8895, 315}, Custom(kStripColour), kWhite, "消音板", FontChoice::WindowDefault, true, false, 0},
    ControlRow{"Label3",   kLabel,  None, "", {540, 60, 2655, 315},   kClear, kLavender, "QZ MIDI PIANO", FontChoice::Heiti18Bold, false, false, 0},
    ControlRow{"Line1",    kLine,   None, "", {60, 1320, 9240, 0},    kLavender, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Line2",    kLine,   None, "", {9300, 1320, 0, 960},   kLavender, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Line3",    kLine,   None, "", {60, 1320, 0, 960},     kLavender, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    // Windows of their own, bottom up: the keys (which stack themselves), then the rest.
    ControlRow{"Picture1", ControlKind::Keys, Keys, "", kKeyboardBounds, kStandard, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Frame2",   kFrame,  None, "", {6780, 120, 2355, 855}, kBlue, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Label7",   kLabel,  None, "Frame2", {120, 240, 915, 195},  kBlue, kWhite, "音调∶", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Label2",   kLabel,  NoteNameLabel, "Frame2", {1800, 180, 375, 255}, kWhite, kStandard, "Label2", FontChoice::WindowDefault, true, true, 0},
    ControlRow{"Label5",   kLabel,  None, "Frame2", {120, 540, 675, 195},  kBlue, kWhite, "音量∶", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"HScroll1", kBar,    TranspositionBar, "Frame2", {660, 180, 1035, 255}, kStandard, kStandard, "", FontChoice::WindowDefault, false, false, 63},
    ControlRow{"HScroll2", kBar,    VelocityBar, "Frame2", {660, 540, 1575, 255}, kStandard, kStandard, "", FontChoice::WindowDefault, false, false, 127},
    ControlRow{"Command1", kButton, PowerButton, "", {5940, 180, 735, 255},  kStandard, kStandard, "Power", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Frame1",   kFrame,  None, "", {240, 420, 6435, 555},  kBlue, kStandard, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Label4_0", kLabel,  None, "Frame1", {120, 240, 915, 255},  kBlue, kWhite, "设备∶", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Label4_1", kLabel,  None, "Frame1", {3960, 240, 915, 255}, kBlue, kWhite, "乐器∶", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"ComSounds", kList,  InstrumentList, "Frame1", {4500, 180, 1815, 300}, kLavender, kWhite, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"ComDevies", kList,  DeviceList, "Frame1", {660, 180, 2835, 300},  kLavender, kWhite, "", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Command2", kButton, SongButton, "", {4440, 180, 1455, 255}, kStandard, kStandard, "演奏家Selka", FontChoice::WindowDefault, false, false, 0},
    ControlRow{"Combo1",   kList,   RangeList, "", {2310, 2910, 5115, 360}, kStandard, kStandard, "", FontChoice::Heiti12, false, false, 0},
    ControlRow{"Combo2",   kList,   LayoutList, "", {2310, 2505, 5115, 360}, kStandard, kStandard, "", FontChoice::Heiti12, false, false, 0},
};

// clang-format on

constexpr std::array kFocusOrder = {
    Keys,       PowerButton, TranspositionBar, InstrumentList, DeviceList,
    SongButton, VelocityBar, RangeList,        LayoutList,
};

}  // namespace

std::span<const ControlRow> FormLayout() {
    return kLayout;
}

std::span<const ControlRole> FocusOrder() {
    return kFocusOrder;
}

const ControlRow* FindControl(std::string_view name) {
    const auto found = std::find_if(kLayout.begin(), kLayout.end(),
                                    [name](const ControlRow& c) { return c.name == name; });
    return found == kLayout.end() ? nullptr : &*found;
}

std::string_view AccessibleName(ControlRole role) {
    switch (role) {
        case ControlRole::None:
            break;
        case ControlRole::DeviceList:
            return "Output device";
        case ControlRole::InstrumentList:
            return "Instrument";
        case ControlRole::LayoutList:
            return "Keyboard layout";
        case ControlRole::RangeList:
            return "Starting step";
        case ControlRole::TranspositionBar:
            return "Transposition";
        case ControlRole::VelocityBar:
            return "Velocity";
        case ControlRole::NoteNameLabel:
            return "Key of the transposition";
        case ControlRole::MuteStrip:
            return "Silence all notes";
        case ControlRole::Keys:
            return "Keys";
        case ControlRole::SongButton:
            return "Play the song";
        case ControlRole::PowerButton:
            return "Power";
    }
    return {};
}

}  // namespace vornic::ui
