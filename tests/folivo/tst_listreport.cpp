/*
 * Checks the list report (TStdReport) against a fresh Fixture database: pattern formatting of
 * scaled integers, column widths by field type and label, short dates, row and underline lines,
 * totals, text-file export and the pages laid out on the library printer. Each test opens data
 * through init, builds a TStdReport over fields picked with fieldsOf, and compares strings from
 * LineOf, NextLine, HeaderLine, TotalsLine and TextLines, the saved file, or page items gathered
 * by bandTexts. Page checks run only while a Prepared object lives, because its destructor takes
 * the report's form away again. FileSizeLimit lowers the process's file-size limit around
 * SaveAsText to make a write fail partway. Expected numbers use a comma for decimals and spaces
 * between digit groups, matching the locale that init sets up.
 */
#include "ReportFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "Library.h"
#include "ListFormat.h"
#include "PrviewFrm.h"
#include "REditForm.h"
#include "StdReport.h"

#include "db/DataSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace folivo;
using platform::print::BandKind;
using reportfixture::Fixture;
using reportfixture::RussianLocale;

namespace {

// leftJustified is called without truncation, so text longer than width comes back whole rather
// than cut.
QString left(const QString& text, int width) {
    return text.leftJustified(width);
}

// Pads on the left so numbers line up at the right edge of their column; longer text is likewise
// kept whole.
QString right(const QString& text, int width) {
    return text.rightJustified(width);
}

// Names are looked up in the order given, and that order becomes the report's column order, as the
// header checks below show.
QList<platform::db::Field*> fieldsOf(platform::db::DataSet& dataSet, const QStringList& names) {
    QList<platform::db::Field*> fields;
    for (const QString& name : names)
        fields << dataSet.fieldByName(name);
    return fields;
}

// The texts of the prepared pages' items of one band, page after page.
QStringList bandTexts(BandKind band) {
    // Walks every page the library printer holds, so it reads whatever the last preparation left
    // there, for example after ToggleOrientation.
    QStringList texts;
    platform::print::TPrinterObject* printer = libraryPrinter();
    for (int p = 0; p < printer->pageCount(); ++p)
        for (const auto& item : printer->page(p).items())
            if (item.band == band)
                texts << item.text;
    return texts;
}

// Lays the report's pages out as the preview would, without showing it.
struct Prepared {
    // Held by reference: a Prepared must not outlive the report it lays out.
    TStdReport& report;
    explicit Prepared(TStdReport& r)
        : report(r) {
        // The form is installed first because Report is then pointed at the report object inside
        // it; the title is copied before prepare so the title band can use it.
        report.Form = std::make_unique<TQRListForm>(&report);
        report.Report = &report.Form->report();
        report.Report->setTitle(report.Title);
        report.Report->prepare();
    }
    // Resetting Form destroys the object Report points into, so Report is set to null as well.
    ~Prepared() {
        report.Form.reset();
        report.Report = nullptr;
    }
};

// Lets files of this process grow to `bytes` at most while it lives; a write
// past it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // With SIGXFSZ ignored, a write past the limit returns an error to the caller instead of
        // ending the test process; the previous handler is kept so it can be restored.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard one is copied unchanged, which lets the
        // destructor raise the soft limit back to its old value.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: first the size limit comes back, then the old
    // signal handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limits in force before the constructor ran, restored as they were.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// QtTest runs each private slot as one test, with init before it and cleanup after it, so no test
// sees another test's rows.
class TestListReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void patterns_data();
    void patterns();
    void widths_data();
    void widths();
    void shortDates();
    void linesOfRows();
    void longTextIsCutInPrintOnly();
    void underline_data();
    void underline();
    void textFileWhole();
    void noSummedColumnNoTotals();
    void twoSummedColumnsKeepTheirTotals();
    void pagesRepeatHeaderAndNumberPages();
    void controlsHearNothingWhilePagesArePrepared();
    void everySummedColumnHasItsTotal();
    void failedTextWriteKeepsOldFile();
    void largeTextFileInOrder();

private:
    // Database, table and default query shared by the tests; reset in both init and cleanup.
    Fixture m_fx;
    // Set up for the length of one test and dropped in cleanup after the fixture is reset.
    std::unique_ptr<RussianLocale> m_locale;
};

// A failing QVERIFY returns from init, and QtTest then fails the test without running its body.
void TestListReport::init() {
    m_locale = std::make_unique<RussianLocale>();
    m_fx.reset();
    QVERIFY(m_fx.open());
}

void TestListReport::cleanup() {
    m_fx.reset();
    m_locale.reset();
}

// units is the value times ten to the power of decimals: 12345000 with 4 decimals is 1234.5, shown
// as "1 234,50". 50 is 0.005, which rounds away from zero to "0,01", while 40 is 0.004 and gives
// "0,00". In "integer wider than the pattern", digits beyond the pattern stay in the leading group
// ("1234 567 890"). A pattern with no spaces gives no grouping: 12345678900 becomes "1234567,89".
void TestListReport::patterns_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qlonglong>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    const QString money = QStringLiteral("### ### ### ##0.00");
    QTest::newRow("small int zero") << "## ##0" << 0LL << 0 << "0";
    QTest::newRow("small int one digit") << "## ##0" << 5LL << 0 << "5";
    QTest::newRow("small int grouped") << "## ##0" << 1234LL << 0 << "1 234";
    QTest::newRow("small int negative") << "## ##0" << -32000LL << 0 << "-32 000";
    QTest::newRow("integer full") << "## ### ##0" << 12345678LL << 0 << "12 345 678";
    QTest::newRow("integer wider than the pattern") << "## ### ##0" << 1234567890LL << 0 << "1234 567 890";
    QTest::newRow("money grouped") << money << 12345000LL << 4 << "1 234,50";
    QTest::newRow("money small") << money << 50000LL << 4 << "5,00";
    QTest::newRow("money below one") << money << 40LL << 4 << "0,00";
    QTest::newRow("money rounds half away") << money << 50LL << 4 << "0,01";
    QTest::newRow("money negative rounds away") << money << -12345050LL << 4 << "-1 234,51";
    QTest::newRow("money billions") << money << 1234567890120000LL << 4 << "123 456 789 012,00";
    QTest::newRow("text money ungrouped") << "###########0.00" << 12345678900LL << 4 << "1234567,89";
    QTest::newRow("text integer") << "#######0" << -7LL << 0 << "-7";
}

void TestListReport::patterns() {
    QFETCH(QString, pattern);
    QFETCH(qlonglong, units);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Only the formatted text is compared; the pattern string is passed exactly as in the table.
    QCOMPARE(formatPattern(units, decimals, pattern), expected);
}

// column names a field of table w, created in widths(). Size thresholds: 10 and 100 keep their
// size, 60 becomes 45 and 101 becomes 70. A label longer than the type's width sets the width
// ("Дата получения" is 14 against a date's 8); a 10-letter label on an integer leaves 10.
void TestListReport::widths_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("width");
    QTest::newRow("varchar takes its size") << "S10"
                                            << "" << 10;
    QTest::newRow("size 60 takes 45") << "S60"
                                      << "" << 45;
    QTest::newRow("size 100 stays") << "S100"
                                    << "" << 100;
    QTest::newRow("over 100 takes 70") << "S101"
                                       << "" << 70;
    QTest::newRow("char takes its size") << "C6"
                                         << "" << 6;
    QTest::newRow("smallint") << "SI"
                              << "" << 6;
    QTest::newRow("integer") << "I"
                             << "" << 10;
    QTest::newRow("bigint key is an integer") << "B"
                                              << "" << 10;
    QTest::newRow("double") << "F"
                            << "" << 18;
    QTest::newRow("numeric") << "N"
                             << "" << 18;
    QTest::newRow("date") << "D"
                          << "" << 8;
    QTest::newRow("timestamp") << "TS"
                               << "" << 8;
    QTest::newRow("other: the value's text") << "T"
                                             << "t" << 5;
    QTest::newRow("longer label widens") << "D"
                                         << "Дата получения" << 14;
    QTest::newRow("label as long as the width") << "I"
                                                << "Инв.номер!" << 10;
    QTest::newRow("shorter label keeps the width") << "F"
                                                   << "Сумма" << 18;
}

void TestListReport::widths() {
    QFETCH(QString, column);
    QFETCH(QString, label);
    QFETCH(int, width);
    // One row is inserted and only its time column is set; width depends on the column type and
    // label, not on the values, except for the time column.
    m_fx.db->runScript(QStringLiteral(
        "create table w (s10 varchar(10), s60 varchar(60), s100 varchar(100), s101 varchar(101), c6 char(6), "
        "si smallint, i integer, b bigint, f double precision, n numeric(15,2), d date, ts timestamp, t "
        "time);\n"
        "insert into w (t) values ('12:30:00');\ncommit;\n"));
    // Field names are looked up in upper case as the database reports them; the dummy column is
    // selected alongside w.* but not looked up here.
    QVERIFY(m_fx.open(QStringLiteral("select w.*, cast('12:30' as varchar(5)) as dummy from w")));
    platform::db::Field* field = m_fx.query->fieldByName(column);
    // An empty label in the table means the field keeps its default label.
    if (!label.isEmpty())
        field->setDisplayLabel(label);
    // A time column falls in the Other kind, whose width is the length of the value's text, so its
    // expected width is taken from asString rather than from the table.
    if (column == u"T")
        QCOMPARE(kindOf(*field), ColumnKind::Other);
    QCOMPARE(FieldWidth(*field), column == u"T" ? int(field->asString().size()) : width);
}

// Each date is stored both as a date (MADE) and as a timestamp at 23:59:59 (STAMP); both must
// print as dd.MM.yy, so the time of day never shows. Year 1 becomes "01.01.01" and 9999-12-31
// becomes "31.12.99".
void TestListReport::shortDates() {
    // Leap days, century years, the ends of the range the database holds.
    const QList<QDate> dates = {QDate(1, 1, 1),     QDate(1899, 12, 31), QDate(1900, 2, 28),
                                QDate(1900, 3, 1),  QDate(1969, 12, 31), QDate(1970, 1, 1),
                                QDate(2000, 2, 29), QDate(2024, 2, 29),  QDate(2024, 12, 31),
                                QDate(2100, 3, 1),  QDate(9999, 12, 31)};
    for (int i = 0; i < dates.size(); ++i)
        m_fx.add(QStringLiteral("id, made, stamp"),
                 QStringLiteral("%1, '%2', '%2 23:59:59'").arg(i + 1).arg(dates[i].toString(Qt::ISODate)));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(),
                      fieldsOf(*m_fx.query, {QStringLiteral("MADE"), QStringLiteral("STAMP")}), QString());
    int row = 0;
    // row advances with the dataset, so dates[row] is compared with the row inserted with id row +
    // 1; this relies on the rows coming back in insertion order.
    for (m_fx.query->first(); !m_fx.query->eof(); m_fx.query->next(), ++row) {
        const QString expected = dates[row].toString(QStringLiteral("dd.MM.yy"));
        QCOMPARE(report.LineOf(true, false), expected + ' ' + expected);
    }
    // Makes sure the loop saw all eleven rows and did not stop early.
    QCOMPARE(row, int(dates.size()));
}

void TestListReport::linesOfRows() {
    m_fx.add(QStringLiteral("id, name, num, price, weight, made"),
             QStringLiteral("1, 'Труба', 1234567, 1234.50, 2.5, '2024-03-05'"));
    m_fx.add(QStringLiteral("id, name, num, price, weight"), QStringLiteral("2, 'Кран', 5, 10.25, 0.125"));
    QVERIFY(m_fx.open());
    TStdReport report(
        m_fx.query.get(),
        fieldsOf(*m_fx.query, {QStringLiteral("NAME"), QStringLiteral("NUM"), QStringLiteral("PRICE"),
                               QStringLiteral("WEIGHT"), QStringLiteral("MADE")}),
        QStringLiteral("Список"));
    // Only PRICE and WEIGHT are summed: NUM is an integer and NAME and MADE are not numbers, which
    // gives two totals.
    QCOMPARE(report.TotalCount, 2);
    QVERIFY(report.HasTotals);
    // Widths by type: NAME 40, NUM 10, PRICE and WEIGHT 18 each, MADE 8, with one space between
    // columns and no space after the last.
    QCOMPARE(report.HeaderLine(), left("NAME", 40) + ' ' + left("NUM", 10) + ' ' + left("PRICE", 18) + ' ' +
                                      left("WEIGHT", 18) + ' ' + "MADE    ");

    m_fx.query->first();
    // LineOf prints numbers without digit groups ("1234567", "1234,50"), while NextLine below
    // groups them ("1 234 567", "1 234,50").
    QCOMPARE(report.LineOf(true, false), left("Труба", 40) + ' ' + right("1234567", 10) + ' ' +
                                             right("1234,50", 18) + ' ' + right("2,50", 18) + ' ' +
                                             "05.03.24");
    // NextLine returns the row's text and its underline text, then moves the dataset to the next
    // row.
    const auto [row1, under1] = report.NextLine();
    QCOMPARE(row1, left("Труба", 40) + ' ' + right("1 234 567", 10) + ' ' + right("1 234,50", 18) + ' ' +
                       right("2,50", 18) + ' ' + "05.03.24");
    QVERIFY(under1.isEmpty());
    const auto [row2, under2] = report.NextLine();
    // 0.125 rounds half away to "0,13"; the row with no date gets 8 spaces in the MADE column.
    QCOMPARE(row2, left("Кран", 40) + ' ' + right("5", 10) + ' ' + right("10,25", 18) + ' ' +
                       right("0,13", 18) + ' ' + QString(8, ' '));
    // Past the last row: two empty lines, and the dataset is back on its first row.
    const auto [end, endUnder] = report.NextLine();
    QVERIFY(end.isEmpty() && endUnder.isEmpty());
    QCOMPARE(m_fx.query->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    // 2.5 + 0.125 = 2.625 rounds half away from zero.
    QCOMPARE(report.TotalsLine(), QString(40, ' ') + ' ' + QString(10, ' ') + ' ' + right("1 244,75", 18) +
                                      ' ' + right("2,63", 18) + ' ' + QString(8, ' '));
}

// The remark is 75 characters while its column is 70 wide: LineOf keeps all 75, and NextLine keeps
// the first 69 and pads them to 70.
void TestListReport::longTextIsCutInPrintOnly() {
    const QString text = QString(75, u'ж');
    m_fx.add(QStringLiteral("id, remark"), QStringLiteral("1, '%1'").arg(text));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(), fieldsOf(*m_fx.query, {QStringLiteral("REMARK")}), QString());
    m_fx.query->first();
    QCOMPARE(report.LineOf(true, false), text);
    QCOMPARE(report.NextLine().first, left(text.left(69), 70));

    // A line longer than a row's usual room comes out whole, in the text and in print.
    QString notes;
    // Produces "ю0,ю1,…ю299,", more than a thousand characters, far wider than any column.
    for (int i = 0; i < 300; ++i)
        notes += QStringLiteral("ю%1,").arg(i);
    m_fx.add(QStringLiteral("id, remark, notes"), QStringLiteral("2, 'б', '%1'").arg(notes));
    QVERIFY(m_fx.open());
    // NOTES comes first, so its whole text is followed by the separator and the 70-wide REMARK
    // column.
    TStdReport wide(m_fx.query.get(),
                    fieldsOf(*m_fx.query, {QStringLiteral("NOTES"), QStringLiteral("REMARK")}), QString());
    // last() lands on the row with id 2, the only one with notes.
    m_fx.query->last();
    const QString tail = ' ' + left(QStringLiteral("б"), 70);
    QCOMPARE(wide.LineOf(true, false), notes + tail);
    // Both flag values give the same line: the long value is not cut in either form.
    QCOMPARE(wide.LineOf(false, false), notes + tail);
}

// A row is underlined when lev is 1 whatever the mark, or when lev is 0 and mark is '+'; level 2,
// a missing level and other marks get no underline.
void TestListReport::underline_data() {
    QTest::addColumn<QString>("lev");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("underlined");
    QTest::newRow("level 1") << "1"
                             << "null" << true;
    QTest::newRow("level 1 marked") << "1"
                                    << "'+'" << true;
    QTest::newRow("level 0 marked") << "0"
                                    << "'+'" << true;
    QTest::newRow("level 0 unmarked") << "0"
                                      << "null" << false;
    QTest::newRow("level 0 other mark") << "0"
                                        << "'-'" << false;
    QTest::newRow("level 2") << "2"
                             << "'+'" << false;
    QTest::newRow("no level") << "null"
                              << "'+'" << false;
}

void TestListReport::underline() {
    QFETCH(QString, lev);
    QFETCH(QString, mark);
    QFETCH(bool, underlined);
    // lev and mark are spliced in as SQL literals, so "null" in the table stores a real null.
    m_fx.add(QStringLiteral("id, num, name, lev, mark"),
             QStringLiteral("1, 5, 'Лист 1', %1, %2").arg(lev, mark));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(),
                      fieldsOf(*m_fx.query, {QStringLiteral("NUM"), QStringLiteral("NAME")}), QString());
    m_fx.query->first();
    const auto [row, under] = report.NextLine();
    // NUM is right-justified in 10 characters, then one space and NAME padded to 40.
    QCOMPARE(row, QStringLiteral("         5 ") + left("Лист 1", 40));
    // Leading spaces in the first five positions stay; every other position is "_".
    QCOMPARE(under, underlined ? QStringLiteral("     ") + QString(row.size() - 5, u'_') : QString());
}

// The file holds the title padded with 31 spaces on each side, the header (its label is taken from
// the display label), a dash rule as wide as the header, the rows, "ИТОГО : " followed by dashes
// out to 68, and the totals: 1000.5 + 2.25 = 1002.75.
void TestListReport::textFileWhole() {
    m_fx.add(QStringLiteral("id, name, price, made"), QStringLiteral("1, 'Альфа', 1000.5, '2023-12-31'"));
    m_fx.add(QStringLiteral("id, name, price"), QStringLiteral("2, 'Бета', 2.25"));
    QVERIFY(m_fx.open());
    m_fx.query->fieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Наименование"));
    TStdReport report(
        m_fx.query.get(),
        fieldsOf(*m_fx.query, {QStringLiteral("NAME"), QStringLiteral("PRICE"), QStringLiteral("MADE")}),
        QStringLiteral("Итоги"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    // Both passes expect the same file, so a total carried over from the first pass would show
    // twice as much, 2 005,50, on the second.
    for (int pass = 0; pass < 2; ++pass) { // a second export counts the totals afresh
        report.SaveAsText(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString header = left("Наименование", 40) + ' ' + left("PRICE", 18) + ' ' + "MADE    ";
        // 40 + 1 + 18 + 1 + 8 = 68, the width that the title, the dash rule and the totals label
        // line fill.
        QCOMPARE(header.size(), 68);
        const QStringList expected = {
            QString(31, ' ') + "Итоги" + QString(31, ' '),
            header,
            QString(68, '-'),
            left("Альфа", 40) + ' ' + right("1000,50", 18) + ' ' + "31.12.23",
            left("Бета", 40) + ' ' + right("2,25", 18) + ' ' + QString(8, ' '),
            "ИТОГО : " + QString(60, '-'),
            QString(40, ' ') + ' ' + right("1 002,75", 18) + ' ' + QString(8, ' '),
        };
        // Each line, the last included, ends with a newline, and the file is read back as UTF-8.
        QCOMPARE(QString::fromUtf8(file.readAll()), expected.join('\n') + '\n');
    }
}

// NUM is an integer and is not summed, so the report has no totals. The text then has only the
// title, header, dash rule and the single row (4 lines), and the summary band holds an underscore
// rule and a blank line as wide as the header.
void TestListReport::noSummedColumnNoTotals() {
    m_fx.add(QStringLiteral("id, name"), QStringLiteral("1, 'Альфа'"));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(),
                      fieldsOf(*m_fx.query, {QStringLiteral("NAME"), QStringLiteral("NUM")}),
                      QStringLiteral("Без сумм"));
    QVERIFY(!report.HasTotals);
    const QStringList lines = report.TextLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(!lines.join('\n').contains(QStringLiteral("ИТОГО")));
    Prepared prepared(report);
    const QStringList summary = bandTexts(BandKind::Summary);
    QCOMPARE(summary.size(), 2);
    QCOMPARE(summary.at(0), QString(report.HeaderLine().size(), u'_'));
    QCOMPARE(summary.at(1), QString(report.HeaderLine().size(), u' '));
}

void TestListReport::twoSummedColumnsKeepTheirTotals() {
    // The null price in row 3 adds nothing: 100.10 + 200.20 = 300.30, and the weights sum to 1.5 +
    // 2.25 + 3 = 6.75.
    m_fx.add(QStringLiteral("id, price, weight"), QStringLiteral("1, 100.10, 1.5"));
    m_fx.add(QStringLiteral("id, price, weight"), QStringLiteral("2, 200.20, 2.25"));
    m_fx.add(QStringLiteral("id, price, weight"), QStringLiteral("3, null, 3"));
    QVERIFY(m_fx.open());
    TStdReport report(
        m_fx.query.get(),
        fieldsOf(*m_fx.query, {QStringLiteral("PRICE"), QStringLiteral("ID"), QStringLiteral("WEIGHT")}),
        QStringLiteral("Две суммы"));
    // The ID column between the two sums is blank at its integer width of 10.
    const QString totals = right("300,30", 18) + ' ' + QString(10, ' ') + ' ' + right("6,75", 18);
    // In print the label is followed by underscores out to the header width, unlike the dashes in
    // the text file.
    const QString totalsLabel = QStringLiteral("ИТОГО : ") + QString(report.HeaderLine().size() - 8, u'_');

    Prepared prepared(report);
    QCOMPARE(bandTexts(BandKind::Summary), QStringList({totalsLabel, totals}));
    // Each preparation counts afresh: portrait, landscape and back give the same sums.
    for (int toggle = 0; toggle < 2; ++toggle) {
        // The first toggle must give a landscape first page (wider than tall) and the second must
        // return to portrait; each re-preparation must produce the same sums.
        report.ToggleOrientation();
        const auto& page = libraryPrinter()->page(0);
        QCOMPARE(page.size.width() > page.size.height(), toggle == 0);
        QCOMPARE(bandTexts(BandKind::Summary), QStringList({totalsLabel, totals}));
    }
    // The text file and the editor.
    const QStringList lines = report.TextLines();
    QCOMPARE(lines.last(), totals);
    // The scope answers the editor dialog through the callback, which copies the editor's text
    // while the dialog is open and then rejects it.
    ScriptedInteractionScope ui;
    QString editorText;
    ui->expectDialog([&editorText](QDialog& dialog) {
        editorText = dynamic_cast<TREditForm&>(dialog).editor()->toPlainText();
        return int(QDialog::Rejected);
    });
    report.ShowInEditor();
    QCOMPARE(editorText.split('\n').last(), totals);
    // The editor shows exactly the TextLines, line for line.
    QCOMPARE(editorText.split('\n'), lines);
    // Once the dialog is closed the shared report editor is left empty.
    QVERIFY(reportEditor().editor()->toPlainText().isEmpty());
}

void TestListReport::pagesRepeatHeaderAndNumberPages() {
    QString values;
    // 150 rows are more than one page holds, so the report spreads over several pages.
    for (int i = 1; i <= 150; ++i)
        m_fx.add(QStringLiteral("id, name"), QStringLiteral("%1, 'Строка %1'").arg(i));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(), fieldsOf(*m_fx.query, {QStringLiteral("ID"), QStringLiteral("NAME")}),
                      QStringLiteral("Длинный"));
    Prepared prepared(report);
    platform::print::TPrinterObject* printer = libraryPrinter();
    QVERIFY(printer->pageCount() > 1);
    int rows = 0;
    for (int p = 0; p < printer->pageCount(); ++p) {
        const auto& items = printer->page(p).items();
        int titles = 0, headers = 0;
        QString pageNumber;
        for (const auto& item : items) {
            titles += item.band == BandKind::Title;
            headers += item.band == BandKind::ColumnHeader;
            // Only detail items with text count as rows; blank items and items starting with
            // underscores are skipped.
            rows +=
                item.band == BandKind::Detail && !item.text.trimmed().isEmpty() && !item.text.startsWith('_');
            // Only footer items starting with "Стр." are taken as the page number.
            if (item.band == BandKind::PageFooter && item.text.startsWith(QStringLiteral("Стр.")))
                pageNumber = item.text;
            // Everything lies inside the page.
            QVERIFY(item.rect.bottom() <= printer->page(p).size.height());
        }
        // The title appears on the first page only, while each page repeats the two column-header
        // items and carries its own number, starting from "Стр. 1".
        QCOMPARE(titles, p == 0 ? 1 : 0);
        QCOMPARE(headers, 2);
        QCOMPARE(pageNumber, QStringLiteral("Стр. %1").arg(p + 1));
    }
    // Across all pages each of the 150 rows is printed exactly once.
    QCOMPARE(rows, 150);
}

void TestListReport::controlsHearNothingWhilePagesArePrepared() {
    for (int i = 1; i <= 30; ++i)
        m_fx.add(QStringLiteral("id, price"), QStringLiteral("%1, %1").arg(i));
    QVERIFY(m_fx.open());
    // Stands in for a bound control: any data change or scroll it reports while the report runs is
    // counted in heard.
    platform::db::DataSource source(m_fx.query.get());
    int heard = 0;
    connect(&source, &platform::db::DataSource::dataChanged, this, [&heard]() { ++heard; });
    connect(&source, &platform::db::DataSource::scrolled, this, [&heard]() { ++heard; });
    TStdReport report(m_fx.query.get(), fieldsOf(*m_fx.query, {QStringLiteral("PRICE")}),
                      QStringLiteral("Тихо"));
    ScriptedInteractionScope ui;
    int heardInPreview = -1;
    int pages = 0;
    QString caption;
    // The callback runs while the preview is open, after the pages are prepared, so heard must
    // still be 0 there even though preparing walked all 30 rows.
    ui->expectDialog([&](QDialog& dialog) {
        heardInPreview = heard;
        pages = libraryPrinter()->pageCount();
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    report.Run();
    QCOMPARE(caption, QStringLiteral("Просмотр отчета : Тихо"));
    QCOMPARE(heardInPreview, 0);
    QVERIFY(pages >= 1);
    // After Run returns, the query's controls are enabled again.
    QVERIFY(!m_fx.query->controlsDisabled());
}

void TestListReport::everySummedColumnHasItsTotal() {
    // More than the eleven sums of old: each float or money column keeps its own.
    m_fx.add(QStringLiteral("id, price"), QStringLiteral("1, 1.01"));
    m_fx.add(QStringLiteral("id, price"), QStringLiteral("2, 2.02"));
    QStringList columns;
    for (int i = 1; i <= 13; ++i)
        columns << QStringLiteral("price * %1 as p%1").arg(i);
    QVERIFY(m_fx.open(QStringLiteral("select %1 from items order by id").arg(columns.join(", "))));
    QList<platform::db::Field*> fields;
    for (int i = 0; i < m_fx.query->fieldCount(); ++i)
        fields << m_fx.query->field(i);
    TStdReport report(m_fx.query.get(), fields, QString());
    // All 13 computed columns are money or float values and each counts as a summed column.
    QCOMPARE(report.TotalCount, 13);
    const QStringList lines = report.TextLines();
    QStringList expected;
    for (int i = 1; i <= 13; ++i)
        expected << right(QLocale().toString(3.03 * i, 'f', 2), 18);
    QCOMPARE(lines.last(), expected.join(' '));
}

void TestListReport::failedTextWriteKeepsOldFile() {
    // 200 rows of about 25 characters make a text far larger than the 4096-byte limit set below.
    for (int i = 1; i <= 200; ++i)
        m_fx.add(QStringLiteral("id, name"), QStringLiteral("%1, 'Строка отчета номер %1'").arg(i));
    QVERIFY(m_fx.open());
    while (!m_fx.query->eof()) // every row read before the limit below
        m_fx.query->next();
    TStdReport report(m_fx.query.get(), fieldsOf(*m_fx.query, {QStringLiteral("NAME")}),
                      QStringLiteral("Отчет"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    // A disk that fills up: files may not grow past 4 KiB while the report is written.
    ScriptedInteractionScope ui;
    // SaveAsText is expected to report one error through the scripted interaction instead of
    // throwing.
    ui->expectError();
    {
        // The limit lasts only for this block, so the checks below read and list files without it.
        FileSizeLimit limit(4096);
        report.SaveAsText(path);
    }
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка записи файла!"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed save leaves the old file's content untouched.
    QCOMPARE(file.readAll(), QByteArray("old report"));
    // No other file is left next to it after the failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.txt")});
    QVERIFY(!m_fx.query->controlsDisabled());
}

// Some megabytes, written piece by piece while the next lines are made: the
// file holds every line once and in order; a disk that fills up halfway keeps
// the old file, however many lines were still to come.
void TestListReport::largeTextFileInOrder() {
    // 30000 rows are inserted in a single statement on the server; price is i × 0.5.
    m_fx.db->exec(QStringLiteral(
        "execute block as declare i integer = 1; begin "
        "while (i <= 30000) do begin "
        "insert into items (id, name, price) values (:i, 'Строка отчета номер ' || :i, :i * 0.5); i = i + 1; "
        "end end"));
    QVERIFY(m_fx.open());
    TStdReport report(m_fx.query.get(),
                      fieldsOf(*m_fx.query, {QStringLiteral("NAME"), QStringLiteral("PRICE")}),
                      QStringLiteral("Большой отчет"));
    // The expected text is built in memory from TextLines and checked to be over 2 MiB, so the
    // file is written in many pieces.
    const QString expected = report.TextLines().join('\n') + '\n';
    QVERIFY(expected.toUtf8().size() > 2 * 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    report.SaveAsText(path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    }

    ScriptedInteractionScope ui;
    ui->expectError();
    {
        // 256 KiB is far below the file's size, so the write fails partway through, with most
        // lines still to come.
        FileSizeLimit limit(256 * 1024);
        report.SaveAsText(path);
    }
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка записи файла!"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old complete file must still be there, byte for byte, after the failed second save.
    QCOMPARE(QString::fromUtf8(file.readAll()), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("big.txt")});
    QVERIFY(!m_fx.query->controlsDisabled());
}

ARCHIVE_TEST_MAIN(TestListReport)
#include "tst_listreport.moc"
