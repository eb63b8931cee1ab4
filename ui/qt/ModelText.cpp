/*
 * Decodes model bytes into QString, keeping the UTF-8 result only if the decoder reports no error
 * and otherwise decoding the same bytes again as Windows-1252.
 */
#include "ui/qt/ModelText.h"

#include <QByteArray>
#include <QStringDecoder>

namespace ui::qt {
namespace {

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString FromWindows1252(std::string_view text) {
    QStringDecoder decoder("windows-1252");
    if (decoder.isValid()) return decoder.decode(Bytes(text));
    return QString::fromLatin1(Bytes(text));  // Qt without ICU: the same but for 0x80..0x9F
}

QString FromModelText(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // A lone 0xB0 is a UTF-8 continuation byte with no lead, so it counts as an error and becomes
    // the degree sign through Windows-1252.
    QString decoded = utf8.decode(Bytes(text));
    if (!utf8.hasError()) return decoded;
    return FromWindows1252(text);
}

QString DisplayText(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return FromModelText(text);
}

}  // namespace ui::qt
