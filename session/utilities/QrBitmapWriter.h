#pragma once
// QR symbols of the invoice and points links as bitmap files, made with libqrencode.
#include <string>

#include "request/LinkCodes.h"

namespace tovan {

// The three settings of a QR bitmap. The links use 6, 1, 8, which prints a symbol that scans
// from an 80 mm or a 58 mm receipt:
//   moduleSetting  pixels per module (6 px is 0.75 mm at the receipt printers' 203 dpi);
//   marginSetting  quiet zone in units of the standard four modules;
//   levelSetting   the share of the symbol, in percent, that may be damaged and still read:
//                  up to 7 low, up to 15 medium (so 8 gives medium), up to 25 quartile, else high.
struct QrBitmapSettings {
    int pixelsPerModule;
    int quietZoneModules;
    int errorCorrection;  // QRecLevel
};
QrBitmapSettings MapQrSettings(int moduleSetting, int marginSetting, int levelSetting);

// Encodes the text's bytes and writes the bitmap only when encoding succeeds; otherwise
// nothing is written. True when the file was written.
bool WriteQrImage(const std::string &text, const std::string &path, int moduleSetting, int marginSetting,
                  int levelSetting);

// The writer the request library's InvoiceQrImage and PointsQrImage take.
class QrBitmapWriter : public QrImageWriter {
public:
    bool WriteQrImage(const std::string &text, const std::string &path, int moduleSetting, int marginSetting,
                      int levelSetting) override;
};

}  // namespace tovan
