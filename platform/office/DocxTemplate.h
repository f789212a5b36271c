#pragma once

// Filling a word-processor template (.docx) without the word processor: the
// package is copied entry by entry, and in its main document, headers and
// footers the content of the named bookmarks is replaced by a text.
//
// A bookmark is the content between its w:bookmarkStart and the
// w:bookmarkEnd with the same w:id. Its runs give way to one run with the
// text, formatted as the first run it replaces (a collapsed bookmark: as the
// run before it in the paragraph, if any). Every other entry of the package
// is copied as it was stored, byte for byte.

#include "PlatformExport.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace platform::office {

// A failure to fill a template; the message is the user's, in Russian.
class PLATFORM_EXPORT DocxError : public std::runtime_error {
public:
    explicit DocxError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Bookmark name and the text it is to hold.
using BookmarkTexts = QList<QPair<QString, QString>>;

// Replaces the content of the bookmarks of one XML part. `found` gets the
// names of the bookmarks the part has. Text is escaped for XML.
PLATFORM_EXPORT QByteArray ReplaceBookmarks(const QByteArray& xml, const BookmarkTexts& texts,
                                            QStringList* found = nullptr);

// Makes `targetPath` from the template: written under a temporary name in
// the target's folder first and renamed once complete, so that a failure
// leaves no file behind and an existing file is never overwritten. Throws
// DocxError: the template missing or unreadable, a bookmark missing from it,
// the target's folder missing, the target existing, a write failure.
PLATFORM_EXPORT void FillDocxTemplate(const QString& templatePath, const QString& targetPath,
                                      const BookmarkTexts& texts);

// The XML text of one entry of a package (tests and checks); empty when the
// package or entry cannot be read.
PLATFORM_EXPORT QByteArray ReadPackageEntry(const QString& packagePath, const QString& entryName);
// The names of a package's entries, in their order.
PLATFORM_EXPORT QStringList PackageEntries(const QString& packagePath);

} // namespace platform::office
