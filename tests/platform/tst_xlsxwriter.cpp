// The .xlsx writer: what it writes reads back the same (values, formats,
// column widths, page setup) in both memory modes, and a failure leaves an
// error and, where the library could not write, no file.

#include "TestMain.h"
#include "XlsxReader.h"

#include "office/XlsxWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace platform::office;

namespace {

// The width as the file stores it: the library adds the cell padding to the
// character width (7 pixels a digit, 5 pixels padding).
double storedWidth(double width) {
    // Traces 5.57 as follows: 5.57 × 7 + 0.5 = 39.49 truncates to 39 pixels, plus 5 gives 44. Then
    // 44 / 7 × 256 = 1609.14 floors to 1609, and 1609 / 256 = 6.28515625. For 71 the pixels are
    // 502, and the stored width is 18358 / 256 = 71.7109375.
    const int pixels = static_cast<int>(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7.0 * 256.0) / 256.0;
}

} // namespace

// Both test functions write into the one temporary directory, each under its own file names.
class TestXlsxWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void failures();

private:
    QTemporaryDir m_dir;
};

void TestXlsxWriter::roundTrip_data() {
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("constant memory, inline strings") << true;
    QTest::newRow("in memory, shared strings") << false;
}

void TestXlsxWriter::roundTrip() {
    QFETCH(bool, constantMemory);
    // arg(bool) makes "book1" or "book0", so the two data rows do not overwrite each other's file.
    const QString path = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(constantMemory));
    {
        XlsxWriter book;
        QVERIFY(book.open(path, QStringLiteral("Лист1"), constantMemory));
        CellFormat plainSpec;
        plainSpec.fontSize = 10;
        const auto plain = book.addFormat(plainSpec);
        CellFormat titleSpec;
        titleSpec.fontSize = 12;
        titleSpec.bold = true;
        titleSpec.italic = true;
        const auto title = book.addFormat(titleSpec);
        CellFormat wrapSpec = plainSpec;
        wrapSpec.vAlign = VAlign::Justify;
        wrapSpec.wrap = true;
        const auto wrapped = book.addFormat(wrapSpec);
        CellFormat centreSpec = plainSpec;
        centreSpec.hAlign = HAlign::Center;
        centreSpec.bold = true;
        const auto centred = book.addFormat(centreSpec);
        CellFormat dateSpec = plainSpec;
        dateSpec.numFormatIndex = 14;
        const auto date = book.addFormat(dateSpec);

        PageSetup page;
        page.leftMargin = 30;
        page.rightMargin = 30;
        page.topMargin = 40;
        page.bottomMargin = 30;
        page.landscape = true;
        page.printGridlines = true;
        page.repeatFirstRow = 1;
        book.setPageSetup(page);
        book.setColumn(0, 5.57, plain);
        book.setColumn(1, 18, plain);
        book.setColumn(2, 71, plain);

        book.writeText(0, 2, QStringLiteral("Журнал за 01.02.2026 г."), title);
        book.writeText(1, 0, QStringLiteral("Инв.№"), centred);
        book.writeText(1, 1, QStringLiteral("12.3-1"), plain);
        book.writeText(1, 2, QStringLiteral("А'\"Б <&> \u00ab\u00bb"), wrapped);
        book.writeNumber(3, 0, 42, plain);
        book.writeDate(3, 1, QDate(1998, 1, 1), date);
        book.writeText(3, 2, QString(), plain);
        // close writes the file and reports failure through errorText.
        QVERIFY2(book.close(), qPrintable(book.errorText()));
    }

    XlsxReader read;
    QVERIFY2(read.load(path), qPrintable(read.error()));
    QCOMPARE(read.sheetNames(), QStringList{QStringLiteral("Лист1")});

    const XlsxCell title = read.cell(QStringLiteral("C1"));
    QCOMPARE(title.text, QStringLiteral("Журнал за 01.02.2026 г."));
    QCOMPARE(title.fontSize, 12.0);
    QVERIFY(title.bold && title.italic);
    QVERIFY(!read.cell(QStringLiteral("A1")).hasValue);

    const XlsxCell header = read.cell(QStringLiteral("A2"));
    QCOMPARE(header.text, QStringLiteral("Инв.№"));
    QCOMPARE(header.hAlign, QStringLiteral("center"));
    QVERIFY(header.bold && !header.italic);
    QCOMPARE(header.fontSize, 10.0);

    const XlsxCell code = read.cell(QStringLiteral("B2"));
    QVERIFY(!code.isNumber);
    QCOMPARE(code.text, QStringLiteral("12.3-1"));

    const XlsxCell name = read.cell(QStringLiteral("C2"));
    QCOMPARE(name.text, QStringLiteral("А'\"Б <&> \u00ab\u00bb"));
    QVERIFY(name.wrap);
    QCOMPARE(name.vAlign, QStringLiteral("justify"));

    QVERIFY(read.cell(QStringLiteral("A4")).isNumber);
    QCOMPARE(read.cell(QStringLiteral("A4")).number, 42.0);
    const XlsxCell when = read.cell(QStringLiteral("B4"));
    QVERIFY(when.isDate());
    QCOMPARE(when.numFmtId, 14);
    // 35796 is the day count of the 1900 date system: 2000-01-01 is 36526, minus 365 for 1999 and
    // 365 for 1998.
    QCOMPARE(when.number, 35796.0);
    QCOMPARE(when.date(), QDate(1998, 1, 1));
    QVERIFY(!read.cell(QStringLiteral("C4")).hasValue);
    // lastRow is one-based: the last write went to row index 3. Sheet row 3 (index 2) was never
    // written, so rowValues(3) is empty.
    QCOMPARE(read.lastRow(), 4);
    QCOMPARE(read.rowValues(3), QStringList());

    QCOMPARE(read.columnWidth(1), storedWidth(5.57));
    QCOMPARE(read.columnWidth(3), storedWidth(71));
    QCOMPARE(read.column(2).fontSize, 10.0);
    QVERIFY(!read.hasColumnWidth(4));

    // Margins are given in points and read back in inches, at 72 points per inch.
    QCOMPARE(read.leftMargin, 30 / 72.0);
    QCOMPARE(read.rightMargin, 30 / 72.0);
    QCOMPARE(read.topMargin, 40 / 72.0);
    QCOMPARE(read.bottomMargin, 30 / 72.0);
    QVERIFY(read.landscape);
    QVERIFY(read.printGridlines);
    QCOMPARE(read.printTitles, QStringLiteral("'Лист1'!$2:$2"));
}

void TestXlsxWriter::failures() {
    // A folder that does not exist: the close fails with the library's message.
    {
        const QString path = m_dir.filePath(QStringLiteral("missing/book.xlsx"));
        XlsxWriter book;
        // open succeeds even though the folder is missing. The failure shows only at close, and no
        // file is left behind.
        QVERIFY(book.open(path, QStringLiteral("Лист1")));
        book.writeText(0, 0, QStringLiteral("x"));
        QVERIFY(!book.close());
        QVERIFY(!book.errorText().isEmpty());
        QVERIFY(!QFile::exists(path));
    }
    // Going back to an earlier row in constant-memory mode is refused, and
    // everything after the first failure is ignored.
    {
        const QString path = m_dir.filePath(QStringLiteral("back.xlsx"));
        XlsxWriter book;
        // The two-argument open is in constant-memory mode, which the refusal of an earlier row
        // below relies on.
        QVERIFY(book.open(path, QStringLiteral("Лист1")));
        book.writeText(5, 0, QStringLiteral("later"));
        book.writeText(2, 0, QStringLiteral("earlier"));
        QVERIFY(book.failed());
        const QString first = book.errorText();
        // Invalid coordinates after the first failure change nothing: errorText keeps the first
        // message.
        book.writeNumber(-1, -1, 1);
        QCOMPARE(book.errorText(), first);
        QVERIFY(!book.close());
    }
    // Discarded or dropped unclosed: no file.
    {
        const QString path = m_dir.filePath(QStringLiteral("dropped.xlsx"));
        {
            XlsxWriter book;
            QVERIFY(book.open(path, QStringLiteral("Лист1")));
            book.writeText(0, 0, QStringLiteral("x"));
        }
        QVERIFY(!QFile::exists(path));
        XlsxWriter book;
        QVERIFY(book.open(path, QStringLiteral("Лист1")));
        // discard closes the writer without writing, so no file exists afterwards.
        book.discard();
        QVERIFY(!book.isOpen());
        QVERIFY(!QFile::exists(path));
    }
}

ARCHIVE_TEST_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
