#pragma once

// Rich text format for the report editor: a writer of what a QTextDocument
// holds (fonts, size, bold, italic, underline, alignment, first-line, left
// and right indents, bullets, any character through \uN) and a reader of
// that and of what word processors write (\ansicpg1251, \'xx, \ucN, ignored
// {\*...} destinations, font and colour tables).
//
// Indents: RTF's first-line indent (\fi) is relative to the left indent
// (\li); in Qt a block's leftMargin holds for every line and textIndent is
// added to the first one, so leftMargin = \li and textIndent = \fi.

#include "PlatformExport.h"

#include <QByteArray>

class QTextDocument;

namespace platform::office {

PLATFORM_EXPORT QByteArray writeRtf(const QTextDocument& document);

// Whether the data start as rich text ("{\rtf").
PLATFORM_EXPORT bool isRtf(const QByteArray& data);

// Replaces the document's content with the rich text; false (document
// untouched) when the data are no rich text.
PLATFORM_EXPORT bool readRtf(const QByteArray& data, QTextDocument* document);

} // namespace platform::office
