// Texts of data files written on other systems: valid UTF-8 is taken as it is; anything
// else is taken as GB18030, the Chinese national code page (a superset of GBK and GB2312),
// which is what Windows editors there save as "ANSI".
#pragma once

#include <string>
#include <string_view>

namespace vornic::ui {

// Strict: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Each byte sequence GB18030 does not define becomes U+FFFD, so a damaged file still shows
// every name it can.
std::string Gb18030ToUtf8(std::string_view text);

// The file's text as UTF-8, by the rule above.
std::string ToUtf8(std::string_view text);

}  // namespace vornic::ui
