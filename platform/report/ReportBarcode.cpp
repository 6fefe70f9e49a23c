/*
 * Turns a layout's bar-code kind and a text into a picture through libzint. The three public
 * functions look the kind up in one constant table by way of Find, so a kind missing there is
 * unknown to all of them. Render checks the data, has libzint encode and draw it in one step and
 * answers a copy of the bitmap.
 */
#include "platform/report/ReportBarcode.h"

#include <zint.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace TfrxBarcode {

namespace {

// One layout kind. Several kinds may share a symbology: the EAN kinds all use BARCODE_EANX, where
// libzint goes by the number of digits.
struct TBarType
{
    const char *Name;
    int Symbology;
    bool TwoDimensional;
};

// The layout's kinds and their libzint symbologies; the variants of Code 128
// and EAN-128 choose their code set themselves here.
const TBarType kBarTypes[] = {
    {"bcCode_2_5_interleaved", BARCODE_C25INTER, false},
    {"bcCode_2_5_industrial", BARCODE_C25IND, false},
    {"bcCode_2_5_matrix", BARCODE_C25STANDARD, false},
    {"bcCode39", BARCODE_CODE39, false},
    {"bcCode39Extended", BARCODE_EXCODE39, false},
    {"bcCode128", BARCODE_CODE128, false},
    {"bcCode128A", BARCODE_CODE128, false},
    {"bcCode128B", BARCODE_CODE128, false},
    {"bcCode128C", BARCODE_CODE128, false},
    {"bcCode93", BARCODE_CODE93, false},
    {"bcCode93Extended", BARCODE_CODE93, false},
    {"bcCodeMSI", BARCODE_MSI_PLESSEY, false},
    {"bcCodePostNet", BARCODE_POSTNET, false},
    {"bcCodeCodabar", BARCODE_CODABAR, false},
    {"bcCodeEAN8", BARCODE_EANX, false},
    {"bcCodeEAN13", BARCODE_EANX, false},
    {"bcCodeUPC_A", BARCODE_UPCA, false},
    {"bcCodeUPC_E0", BARCODE_UPCE, false},
    {"bcCodeUPC_E1", BARCODE_UPCE, false},
    {"bcCodeUPC_Supp2", BARCODE_EANX, false},
    {"bcCodeUPC_Supp5", BARCODE_EANX, false},
    {"bcCodeEAN128", BARCODE_GS1_128, false},
    {"bcCodeEAN128A", BARCODE_GS1_128, false},
    {"bcCodeEAN128B", BARCODE_GS1_128, false},
    {"bcCodeEAN128C", BARCODE_GS1_128, false},
    {"bcCodeQR", BARCODE_QRCODE, true},
    {"bcCodeDataMatrix", BARCODE_DATAMATRIX, true},
    {"bcCodePDF417", BARCODE_PDF417, true},
    {"bcCodeAztec", BARCODE_AZTEC, true},
};

// The pointer leads into the constant table, so it stays valid and nobody frees it; null means an
// unknown kind.
const TBarType *Find(const QString &BarType)
{
    const auto it =
        std::find_if(std::begin(kBarTypes), std::end(kBarTypes), [&](const TBarType &type) {
            return BarType.compare(QLatin1String(type.Name), Qt::CaseInsensitive) == 0;
        });
    return it == std::end(kBarTypes) ? nullptr : &*it;
}

// Longer data makes no sensible code and only costs time.
constexpr int MaxLength = 2000;

} // namespace

bool IsKnownType(const QString &BarType)
{
    return Find(BarType) != nullptr;
}

bool IsTwoDimensional(const QString &BarType)
{
    const TBarType *type = Find(BarType);
    return type && type->TwoDimensional;
}

QImage Render(const QString &BarType, const QString &Text, bool ShowText, QString &Error)
{
    const TBarType *type = Find(BarType);
    const QByteArray data = Text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 1500 letters of two bytes each make 3000 and
    // are refused. Error then carries the first 40 characters of the text.
    if (!type || data.isEmpty() || data.size() > MaxLength) {
        Error = Text.left(40);
        return QImage();
    }
    // Frees the symbol on every return. Its bitmap goes with it, which is why the image below, a
    // mere view of that memory, must be copied before it is returned.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                       ZBarcode_Delete);
    if (!symbol)
        return QImage();
    symbol->symbology = type->Symbology;
    symbol->show_hrt = ShowText && !type->TwoDimensional ? 1 : 0;
    // Tells libzint that the bytes are UTF-8, matching toUtf8 above.
    symbol->input_mode = UNICODE_MODE;
    symbol->scale = 1;
    const int result = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
        0);
    // Codes below ZINT_ERROR are only warnings, and their picture is still used.
    if (result >= ZINT_ERROR || !symbol->bitmap || symbol->bitmap_width <= 0 ||
        symbol->bitmap_height <= 0) {
        Error = QString::fromLatin1(symbol->errtxt);
        return QImage();
    }
    // The bitmap is 3 bytes per pixel, rows without padding.
    return QImage(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height,
                  3 * symbol->bitmap_width, QImage::Format_RGB888)
        .copy();
}

} // namespace TfrxBarcode
