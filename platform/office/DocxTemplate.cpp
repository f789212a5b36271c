/*
 * Fills .docx bookmarks by treating the package's XML as bytes, with no XML parser.
 * FillDocxTemplate opens the template and a new archive under a temporary name. It passes each
 * main-document, header and footer part through ReplaceBookmarks and copies every other entry in
 * its stored compressed form. It then closes the archive and renames it to the target.
 * ReplaceBookmarks calls replaceOne once per bookmark name. replaceOne locates tags with
 * findElement, findLastElement, elementEnd and attribute, which search raw text and rely on
 * well-formed, non-nested runs.
 */
#include "office/DocxTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <zip.h>

#include <algorithm>
#include <list>
#include <memory>

namespace platform::office {

namespace {

constexpr QChar kQuote = u'"';

QString quoted(const QString& text) {
    return kQuote + text + kQuote;
}

// The value of an attribute in the text of one tag; empty when absent.
QByteArray attribute(const QByteArray& tag, const QByteArray& name) {
    // The leading whitespace keeps the name from matching inside a longer attribute name. Single
    // and double quotes are both accepted (groups 3 and 2), and entities are not unescaped.
    // Example: for the tag <w:bookmarkStart w:id="3" w:name="Fio"/>, the name w:id gives 3.
    const QRegularExpression re(QStringLiteral("\\s%1\\s*=\\s*(\"([^\"]*)\"|'([^']*)')")
                                    .arg(QRegularExpression::escape(QString::fromUtf8(name))));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(tag));
    if (!m.hasMatch())
        return {};
    return (m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3)).toUtf8();
}

// The end of the tag that begins at `from` (one past its ">"), or -1.
qsizetype tagEnd(const QByteArray& xml, qsizetype from) {
    const qsizetype close = xml.indexOf('>', from);
    return close < 0 ? -1 : close + 1;
}

// Whether the element name at `pos` (just after "<") is exactly `name`.
bool elementAt(const QByteArray& xml, qsizetype pos, const QByteArray& name) {
    // The delimiter check makes w:r miss w:rPr and w:p miss w:pPr. A name that ends exactly at the
    // end of the buffer is not taken.
    if (xml.mid(pos, name.size()) != name)
        return false;
    const qsizetype after = pos + name.size();
    if (after >= xml.size())
        return false;
    const char c = xml.at(after);
    return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n';
}

// Finds the next element `name` (start tag) at or after `from`; -1 if none.
qsizetype findElement(const QByteArray& xml, const QByteArray& name, qsizetype from) {
    const QByteArray open = '<' + name;
    // Every textual hit is tried, so a longer name sharing the prefix is skipped rather than
    // ending the search.
    for (qsizetype p = xml.indexOf(open, from); p >= 0; p = xml.indexOf(open, p + 1))
        if (elementAt(xml, p + 1, name))
            return p;
    return -1;
}

// The start of the last element `name` before `before`; -1 when none.
qsizetype findLastElement(const QByteArray& xml, const QByteArray& name, qsizetype before) {
    const QByteArray open = '<' + name;
    // Searching from before - 1 leaves out an element that starts exactly at before. The p > 0
    // test ends the loop, because lastIndexOf from -1 would search from the end again.
    for (qsizetype p = xml.lastIndexOf(open, before - 1); p >= 0;
         p = p > 0 ? xml.lastIndexOf(open, p - 1) : -1)
        if (elementAt(xml, p + 1, name))
            return p;
    return -1;
}

// The whole element that starts at `start` (a start tag of `name`): its end,
// one past its end tag (or past the tag when it is empty). Runs do not nest.
qsizetype elementEnd(const QByteArray& xml, const QByteArray& name, qsizetype start) {
    const qsizetype end = tagEnd(xml, start);
    if (end < 0)
        return -1;
    // A start tag ending in /> is an empty element. Otherwise the first matching end tag is taken,
    // which holds only because runs and run properties do not nest.
    if (xml.at(end - 2) == '/')
        return end;
    const QByteArray closing = "</" + name + '>';
    const qsizetype close = xml.indexOf(closing, end);
    return close < 0 ? -1 : close + closing.size();
}

// The run properties of a run's XML; empty when it has none.
QByteArray runProperties(const QByteArray& run) {
    // The run properties are returned with their w:rPr tags, so they can be pasted into the new
    // run unchanged.
    const qsizetype start = findElement(run, "w:rPr", 0);
    if (start < 0)
        return {};
    const qsizetype end = elementEnd(run, "w:rPr", start);
    return end < 0 ? QByteArray() : run.mid(start, end - start);
}

QByteArray escapeXml(const QString& text) {
    // toHtmlEscaped escapes <, >, & and the double quote, which is enough for element text.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray makeRun(const QByteArray& properties, const QString& text) {
    // xml:space="preserve" keeps leading and trailing spaces of the text.
    return "<w:r>" + properties + "<w:t xml:space=\"preserve\">" + escapeXml(text) + "</w:t></w:r>";
}

// Replaces one bookmark; false when the part has no bookmark of that name.
bool replaceOne(QByteArray& xml, const QString& name, const QString& text) {
    // Only the first bookmark with this name is filled. Later ones with the same name in this part
    // are left as they are.
    for (qsizetype start = findElement(xml, "w:bookmarkStart", 0); start >= 0;
         start = findElement(xml, "w:bookmarkStart", start + 1)) {
        const qsizetype startEnd = tagEnd(xml, start);
        // An unclosed start tag ends the search as if the bookmark were absent.
        if (startEnd < 0)
            return false;
        const QByteArray tag = xml.mid(start, startEnd - start);
        if (QString::fromUtf8(attribute(tag, "w:name")) != name)
            continue;
        const QByteArray id = attribute(tag, "w:id");
        // Its end: the bookmarkEnd with the same id.
        qsizetype end = -1;
        for (qsizetype p = findElement(xml, "w:bookmarkEnd", startEnd); p >= 0;
             p = findElement(xml, "w:bookmarkEnd", p + 1)) {
            const qsizetype e = tagEnd(xml, p);
            // Ids are compared as raw attribute text, so the bookmarkEnd must write the id exactly
            // as the start does.
            if (e > 0 && attribute(xml.mid(p, e - p), "w:id") == id) {
                end = p;
                break;
            }
        }
        if (end < 0)
            end = startEnd; // no end: taken as collapsed
        // The runs between go; what else lies there (paragraph bounds,
        // other bookmarks) stays, so the XML stays whole.
        QByteArray between = xml.mid(startEnd, end - startEnd);
        QByteArray properties;
        bool first = true;
        // After a removal, the next run begins at r itself, so the search restarts from r.
        for (qsizetype r = findElement(between, "w:r", 0); r >= 0; r = findElement(between, "w:r", r)) {
            const qsizetype re = elementEnd(between, "w:r", r);
            if (re < 0)
                break;
            if (first)
                properties = runProperties(between.mid(r, re - r));
            first = false;
            between.remove(r, re - r);
        }
        if (first) {
            // Collapsed: the formatting of the run before it in its paragraph.
            const qsizetype paragraph = std::max(findLastElement(xml, "w:p", start), qsizetype(0));
            qsizetype last = -1;
            // Example: runs A and B before the bookmark in its paragraph give B's properties. If
            // that last run does not close before the bookmark, none are taken, and the new run
            // has no properties.
            for (qsizetype r = findElement(xml, "w:r", paragraph); r >= 0 && r < start;
                 r = findElement(xml, "w:r", r + 1))
                last = r;
            if (last >= 0) {
                const qsizetype le = elementEnd(xml, "w:r", last);
                if (le > 0 && le <= start)
                    properties = runProperties(xml.mid(last, le - last));
            }
        }
        // The new run goes right after the bookmarkStart tag. Then come any non-run content that
        // lay between, the bookmarkEnd, and the rest of the part, all unchanged.
        xml = xml.left(startEnd) + makeRun(properties, text) + between + xml.mid(end);
        return true;
    }
    return false;
}

struct ZipCloser {
    // zip_discard abandons an archive without writing it, so an output dropped by an exception
    // leaves no package written.
    void operator()(zip_t* z) const {
        if (z)
            zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr openPackage(const QString& path, int flags, int* error) {
    return ZipPtr(zip_open(QFile::encodeName(path).constData(), flags, error));
}

QByteArray readEntry(zip_t* z, zip_uint64_t index, bool* ok) {
    *ok = false;
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry whose size is unknown fails, and so does a read shorter than the stated size. An
    // empty entry is read without calling zip_fread.
    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return {};
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), '\0');
    const zip_int64_t read = st.size ? zip_fread(f, data.data(), st.size) : 0;
    zip_fclose(f);
    if (read != zip_int64_t(st.size))
        return {};
    *ok = true;
    return data;
}

// The parts whose bookmarks are filled: the main document, headers, footers.
bool isTextPart(const QString& name) {
    // Example: word/document.xml, word/header.xml and word/footer2.xml match. word/styles.xml and
    // word/footnotes.xml do not, so they are copied unchanged.
    static const QRegularExpression re(QStringLiteral("^word/(document|header\\d*|footer\\d*)\\.xml$"));
    return re.match(name).hasMatch();
}

} // namespace

DocxError::DocxError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

QByteArray ReplaceBookmarks(const QByteArray& xml, const BookmarkTexts& texts, QStringList* found) {
    QByteArray result = xml;
    // Texts are applied in list order. found records each name once, even when the bookmark is
    // filled in several parts.
    for (const auto& [name, text] : texts)
        if (replaceOne(result, name, text) && found && !found->contains(name))
            found->append(name);
    return result;
}

void FillDocxTemplate(const QString& templatePath, const QString& targetPath, const BookmarkTexts& texts) {
    // These checks run before anything is opened, so none of these failures creates a file.
    if (!QFileInfo(templatePath).isFile())
        throw DocxError(QStringLiteral("Шаблон ") + quoted(templatePath) + QStringLiteral(" не найден."));
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DocxError(QStringLiteral("Путь ") + quoted(folder) + QStringLiteral(" не найден."));
    if (target.exists())
        throw DocxError(QStringLiteral("Файл уже существует"));

    int error = 0;
    ZipPtr source = openPackage(templatePath, ZIP_RDONLY, &error);
    if (!source)
        throw DocxError(QStringLiteral("Шаблон ") + quoted(templatePath) +
                        QStringLiteral(" не читается (не документ .docx)."));
    // The temporary file sits in the target's folder, and the final rename puts it in place. Its
    // random name, together with ZIP_EXCL, keeps it from taking over an existing file.
    const QString temporary = QDir(folder).filePath(
        QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));
    ZipPtr output = openPackage(temporary, ZIP_CREATE | ZIP_EXCL, &error);
    if (!output)
        throw DocxError(QStringLiteral("Не удалось создать файл в папке ") + quoted(folder) + u'.');

    // The changed parts' texts live until the package is written.
    std::list<QByteArray> buffers;
    // Collects the names found in any part, since a bookmark may sit in the main document or in a
    // header or footer.
    QStringList found;
    const zip_int64_t count = zip_get_num_entries(source.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(source.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!rawName)
            throw DocxError(QStringLiteral("Шаблон ") + quoted(templatePath) + QStringLiteral(" повреждён."));
        const QString name = QString::fromUtf8(rawName);
        zip_source_t* part = nullptr;
        if (isTextPart(name)) {
            bool ok = false;
            const QByteArray xml = readEntry(source.get(), zip_uint64_t(i), &ok);
            if (!ok)
                throw DocxError(QStringLiteral("Шаблон ") + quoted(templatePath) +
                                QStringLiteral(" повреждён."));
            // zip_source_buffer gets no ownership (last argument 0) and reads the bytes only when
            // zip_close writes the archive. The buffer must therefore stay put, and a std::list
            // never moves its elements.
            buffers.push_back(ReplaceBookmarks(xml, texts, &found));
            part = zip_source_buffer(output.get(), buffers.back().constData(),
                                     zip_uint64_t(buffers.back().size()), 0);
        } else {
            // As stored: the compressed data is copied unchanged.
            part = zip_source_zip(output.get(), source.get(), zip_uint64_t(i), ZIP_FL_COMPRESSED, 0, -1);
        }
        // When zip_file_add fails, the source still belongs to the caller and is freed here.
        if (!part || zip_file_add(output.get(), rawName, part, ZIP_FL_ENC_RAW) < 0) {
            if (part)
                zip_source_free(part);
            throw DocxError(QStringLiteral("Ошибка записи документа: ") +
                            QString::fromUtf8(zip_strerror(output.get())));
        }
    }
    // This is checked only after every part has been seen. Throwing here lets ZipPtr discard the
    // output unwritten.
    for (const auto& entry : texts)
        if (!found.contains(entry.first))
            throw DocxError(QStringLiteral("В шаблоне ") + quoted(templatePath) +
                            QStringLiteral(" нет закладки ") + quoted(entry.first) + u'.');

    // The archive is released because zip_close frees it on success. On failure it stays open and
    // must be discarded by hand, with its error text read first.
    zip_t* written = output.release();
    if (zip_close(written) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(written));
        zip_discard(written);
        QFile::remove(temporary);
        throw DocxError(QStringLiteral("Ошибка записи документа: ") + reason);
    }
    // rename() refuses an existing target: a file made meanwhile stays.
    if (!QFile::rename(temporary, targetPath)) {
        // Both failures remove the temporary file. The message depends on whether the target
        // exists by now.
        QFile::remove(temporary);
        throw DocxError(target.exists()
                            ? QStringLiteral("Файл уже существует")
                            : QStringLiteral("Не удалось записать файл ") + quoted(targetPath) + u'.');
    }
}

// Any failure, including a missing entry, gives an empty array, just as an empty entry does.
QByteArray ReadPackageEntry(const QString& packagePath, const QString& entryName) {
    int error = 0;
    ZipPtr z = openPackage(packagePath, ZIP_RDONLY, &error);
    if (!z)
        return {};
    const zip_int64_t index = zip_name_locate(z.get(), entryName.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return {};
    bool ok = false;
    const QByteArray data = readEntry(z.get(), zip_uint64_t(index), &ok);
    return ok ? data : QByteArray();
}

QStringList PackageEntries(const QString& packagePath) {
    int error = 0;
    ZipPtr z = openPackage(packagePath, ZIP_RDONLY, &error);
    QStringList names;
    if (!z)
        return names;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW))
            names << QString::fromUtf8(name);
    return names;
}

} // namespace platform::office
