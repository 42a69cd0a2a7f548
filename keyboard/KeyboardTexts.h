/*
 * Gathers the keyboard's fixed texts as UTF-8: what the user reads, and the names used to identify
 * windows and the instance lock.
 */
#pragma once

namespace tovan::keyboard_texts {

inline constexpr const char *windowTitle = "屏幕软键盘 4.1";
inline constexpr const char *windowClass = "ClavioClass4.0";
inline constexpr const char *aboutMenuEntry = "关于 Clavio(&A)...";
inline constexpr const char *aboutCaption = "关于Clavio 4.1 屏幕软键盘";
inline constexpr const char *aboutText = "Clavio 4.1 版";
inline constexpr const char *aboutButton = "确定";
inline constexpr const char *englishLayout = "美国英语";
inline constexpr const char *webViewSearchFailed = "Exception Thrown Getting the Browser Window Handle!";
// Compared with class names regardless of case, so its spelling matters but not its capitals.
inline constexpr const char *webViewClass = "Internet Explorer_Server";
inline constexpr const char *instanceLockName = "OneInstanceMutex";

}  // namespace tovan::keyboard_texts
