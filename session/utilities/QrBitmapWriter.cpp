/*
 * Encodes a text as a QR symbol and saves it as a black-and-white bitmap. MapQrSettings first
 * brings the three settings into range, then libqrencode yields the module matrix, which is
 * painted enlarged inside a white border. QrBitmapWriter offers the same free function through the
 * QrImageWriter interface.
 */
#include "session/utilities/QrBitmapWriter.h"

#include <qrencode.h>

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <memory>

namespace tovan {

QrBitmapSettings MapQrSettings(int moduleSetting, int marginSetting, int levelSetting) {
    QrBitmapSettings settings{};
    settings.pixelsPerModule = std::clamp(moduleSetting, 1, 40);
    settings.quietZoneModules = 4 * std::clamp(marginSetting, 0, 4);
    // Each setting takes the lowest level that covers it: 16 is past medium's 15 and gives
    // quartile. Nothing is clamped here, so negative values end at low and anything above 25 at
    // high.
    if (levelSetting <= 7) {
        settings.errorCorrection = QR_ECLEVEL_L;
    } else if (levelSetting <= 15) {
        settings.errorCorrection = QR_ECLEVEL_M;
    } else if (levelSetting <= 25) {
        settings.errorCorrection = QR_ECLEVEL_Q;
    } else {
        settings.errorCorrection = QR_ECLEVEL_H;
    }
    return settings;
}

bool WriteQrImage(const std::string &text, const std::string &path, int moduleSetting, int marginSetting,
                  int levelSetting) {
    if (text.empty() || path.empty()) return false;
    const QrBitmapSettings settings = MapQrSettings(moduleSetting, marginSetting, levelSetting);
    // Version 0 lets the library pick the smallest symbol that holds the bytes; it returns null
    // when they fit in none.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char *>(text.data()), 0,
                          static_cast<QRecLevel>(settings.errorCorrection)),
        &QRcode_free);
    if (!code) return false;

    // The quiet zone counts on both sides: 21 modules with a margin of 4 at 6 pixels make (21 + 8)
    // * 6 = 174 pixels.
    const int modules = code->width + 2 * settings.quietZoneModules;
    const int side = modules * settings.pixelsPerModule;
    QImage image(side, side, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 0 is white, so the border and the light modules are finished here and the loop paints
    // dark ones only.
    image.fill(0);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if ((code->data[y * code->width + x] & 1) == 0) continue;  // bit 0 set: dark module
            const int left = (x + settings.quietZoneModules) * settings.pixelsPerModule;
            const int top = (y + settings.quietZoneModules) * settings.pixelsPerModule;
            for (int py = top; py < top + settings.pixelsPerModule; ++py) {
                for (int px = left; px < left + settings.pixelsPerModule; ++px) image.setPixel(px, py, 1);
            }
        }
    }
    // Written aside and renamed, so a reader never finds half a bitmap.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "BMP")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool QrBitmapWriter::WriteQrImage(const std::string &text, const std::string &path, int moduleSetting,
                                  int marginSetting, int levelSetting) {
    // The qualified name is needed: unqualified, it would find this member and recurse.
    return tovan::WriteQrImage(text, path, moduleSetting, marginSetting, levelSetting);
}

}  // namespace tovan
