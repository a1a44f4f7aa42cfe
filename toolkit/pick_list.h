// A pick-only drop-down list as the logic sees it: entries with a 32-bit value each,
// and a selection whose handler runs at once whenever it is set, by the user or the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vornic::toolkit {

class PickList {
  public:
    virtual ~PickList() = default;
    PickList() = default;
    PickList(const PickList&) = delete;
    PickList& operator=(const PickList&) = delete;

    virtual void Clear() = 0;
    // Appends an entry at the end (the lists are never sorted).
    virtual void AddItem(std::string_view text) = 0;
    // The index of the entry appended last, -1 before any.
    virtual int NewIndex() const = 0;
    virtual void SetItemData(int index, std::int32_t value) = 0;
    virtual std::int32_t ItemData(int index) const = 0;
    virtual int ListCount() const = 0;
    virtual std::string ItemText(int index) const = 0;
    // The selected entry, -1 for none.
    virtual int ListIndex() const = 0;
    // Selects an entry and runs the list's handler inside this call, even when the entry
    // was already selected, so the open device and sounding instrument follow the list.
    virtual void Select(int index) = 0;
};

}  // namespace vornic::toolkit
