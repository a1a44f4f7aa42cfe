// The layout table's roles: the window finds each control it works with by its role and
// treats it as the widget that the row's kind builds, so every role must lie on exactly one
// row, of a kind that can play it, and keep the object name that tools look it up by.
#include "ui/form_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vornic::ui {
namespace {

struct RoleRow {
    ControlRole role;
    ControlKind kind;
    const char* name;
};

constexpr RoleRow kRoles[] = {
    {ControlRole::DeviceList, ControlKind::DropDownList, "ComDevies"},
    {ControlRole::InstrumentList, ControlKind::DropDownList, "ComSounds"},
    {ControlRole::LayoutList, ControlKind::DropDownList, "Combo2"},
    {ControlRole::RangeList, ControlKind::DropDownList, "Combo1"},
    {ControlRole::TranspositionBar, ControlKind::ScrollBar, "HScroll1"},
    {ControlRole::VelocityBar, ControlKind::ScrollBar, "HScroll2"},
    {ControlRole::NoteNameLabel, ControlKind::Label, "Label2"},
    {ControlRole::MuteStrip, ControlKind::MuteStrip, "Label1"},
    {ControlRole::Keys, ControlKind::Keys, "Picture1"},
    {ControlRole::SongButton, ControlKind::PushButton, "Command2"},
    {ControlRole::PowerButton, ControlKind::PushButton, "Command1"},
};

TEST(LayoutRoles, EveryRoleLiesOnOneRowOfItsKindUnderItsName) {
    const auto layout = FormLayout();
    for (const RoleRow& expected : kRoles) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(std::count_if(layout.begin(), layout.end(),
                                [&](const ControlRow& row) { return row.role == expected.role; }),
                  1);
        const ControlRow* row = FindControl(expected.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role, expected.role);
        EXPECT_EQ(row->kind, expected.kind);
    }
    // Every other row is only shown.
    EXPECT_EQ(std::count_if(layout.begin(), layout.end(),
                            [](const ControlRow& row) { return row.role != ControlRole::None; }),
              static_cast<std::ptrdiff_t>(std::size(kRoles)));
}

}  // namespace
}  // namespace vornic::ui
