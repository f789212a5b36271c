#pragma once

// The Windows Cyrillic code page (Windows-1251), in which the archive's
// databases keep their text. The connection speaks UTF8, so the server
// converts every text value; a character that has no place in the code page
// makes it fail. The table here tells such characters apart beforehand.

#include "PlatformExport.h"

#include <QStringView>

namespace platform::db {

// Firebird's identifiers of the character sets the layer tells apart.
enum CharSetId : int {
    kCharSetUnknown = -1,
    kCharSetNone = 0,
    kCharSetOctets = 1,
    kCharSetUtf8 = 4,
    kCharSetWin1251 = 52
};

namespace win1251 {

// Whether the code page has the character (a Unicode code point).
PLATFORM_EXPORT bool canEncode(char32_t c);
// Whether every character of the text has a place in the code page. When one
// has not and `badIndex` is given, it receives the index (in UTF-16 units) of
// the first such character.
PLATFORM_EXPORT bool canEncode(QStringView text, qsizetype* badIndex = nullptr);

// The character of a byte of the code page (U+FFFD for the one unused byte).
PLATFORM_EXPORT char16_t decode(unsigned char byte);
// The byte of a character, or -1 when the code page has none.
PLATFORM_EXPORT int encode(char32_t c);

} // namespace win1251
} // namespace platform::db
