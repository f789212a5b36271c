/*
 * Reads one worksheet of an .xlsx package into memory for test assertions. load opens the zip and
 * parses the workbook, the shared strings, the styles and the sheet in that order. The sheet comes
 * last because string cells hold only an index into the shared strings. Parsing fills private
 * tables (fonts, cell formats, custom number formats, a row-to-column map of raw cells, column
 * ranges) and the public page-setup fields. Each accessor call builds XlsxCell and XlsxColumn
 * values from those tables, merging in the referenced style.
 */
#include "XlsxReader.h"

#include <algorithm>

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// `found` turns true only when the entry exists, opens and yields exactly its stated size. On a
// missing entry or a short read the result is empty and `found` stays false, so callers can tell
// an empty part from a missing one.
QByteArray readEntry(zip_t* archive, const char* name, bool* found) {
    *found = false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name, 0, &st) != 0)
        return {};
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray data;
    data.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_fread(file, data.data(), st.size);
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(st.size))
        return {};
    *found = true;
    return data;
}

bool flag(const QXmlStreamAttributes& attributes) {
    // <b/> is on; <b val="0"/> or val="false" is off.
    if (!attributes.hasAttribute(QStringLiteral("val")))
        return true;
    const auto v = attributes.value(QStringLiteral("val"));
    // Any other val, such as "1" or "true", also counts as on.
    return v != u"0" && v != u"false";
}

} // namespace

bool XlsxCell::isDate() const {
    if (!isNumber)
        return false;
    // Built-in format ids in these two ranges are taken as dates without looking at a format code.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47))
        return true;
    if (numFmtCode.isEmpty())
        return false;
    // Only quote characters are removed; then any d or y in either case marks a date, so "d.m" or
    // "yyyy" counts while "0.00" does not.
    QString code = numFmtCode;
    code.remove(QChar(u'"'));
    return code.contains(u'd', Qt::CaseInsensitive) || code.contains(u'y', Qt::CaseInsensitive);
}

QDate XlsxCell::date() const {
    if (!isDate())
        return {};
    // The serial number counts days from this base, and the cast drops the fraction: a value of
    // 2.75 adds 2 days and the time of day is lost.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(number));
}

// Letters form a base-26 number with A=1, so "AB12" gives column 1*26+2 = 28 and row 12; lowercase
// works through toUpper. No letters, a missing or non-numeric row, or a row of 0 or less ("12",
// "A", "B0") return false and leave row and col untouched.
bool XlsxReader::parseRef(const QString& ref, int* row, int* col) {
    int c = 0;
    int i = 0;
    const QString upper = ref.toUpper();
    while (i < upper.size() && upper.at(i) >= u'A' && upper.at(i) <= u'Z') {
        c = c * 26 + (upper.at(i).unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = upper.mid(i).toInt(&ok);
    if (c == 0 || !ok || r <= 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

bool XlsxReader::load(const QString& path) {
    *this = XlsxReader();
    int zipError = 0;
    const QByteArray name = QFile::encodeName(path);
    zip_t* archive = zip_open(name.constData(), ZIP_RDONLY, &zipError);
    if (!archive) {
        m_error = QStringLiteral("cannot open %1 as a zip file (libzip error %2)").arg(path).arg(zipError);
        return false;
    }
    bool found = false;
    const QByteArray workbook = readEntry(archive, "xl/workbook.xml", &found);
    if (!found) {
        zip_close(archive);
        m_error = QStringLiteral("no xl/workbook.xml in ") + path;
        return false;
    }
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    bool ok = parseWorkbook(workbook, &sheetPart);
    // Shared strings and styles are optional parts; without them, string indexes give empty text
    // and cells keep XlsxCell's default format.
    const QByteArray shared = readEntry(archive, "xl/sharedStrings.xml", &found);
    if (ok && found)
        ok = parseSharedStrings(shared);
    const QByteArray styles = readEntry(archive, "xl/styles.xml", &found);
    if (ok && found)
        ok = parseStyles(styles);
    const QByteArray sheetName = sheetPart.toUtf8();
    const QByteArray sheet = readEntry(archive, sheetName.constData(), &found);
    zip_close(archive);
    // A missing sheet is reported only when the earlier steps succeeded, so the first error
    // message recorded is the one kept.
    if (ok && !found) {
        m_error = QStringLiteral("no %1 in %2").arg(sheetPart, path);
        return false;
    }
    return ok && parseSheet(sheet);
}

bool XlsxReader::parseWorkbook(const QByteArray& xml, QString*) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"sheet") {
            m_sheetNames << r.attributes().value(QStringLiteral("name")).toString();
        } else if (r.name() == u"definedName" &&
                   r.attributes().value(QStringLiteral("name")) == u"_xlnm.Print_Titles") {
            printTitles = r.readElementText();
        }
    }
    if (r.hasError()) {
        m_error = QStringLiteral("workbook.xml: ") + r.errorString();
        return false;
    }
    return true;
}

// Each si appends exactly one string, so positions in m_shared match the indexes that sheet cells
// hold. All t runs inside an si are joined, which flattens rich text; t elements inside rPh
// phonetic runs are skipped by counting rPh nesting.
bool XlsxReader::parseSharedStrings(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    QString current;
    bool inSi = false;
    int phonetic = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (r.name() == u"rPh") {
                ++phonetic;
            } else if (r.name() == u"t" && inSi && phonetic == 0) {
                current += r.readElementText();
            }
        } else if (r.isEndElement()) {
            if (r.name() == u"si") {
                m_shared << current;
                inSi = false;
            } else if (r.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    if (r.hasError()) {
        m_error = QStringLiteral("sharedStrings.xml: ") + r.errorString();
        return false;
    }
    return true;
}

// Fonts are taken only inside fonts, and cell formats only from xf inside cellXfs, so list
// positions match the fontId and s indexes; xf entries elsewhere are ignored. Custom number
// formats go to a map keyed by numFmtId.
bool XlsxReader::parseStyles(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    bool inFonts = false, inCellXfs = false;
    Font* font = nullptr;
    Style* style = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.name();
            const auto a = r.attributes();
            if (n == u"numFmt") {
                m_numFmts.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                 a.value(QStringLiteral("formatCode")).toString());
            } else if (n == u"fonts") {
                inFonts = true;
            } else if (n == u"font" && inFonts) {
                m_fonts.append(Font());
                // The sz, b and i children update this font until its end tag clears the pointer.
                font = &m_fonts.last();
            } else if (font && n == u"sz") {
                font->size = a.value(QStringLiteral("val")).toDouble();
            } else if (font && n == u"b") {
                font->bold = flag(a);
            } else if (font && n == u"i") {
                font->italic = flag(a);
            } else if (n == u"cellXfs") {
                inCellXfs = true;
            } else if (n == u"xf" && inCellXfs) {
                m_styles.append(Style());
                style = &m_styles.last();
                style->fontId = a.value(QStringLiteral("fontId")).toInt();
                style->numFmtId = a.value(QStringLiteral("numFmtId")).toInt();
            } else if (style && n == u"alignment") {
                style->hAlign = a.value(QStringLiteral("horizontal")).toString();
                style->vAlign = a.value(QStringLiteral("vertical")).toString();
                const auto w = a.value(QStringLiteral("wrapText"));
                style->wrap = w == u"1" || w == u"true";
            }
        } else if (r.isEndElement()) {
            const auto n = r.name();
            if (n == u"fonts")
                inFonts = false;
            else if (n == u"font")
                font = nullptr;
            else if (n == u"cellXfs")
                inCellXfs = false;
            else if (n == u"xf")
                style = nullptr;
        }
    }
    if (r.hasError()) {
        m_error = QStringLiteral("styles.xml: ") + r.errorString();
        return false;
    }
    return true;
}

// The sheet is walked once, keeping the current row and column, so a cell without an r attribute
// lands one column right of the previous cell. Values are decoded by the cell's t type as they are
// met, and page-setup elements write the public fields directly.
bool XlsxReader::parseSheet(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    int row = 0, col = 0;
    QString type;
    RawCell* cell = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.name();
            const auto a = r.attributes();
            if (n == u"col") {
                RawColumn c;
                c.min = a.value(QStringLiteral("min")).toInt();
                c.max = a.value(QStringLiteral("max")).toInt();
                c.hasWidth = a.hasAttribute(QStringLiteral("width"));
                c.width = a.value(QStringLiteral("width")).toDouble();
                if (a.hasAttribute(QStringLiteral("style")))
                    c.style = a.value(QStringLiteral("style")).toInt();
                m_columns.append(c);
            } else if (n == u"row") {
                row = a.value(QStringLiteral("r")).toInt();
                col = 0;
            } else if (n == u"c") {
                int rr = row, cc = col + 1;
                if (a.hasAttribute(QStringLiteral("r")))
                    parseRef(a.value(QStringLiteral("r")).toString(), &rr, &cc);
                row = rr;
                col = cc;
                // operator[] creates the entry; resetting it means a repeated reference keeps only
                // the last cell's data.
                cell = &m_cells[row][col];
                *cell = RawCell();
                if (a.hasAttribute(QStringLiteral("s")))
                    cell->style = a.value(QStringLiteral("s")).toInt();
                type = a.value(QStringLiteral("t")).toString();
            } else if (cell && n == u"v") {
                const QString v = r.readElementText();
                cell->hasValue = true;
                // An index outside the shared list yields empty text rather than a failure.
                if (type == u"s") {
                    const int index = v.toInt();
                    cell->text = index >= 0 && index < m_shared.size() ? m_shared.at(index) : QString();
                } else if (type == u"str" || type == u"e") {
                    cell->text = v;
                } else if (type == u"b") {
                    cell->text = v;
                } else {
                    cell->isNumber = true;
                    cell->text = v;
                    cell->number = v.toDouble();
                }
            } else if (cell && n == u"is") {
                // Inline string: the texts of its runs, phonetic runs aside.
                QString text;
                // depth counts open elements below is, starting at 1 for is itself. A t read
                // through readElementText consumes its own end tag and leaves depth alone, so the
                // loop stops at the end tag of is.
                int depth = 1, phonetic = 0;
                while (depth > 0 && !r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement()) {
                        if (r.name() == u"rPh")
                            ++phonetic;
                        if (r.name() == u"t" && phonetic == 0)
                            text += r.readElementText();
                        else
                            ++depth;
                    } else if (r.isEndElement()) {
                        if (r.name() == u"rPh")
                            --phonetic;
                        --depth;
                    }
                }
                cell->hasValue = true;
                cell->text = text;
            } else if (n == u"pageMargins") {
                leftMargin = a.value(QStringLiteral("left")).toDouble();
                rightMargin = a.value(QStringLiteral("right")).toDouble();
                topMargin = a.value(QStringLiteral("top")).toDouble();
                bottomMargin = a.value(QStringLiteral("bottom")).toDouble();
            } else if (n == u"printOptions") {
                const auto g = a.value(QStringLiteral("gridLines"));
                printGridlines = g == u"1" || g == u"true";
            } else if (n == u"pageSetUpPr") {
                const auto f = a.value(QStringLiteral("fitToPage"));
                if (f == u"1" || f == u"true") {
                    // Fitting is on; the page counts default to 1.
                    fitToWidth = std::max(fitToWidth, 1);
                    fitToHeight = std::max(fitToHeight, 1);
                }
            } else if (n == u"pageSetup") {
                landscape = a.value(QStringLiteral("orientation")) == u"landscape";
                // Page counts are read only when an earlier pageSetUpPr turned fitting on; for
                // example fitToPage="1" with fitToHeight="0" gives 1 page wide and 0 tall.
                if (fitToWidth >= 0) {
                    if (a.hasAttribute(QStringLiteral("fitToWidth")))
                        fitToWidth = a.value(QStringLiteral("fitToWidth")).toInt();
                    if (a.hasAttribute(QStringLiteral("fitToHeight")))
                        fitToHeight = a.value(QStringLiteral("fitToHeight")).toInt();
                }
            }
        } else if (r.isEndElement() && r.name() == u"c") {
            // Clearing the pointer makes any v or is outside a cell be ignored.
            cell = nullptr;
        }
    }
    if (r.hasError()) {
        m_error = QStringLiteral("sheet: ") + r.errorString();
        return false;
    }
    return true;
}

// A negative or out-of-range index falls back to style 0; with no styles at all, the cell keeps
// XlsxCell's defaults. A fontId outside the font list leaves the font fields at their defaults,
// and numFmtCode stays empty for ids with no custom entry.
void XlsxReader::applyStyle(int style, XlsxCell* cell) const {
    if (style < 0 || style >= m_styles.size())
        style = 0;
    if (style >= m_styles.size())
        return;
    const Style& s = m_styles.at(style);
    if (s.fontId >= 0 && s.fontId < m_fonts.size()) {
        const Font& f = m_fonts.at(s.fontId);
        cell->fontSize = f.size;
        cell->bold = f.bold;
        cell->italic = f.italic;
    }
    cell->hAlign = s.hAlign;
    cell->vAlign = s.vAlign;
    cell->wrap = s.wrap;
    cell->numFmtId = s.numFmtId;
    cell->numFmtCode = m_numFmts.value(s.numFmtId);
}

XlsxCell XlsxReader::cell(const QString& ref) const {
    int row = 0, col = 0;
    if (!parseRef(ref, &row, &col))
        return {};
    return cell(row, col);
}

XlsxCell XlsxReader::cell(int row, int col) const {
    XlsxCell result;
    const auto rowIt = m_cells.find(row);
    // An absent cell still gets style 0, with exists left false.
    if (rowIt == m_cells.end() || !rowIt->contains(col)) {
        applyStyle(-1, &result);
        return result;
    }
    const RawCell& raw = rowIt->value(col);
    result.exists = true;
    result.hasValue = raw.hasValue;
    result.isNumber = raw.isNumber;
    result.text = raw.text;
    result.number = raw.number;
    applyStyle(raw.style, &result);
    return result;
}

QString XlsxReader::value(int row, int col) const {
    const XlsxCell c = cell(row, col);
    if (!c.hasValue)
        return {};
    if (c.isDate())
        return c.date().toString(QStringLiteral("dd.MM.yyyy"));
    return c.text;
}

QString XlsxReader::value(const QString& ref) const {
    int row = 0, col = 0;
    return parseRef(ref, &row, &col) ? value(row, col) : QString();
}

int XlsxReader::lastRow() const {
    // Walks rows from the highest number down, passing over rows whose cells carry only
    // formatting.
    for (auto it = m_cells.cend(); it != m_cells.cbegin();) {
        --it;
        for (const RawCell& c : it.value())
            if (c.hasValue)
                return it.key();
    }
    return 0;
}

int XlsxReader::lastColumn(int row) const {
    int last = 0;
    const auto rowIt = m_cells.find(row);
    if (rowIt == m_cells.end())
        return 0;
    // Columns come in ascending order, so the last assignment is the highest column with a value.
    for (auto it = rowIt->cbegin(); it != rowIt->cend(); ++it)
        if (it->hasValue)
            last = it.key();
    return last;
}

QStringList XlsxReader::rowValues(int row) const {
    QStringList values;
    const int last = lastColumn(row);
    for (int col = 1; col <= last; ++col)
        values << value(row, col);
    return values;
}

XlsxColumn XlsxReader::column(int col) const {
    XlsxColumn result;
    // Every range covering the column is applied in file order, so a later range overrides an
    // earlier one. With no match, width 0 and hasWidth false come back.
    for (const RawColumn& c : m_columns) {
        if (col < c.min || col > c.max)
            continue;
        result.width = c.width;
        result.hasWidth = c.hasWidth;
        if (c.style >= 0) {
            XlsxCell styled;
            applyStyle(c.style, &styled);
            result.fontSize = styled.fontSize;
            result.hasStyle = true;
        }
    }
    return result;
}
