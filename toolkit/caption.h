// A text that the program sets on a label.
#pragma once

#include <string>
#include <string_view>

namespace vornic::toolkit {

class Caption {
  public:
    virtual ~Caption() = default;
    Caption() = default;
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    virtual void SetCaption(std::string_view text) = 0;
    virtual std::string Text() const = 0;
};

}  // namespace vornic::toolkit
