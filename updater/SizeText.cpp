/*
 * Turns byte counts into short readable sizes and builds the progress line from two of them.
 */
#include "updater/SizeText.h"

#include <cstdio>

namespace tovan::updater {

namespace {

std::string TwoDecimals(double value, const char *unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f%s", value, unit);
    return text;
}

}  // namespace

std::string FormatSize(std::int64_t bytes) {
    constexpr double kKilo = 1024.0;
    if (bytes < 1024)
        return std::to_string(bytes) + "B";
    // Each limit belongs to the next unit, and rounding comes after the choice: 1048576 gives
    // "1.00MB", but 1048575 is still "1024.00KB".
    if (bytes < 1024 * 1024)
        return TwoDecimals(static_cast<double>(bytes) / kKilo, "KB");
    if (bytes < 1024LL * 1024 * 1024)
        return TwoDecimals(static_cast<double>(bytes) / (kKilo * kKilo), "MB");
    return TwoDecimals(static_cast<double>(bytes) / (kKilo * kKilo * kKilo), "GB");
}

std::string ProgressText(std::int64_t received, std::int64_t expected) {
    return "正在更新程序(" + FormatSize(received) + "/" + FormatSize(expected) + ")..";
}

}  // namespace tovan::updater
