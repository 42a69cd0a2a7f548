#pragma once
// What the Windows form of the text conversions offers the library's Windows host beyond GBK.
#include <string>

namespace tovan {

// UTF-16 (a wide file name, say) to UTF-8; empty when the system cannot convert it.
std::string WideToUtf8(const std::wstring &wide);

}  // namespace tovan
