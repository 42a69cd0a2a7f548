#pragma once
// The texts of the download window.
#include <cstdint>
#include <string>

namespace tovan::updater {

// n "B" below 1024; then KB, MB and GB with two decimals (1536 -> "1.50KB").
std::string FormatSize(std::int64_t bytes);

inline const std::string kConnectingText = "正在连接..";
inline const std::string kDownloadBeganText = "正在下载升级程序..";

// "正在更新程序(" received "/" expected ").."
std::string ProgressText(std::int64_t received, std::int64_t expected);

}  // namespace tovan::updater
