// The project's texts are UTF-8 string_views; Qt wants a QString.
#pragma once

#include <QString>

#include <string_view>

namespace vornic::ui {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vornic::ui
