#pragma once

#include <QString>

namespace tovan {

// Fetches the address into the file, replacing one that exists only when the whole file arrived.
// On failure shows "下载失败:" with the error text and returns false.
bool DownloadToFile(const QString &url, const QString &path);

}  // namespace tovan
