// QR bitmaps of the invoice and points links, read back with a real QR decoder (zbar).
#include <gtest/gtest.h>
#include <zbar.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <filesystem>

#include "request/DeploySettings.h"
#include "request/LinkCodes.h"
#include "session/utilities/QrBitmapWriter.h"

using namespace tovan;
using namespace zbar;

namespace {

// The text of the one QR symbol in the picture, or empty.
std::string Decode(const QImage &picture) {
    // One byte per pixel is what the Y800 format set below expects, so colour and palette pictures
    // are converted first.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // QImage pads each scan line to a multiple of four bytes, while zbar expects the rows back to
    // back. Copying only width() bytes per row drops the padding: a picture 239 pixels wide has
    // 240 bytes per line, and passing those on would shift each row by one more pixel.
    for (int y = 0; y < gray.height(); ++y) {
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    }
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // ZBAR_NONE addresses all symbologies at once, so everything is switched off first and QR
    // switched on afterwards. In the other order QR would be off as well.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(gray.width()), static_cast<unsigned>(gray.height()));
    // The null handler leaves ownership of the bytes with `pixels`, which therefore has to outlive
    // the zbar image. It does, as the image is destroyed before the function returns.
    zbar_image_set_data(image, pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    std::string text;
    // The result is the number of symbols found, 0 for none and negative for an error. Both of the
    // latter leave the text empty, which the callers see as a failed comparison.
    if (zbar_scan_image(scanner, image) > 0) {
        const zbar_symbol_t *symbol = zbar_image_first_symbol(image);
        // The symbol belongs to the image, so its text is copied out before the image is
        // destroyed.
        text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

// The bitmap as a receipt prints it: scaled to `millimetres` at the printers' 203 dpi.
QImage AsPrinted(const QImage &bitmap, double millimetres) {
    // The cast cuts the fraction off: 30 mm gives 239 dots and 45 mm gives 359.
    const int side = static_cast<int>(millimetres / 25.4 * 203);
    return bitmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The parameter is the digit that the link context hands out, so each link test runs once per
// digit in the list at the end of the suite.
class QrLinks : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        settings = LoadDeploySettings(TOVAN_SOURCE_DIR "/demo/deploy.ini");
        // The context keeps a pointer into this fixture's own settings, so the settings must stay
        // in place as long as the context is used.
        context.tables = &settings.links;
        context.companyId = "1001";
        context.shopId = "208";
        context.invoiceQrDays = "3";
        context.invoicePage = "http://127.0.0.1:18080/fp/gotoFP.php";
        context.pointsPage = "http://127.0.0.1:18080/jf/gotoJF.php";
        // The slash is needed because the expected bitmap path is this text followed directly by
        // the file name.
        context.programFolder = folder.path().toStdString() + "/";
        // The day count is ignored and a fixed date returned, so that the m= part of the link is
        // the same on every run.
        context.dateAfterDays = [](int) { return std::string("2026/12/21"); };
        const int digit = GetParam();
        context.linkDigit = [digit] { return digit; };
    }

    // The link text behind the symbol in the bitmap: the page, and rsg unscrambled.
    std::pair<std::string, std::string> ReadLink(const std::string &path) {
        // A bitmap that cannot be loaded or decoded gives an empty text here, and then an empty
        // page, so the page comparison in the test fails.
        const std::string scanned = Decode(QImage(QString::fromStdString(path)));
        const QUrl url(QString::fromStdString(scanned));
        const std::string page = url.toString(QUrl::RemoveQuery).toStdString();
        // Percent escapes have to be resolved before unscrambling, because the tables work on the
        // characters of the link and not on their escaped form.
        const std::string rsg =
            QUrlQuery(url).queryItemValue(QStringLiteral("rsg"), QUrl::FullyDecoded).toStdString();
        // When rsg does not unscramble, the whole scanned link is put into the result, so the
        // failing comparison prints it.
        return {page, LinkUnscramble(rsg, settings.links).value_or("not unscrambled: " + scanned)};
    }

    QTemporaryDir folder;
    DeploySettings settings;
    LinkContext context;
    QrBitmapWriter writer;
};

// Goes the whole way round: build the link, draw it, scan it and unscramble it. The file is named
// after the bill number.
TEST_P(QrLinks, InvoiceLinkComesBackFromTheBitmap) {
    const std::string path = InvoiceQrImage(context, writer, "ZF20261218101010A3", "12.50", "1");
    ASSERT_EQ(path, context.programFolder + "ZF20261218101010A3.bmp");
    // QImage does not throw on an unreadable file but becomes a null image, whose format is
    // Format_Invalid.
    EXPECT_EQ(QImage(QString::fromStdString(path)).format() == QImage::Format_Invalid, false);
    const auto [page, text] = ReadLink(path);
    EXPECT_EQ(page, context.invoicePage);
    // Company 1001 and shop 208 are joined as 1001S208, the date is the fixed one from SetUp, and
    // the last argument comes back as f.
    EXPECT_EQ(text, "s=1001S208&t=12.50&b=ZF20261218101010A3&m=2026/12/21&f=1");
}

TEST_P(QrLinks, PointsLinkComesBackFromTheBitmap) {
    // The Chinese text shows that characters outside ASCII survive scrambling, the symbol and the
    // scan.
    const std::string path = PointsQrImage(context, writer, "JF20261218101010", "88.00", "会员积分");
    ASSERT_FALSE(path.empty());
    const auto [page, text] = ReadLink(path);
    EXPECT_EQ(page, context.pointsPage);
    EXPECT_EQ(text, "s=1001S208&t=88.00&b=JF20261218101010&m=2026/12/21&n=会员积分");
}

INSTANTIATE_TEST_SUITE_P(EveryTable, QrLinks, testing::Values(0, 1, 2, 7));

// Calls the bitmap functions directly, without link context or deployment settings.
class QrBitmap : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    std::string PathOf(const char *name) { return folder.filePath(QString::fromUtf8(name)).toStdString(); }
    QTemporaryDir folder;
};

TEST_F(QrBitmap, ScansWhenPrintedOnA58mmOrAn80mmReceipt) {
    const std::string link =
        "http://127.0.0.1:18080/fp/gotoFP.php?rsg=~w1001S208!g12x50_b)ZF20261218101010A3_my2026/12/21_fy1";
    const std::string path = PathOf("receipt.bmp");
    ASSERT_TRUE(WriteQrImage(link, path, 6, 1, 8));
    // The width is 6 * (modules + 8), so a symbol of 37 modules would be 270 pixels wide, and 270
    // / 6 - 8 gives 37 again.
    const QImage bitmap(QString::fromStdString(path));
    // 6 pixels per module and four modules of quiet zone on each side.
    const int modules = bitmap.width() / 6 - 8;
    EXPECT_EQ(bitmap.width() % 6, 0);
    // QR symbols have 21, 25, 29 and so on modules per side, that is 17 plus a multiple of four.
    EXPECT_EQ((modules - 17) % 4, 0) << modules;
    // Module 3 is the last one of the quiet zone and starts at pixel 18; module 4 starts at pixel
    // 24 and is the first of the symbol itself.
    EXPECT_EQ(QImage(bitmap).pixelColor(3 * 6, 3 * 6), QColor(Qt::white));  // inside the quiet zone
    EXPECT_EQ(QImage(bitmap).pixelColor(4 * 6, 4 * 6), QColor(Qt::black));  // finder pattern corner
    EXPECT_EQ(Decode(AsPrinted(bitmap, 30)), link);                         // on 58 mm paper
    EXPECT_EQ(Decode(AsPrinted(bitmap, 45)), link);                         // on 80 mm paper
}

TEST_F(QrBitmap, SettingsMapToModuleSizeQuietZoneAndErrorCorrection) {
    const QrBitmapSettings receipt = MapQrSettings(6, 1, 8);
    EXPECT_EQ(receipt.pixelsPerModule, 6);
    EXPECT_EQ(receipt.quietZoneModules, 4);
    EXPECT_EQ(receipt.errorCorrection, 1);  // medium: 15 % may be damaged
    EXPECT_EQ(MapQrSettings(1, 0, 7).errorCorrection, 0);
    EXPECT_EQ(MapQrSettings(3, 2, 25).errorCorrection, 2);
    // A module size of 0 is raised to 1, so that a module still covers a pixel.
    EXPECT_EQ(MapQrSettings(0, -1, 30).pixelsPerModule, 1);
    EXPECT_EQ(MapQrSettings(0, -1, 30).quietZoneModules, 0);
    EXPECT_EQ(MapQrSettings(0, -1, 30).errorCorrection, 3);
}

TEST_F(QrBitmap, NothingIsWrittenWhenEncodingFails) {
    const std::string path = PathOf("failed.bmp");
    EXPECT_FALSE(WriteQrImage("", path, 6, 1, 8));
    EXPECT_FALSE(WriteQrImage(std::string(8000, 'x'), path, 6, 1, 8));  // more than a symbol holds
    // This has to be checked before the earlier file is created below, which uses the same path.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(WriteQrImage("text", PathOf("no/such/folder/x.bmp"), 6, 1, 8));
    // A file already there is left as it was.
    QFile earlier(QString::fromStdString(path));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    EXPECT_FALSE(WriteQrImage(std::string(8000, 'x'), path, 6, 1, 8));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    // Exactly one entry, the earlier file, may be in the folder, so a failed write must not leave
    // a temporary file behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
