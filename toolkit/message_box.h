// The modal message box: one OK button, no icon, the application's name as its title.
// Show returns when the user has closed the box.
#pragma once

#include <string_view>

namespace vornic::toolkit {

class MessageBox {
  public:
    virtual ~MessageBox() = default;
    MessageBox() = default;
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    virtual void Show(std::string_view text) = 0;
};

}  // namespace vornic::toolkit
