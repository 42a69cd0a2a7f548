#pragma once

#include <QByteArrayView>
#include <QString>

namespace tovan {

// Fetches the address into the file, replacing one that exists only when the whole file arrived.
// With `signature`, the bytes are the file asked for only when it appears within their first
// kilobyte (as readers of PDF allow): an error page or a garbled answer is no download.
// On failure shows "下载失败:" with the error text and returns false.
bool DownloadToFile(const QString &url, const QString &path, QByteArrayView signature = {});

// The error text of bytes that are not the file asked for.
QString WrongContentText();

}  // namespace tovan
