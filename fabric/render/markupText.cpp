/*
 * Turns the raw bytes of record fields into UTF-8 and escapes such text for markup. displayText
 * comes first and an escape second: the escapes go byte by byte, which suits UTF-8 because the
 * characters they replace are ASCII and never occur inside a longer sequence.
 */
#include "markupText.h"

namespace vpdtool {

std::string displayText(const char* field, std::size_t capacity)
{
    std::string utf8;
    for (std::size_t i = 0; i < capacity && field[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            utf8 += "\xEF\xBF\xBD";  // U+FFFD
        } else if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            // Two bytes carry the character: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string mtmsText(const mtms& m)
{
    return displayText(m.getTM(), mtms::TM_CAP) + "*" + displayText(m.getSE(), mtms::SE_CAP);
}

std::string htmlEscape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        // Each character is replaced once in a single pass, so the & of a new reference is not
        // escaped again. Text that is already escaped would be escaped twice.
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string dotEscape(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

}  // namespace vpdtool
