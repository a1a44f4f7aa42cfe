// The window's layout as data: one row per control with its object name, kind, role,
// container, place in twips, colours, caption and font, in stacking order from the bottom up.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/key_geometry.h"

namespace vornic::ui {

enum class ControlKind { Label, MuteStrip, PushButton, Frame, DropDownList, ScrollBar, Line, Keys };

// What the window does with a control; the object name stays what the old form designer
// called it, since layout checks and accessibility tools look controls up by it.
enum class ControlRole {
    None,  // only shown: captions, frames, lines
    DeviceList,
    InstrumentList,
    LayoutList,
    RangeList,
    TranspositionBar,
    VelocityBar,
    NoteNameLabel,
    MuteStrip,
    Keys,
    SongButton,
    PowerButton,
};

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Paint {
    Standard,     // the toolkit's usual colour for that kind of control
    Transparent,  // a label through which its container shows
    Custom,       // the row's RGB value
};

struct Colour {
    Paint paint = Paint::Standard;
    Rgb rgb{};
};

enum class FontChoice { WindowDefault, Heiti12, Heiti18Bold };

struct ControlRow {
    std::string_view name;  // the object's name
    ControlKind kind;
    ControlRole role;
    std::string_view container;  // "" for the window's client area, else a frame's name
    // Left, top, width, height in twips from the container's top-left corner; a line
    // runs from (left, top) to (left + width, top + height), one of the two being 0.
    TwipRect place;
    Colour background;
    Colour text;
    std::string_view caption;
    FontChoice font = FontChoice::WindowDefault;
    bool centred = false;
    bool bordered = false;
    int maximum = 0;  // scroll bars: the range is 0..maximum
};

inline constexpr std::string_view kWindowName = "Form1";
inline constexpr std::string_view kWindowCaption = "Vornic电子琴1.1";
inline constexpr int kClientWidthTwips = 9345;
inline constexpr int kClientHeightTwips = 3420;
inline constexpr Rgb kWindowBackground{0, 0, 192};
inline constexpr Rgb kStripColour{0, 0, 128};
inline constexpr Rgb kLineColour{128, 128, 255};
inline constexpr Rgb kBlackKeyColour{0, 0, 0};
// The face the captions ask for, and the installed faces that stand in for it.
inline constexpr std::string_view kHeitiFace = "黑体";
inline constexpr std::array<std::string_view, 3> kHeitiSubstitutes = {
    "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"};

inline constexpr std::string_view kFileMenuName = "mnu_File";
inline constexpr std::string_view kFileMenuCaption = "File";
inline constexpr std::string_view kCloseItemName = "mnu_Close";
inline constexpr std::string_view kCloseItemCaption = "关闭";

// Every control, bottom of the stack first: what is drawn on a surface lies beneath the
// controls that are windows of their own, and a later row covers an earlier one.
std::span<const ControlRow> FormLayout();
// The controls that take the keyboard focus, in the order Tab moves through them; the
// keys come first and so hold the focus when the window opens.
std::span<const ControlRole> FocusOrder();
// The row of a control, or nullptr.
const ControlRow* FindControl(std::string_view name);
// What a screen reader calls the control of a role: the meaning of its caption, in words,
// since the captions beside the controls are short Chinese labels or none at all.
std::string_view AccessibleName(ControlRole role);

}  // namespace vornic::ui
