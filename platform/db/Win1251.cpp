#include "db/Win1251.h"

namespace platform::db::win1251 {

namespace {

// The characters of the bytes 0x80 to 0xBF; 0 where the byte has none.
// 0xC0 to 0xFF are the Cyrillic letters А to я (U+0410 to U+044F) in order,
// 0x00 to 0x7F are the same as in ASCII.
constexpr char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

} // namespace

bool canEncode(char32_t c) {
    if (c < 0x80)
        return true;
    if (c >= 0x0410 && c <= 0x044F)
        return true;
    if (c > 0xFFFF)
        return false;
    for (const char16_t u : kUpper)
        if (u != 0 && u == c)
            return true;
    return false;
}

char16_t decode(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    const char16_t c = kUpper[byte - 0x80];
    return c != 0 ? c : char16_t(0xFFFD);
}

int encode(char32_t c) {
    if (c < 0x80)
        return int(c);
    if (c >= 0x0410 && c <= 0x044F)
        return int(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (kUpper[i] != 0 && kUpper[i] == c)
            return 0x80 + i;
    return -1;
}

bool canEncode(QStringView text, qsizetype* badIndex) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80)
            continue;
        // A surrogate pair is one character outside the code page; a lone
        // surrogate is no character at all.
        if (c.isSurrogate() || !canEncode(char32_t(c.unicode()))) {
            if (badIndex)
                *badIndex = i;
            return false;
        }
    }
    return true;
}

} // namespace platform::db::win1251
