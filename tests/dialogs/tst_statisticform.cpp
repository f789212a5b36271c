// The statistics window: the counts of a fixture project, the sheet area
// report ("?") with formats that are counted and formats that are not, and
// the general number format of its total.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "ui/dialogs/ReportForm.h"
#include "ui/dialogs/StatisticForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Qt Test class for the statistics window and its two free functions, FormatGeneralFloat and
// SheetAreaReport. initTestCase builds one fixture that all window tests share, and those tests
// only read it.
class TestStatisticForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void generalFormat_data();
    void generalFormat();
    void sheetArea_data();
    void sheetArea();
    void countsOfAProject();
    void projectWithoutDocuments();
    void areaButtonShowsTheReport();
    void showStatisticsOfTheMainWindow();

private:
    // Temporary archive database, filled by archive.sql and then by the rows inserted in
    // initTestCase.
    std::unique_ptr<TempDatabase> m_archive;
    // Temporary reference database that TDM opens together with the archive.
    std::unique_ptr<TempDatabase> m_sprav;
    // Data module with both temporary databases open; each window test builds its form on it.
    std::unique_ptr<TDM> m_dm;
};

// Sets the default locale, creates both databases from their scripts, opens them through TDM and
// inserts the rows whose counts the window tests check. A database that fails to build, or a
// failed open, stops the whole test case.
void TestStatisticForm::initTestCase() {
    // The program's locale when the system names none.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_dm = std::make_unique<TDM>();
    // The rows below are inserted only after the data module reports OpenOk for both files.
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);

    // Project 1 has two notes (10 pages and none), three estimates, two
    // drawing sets with five sheet rows, and two positions, one with two
    // drawings. Project 2 has nothing. Project 3 of another build has a
    // drawing set so that nothing of it is counted for project 1.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Завод')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 13, 'Школа')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PNAME) VALUES (1, 1, '1', 'Корпус')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PNAME) VALUES (2, 1, '2', 'Склад')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PNAME) VALUES (3, 2, '1', 'Класс')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, PAGESCOUNT) VALUES (1, 1, 1, 10)",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, PAGESCOUNT) VALUES (2, 1, 2, NULL)",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM) VALUES (1, 1, 1)",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM) VALUES (2, 1, 2)",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM) VALUES (3, 1, 3)",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (10, 1, 1)",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (11, 1, 2)",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (30, 3, 3)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (1, 10, 1, 'A3x3', 3)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (2, 10, 2, 'A4x1,5', 1)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (3, 10, 3, 'A3x3', 1)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (4, 11, 1, 'B2', 0)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (5, 11, 2, 'А1', 2)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, FORMAT, NUMLISTS) VALUES (6, 30, 1, 'A0', 7)",
          "INSERT INTO D2POSIT (POSITID, PROJID, POSIT) VALUES (1, 1, '1')",
          "INSERT INTO D2POSIT (POSITID, PROJID, POSIT) VALUES (2, 1, '2')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, NUMLIST) VALUES (1, 1, 1, 0)",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, NUMLIST) VALUES (2, 1, 2, 2)"})
        m_archive->exec(QString::fromUtf8(sql));
}

// The data module goes first because it holds both temporary databases open; they are released
// after it.
void TestStatisticForm::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

// ---------------------------------------------------------------- the numbers

void TestStatisticForm::generalFormat_data() {
    // Each row pairs a value with its text in the Russian locale. The C-locale text is derived
    // from it in generalFormat.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("integer") << 3.0 << "3";
    // Three significant digits: 3.1875 keeps 3,19.
    QTest::newRow("three digits kept") << 3.1875 << "3,19";
    // 2.125 is exact in a double, so this is a true tie, and it goes up to 2,13.
    QTest::newRow("a tie rounds away from zero") << 2.125 << "2,13";
    QTest::newRow("trailing zeros dropped") << 0.5 << "0,5";
    // 123.4 already has three integer digits, so no decimals remain.
    QTest::newRow("integer part of three digits") << 123.4 << "123";
    // A fourth integer digit switches to scientific notation, with an exponent of at least two
    // digits.
    QTest::newRow("integer part of four digits") << 1000.0 << "1E+03";
    // Rounding to three digits turns 999.6 into 1000, which then takes the scientific form.
    QTest::newRow("rounded up to four digits") << 999.6 << "1E+03";
    QTest::newRow("scientific with digits") << 12345.0 << "1,23E+04";
    // The exponent grows past two digits when it needs to.
    QTest::newRow("three exponent digits") << 1e100 << "1E+100";
    QTest::newRow("small, fixed") << 0.000125 << "0,000125";
    // 0.000125 stays fixed while 0.000001 turns scientific, so the switch lies between these two
    // rows.
    QTest::newRow("below 0.00001") << 0.000001 << "1E-06";
    QTest::newRow("negative") << -2.5 << "-2,5";
}

void TestStatisticForm::generalFormat() {
    QFETCH(double, value);
    QFETCH(QString, text);
    // The rows are consistent with 3 meaning significant digits and 2 meaning the minimum exponent
    // digits.
    QCOMPARE(FormatGeneralFloat(value, 3, 2, QLocale(QLocale::Russian)), text);
    // The separator is the locale's.
    QString c = text;
    // In every expected text the comma is only the decimal separator, so swapping it gives the
    // C-locale text.
    c.replace(u',', u'.');
    QCOMPARE(FormatGeneralFloat(value, 3, 2, QLocale::c()), c);
}

void TestStatisticForm::sheetArea_data() {
    // Each input is a "format=count" line, in the shape TStatisticForm::Formats returns.
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QStringList>("after"); // the lines after the list and the heading

    // A3 is two A4 sheets, so A3x3 is six A4; four of them make 24 A4, and 24 / 8 A4 per A1 gives
    // 3.
    QTest::newRow("A3 three times") << QStringList{"A3x3=4"} << QStringList{"ИТОГО 3"};
    QTest::newRow("Cyrillic A") << QStringList{"А1=2"} << QStringList{"ИТОГО 2"};
    // A0 is 16 A4 and eight A4 add 8, so the total is 24 / 8 = 3.
    QTest::newRow("A0 and A4") << QStringList{"A0=1", "A4=8"} << QStringList{"ИТОГО 3"};
    // A format the report cannot read gets its own line before the total and adds nothing to it.
    QTest::newRow("another format") << QStringList{"B2=1"} << QStringList{"Листы B2=1 не учтены", "ИТОГО 0"};
    // 24 + 1.5 = 25.5 A4, and 25.5 / 8 = 3.1875 prints as 3,19.
    QTest::newRow("decimal comma") << QStringList{"A3x3=4", "A4x1,5=1"} << QStringList{"ИТОГО 3,19"};
    // 2 A4 × 2.5 × 3 = 15 A4, and 15 / 8 = 1.875 prints as 1,88, so a point is also read as a
    // decimal separator.
    QTest::newRow("decimal point") << QStringList{"A3x2.5=3"} << QStringList{"ИТОГО 1,88"};
    // The total uses the same general format, so 1000 prints as 1E+03.
    QTest::newRow("thousand A1") << QStringList{"A1=1000"} << QStringList{"ИТОГО 1E+03"};
    // 17 / 8 = 2.125, the same tie as in generalFormat, printed as 2,13.
    QTest::newRow("seventeen A4, a tie") << QStringList{"A4=17"} << QStringList{"ИТОГО 2,13"};
    // The Cyrillic х also works as the multiplier sign: A2 is 4 A4, × 2 gives 8 A4, which is one
    // A1.
    QTest::newRow("Cyrillic x") << QStringList{"A2х2=1"} << QStringList{"ИТОГО 1"};
    // Two multiplier signs in a row make the line unreadable.
    QTest::newRow("Latin x before Cyrillic")
        << QStringList{"A2xх2=1"} << QStringList{"Листы A2xх2=1 не учтены", "ИТОГО 0"};
    // Blanks around the size, the sign and the number are ignored: 2 × 1.5 × 2 = 6 A4, which is
    // 0,75.
    QTest::newRow("blanks around the parts") << QStringList{" A3 x 1,5 =2"} << QStringList{"ИТОГО 0,75"};
    // An unreadable line does not stop the others: A1=1 still adds 1.
    QTest::newRow("multiplier no number")
        << QStringList{"A3xабв=1", "A1=1"} << QStringList{"Листы A3xабв=1 не учтены", "ИТОГО 1"};
    QTest::newRow("multiplier missing")
        << QStringList{"A3x=1"} << QStringList{"Листы A3x=1 не учтены", "ИТОГО 0"};
    // A negative multiplier makes the line unreadable instead of subtracting.
    QTest::newRow("negative multiplier")
        << QStringList{"A3x-2=1"} << QStringList{"Листы A3x-2=1 не учтены", "ИТОГО 0"};
    QTest::newRow("two separators") << QStringList{"A3x1,5,5=1"}
                                    << QStringList{"Листы A3x1,5,5=1 не учтены", "ИТОГО 0"};
    // A5 is not among the sizes the report counts.
    QTest::newRow("A5") << QStringList{"A5=1"} << QStringList{"Листы A5=1 не учтены", "ИТОГО 0"};
    // An empty size, and likewise a count that is not an integer, also leaves the line uncounted.
    QTest::newRow("empty format") << QStringList{"=3"} << QStringList{"Листы =3 не учтены", "ИТОГО 0"};
    QTest::newRow("count no integer")
        << QStringList{"A1=x"} << QStringList{"Листы A1=x не учтены", "ИТОГО 0"};
    // With no lines at all, the report still gives the heading and a zero total.
    QTest::newRow("no sheets") << QStringList{} << QStringList{"ИТОГО 0"};
}

void TestStatisticForm::sheetArea() {
    QFETCH(QStringList, formats);
    QFETCH(QStringList, after);
    // The report repeats the input lines first, then the heading, then any uncounted lines and the
    // total.
    const QStringList expected =
        formats + QStringList{QStringLiteral("--- Сумма площади всех листов (в формате A1) ---")} + after;
    // The explicit locale fixes the decimal comma whatever the default locale is.
    QCOMPARE(SheetAreaReport(formats, QLocale(QLocale::Russian)), expected);
}

// ----------------------------------------------------------------- the window

void TestStatisticForm::countsOfAProject() {
    // Each window test builds its own form on the shared data module.
    TStatisticForm form(*m_dm);
    QCOMPARE(form.windowTitle(), QStringLiteral("Статистика"));
    // Setting the ids fills in the build and project names even before Fill runs.
    form.SetBuildId(1);
    form.SetProjectId(1);
    QCOMPARE(form.BuildName->text(), QStringLiteral("Завод"));
    QCOMPARE(form.ProjectName->text(), QStringLiteral("Корпус"));
    // Fill reads the counts of the chosen project and reports success.
    QVERIFY(form.Fill());

    QCOMPARE(form.NotesCount->text(), QStringLiteral("2"));
    // The note with a NULL PAGESCOUNT adds nothing to the other note's 10 pages.
    QCOMPARE(form.NotesPages->text(), QStringLiteral("10"));
    QCOMPARE(form.SmetsCount->text(), QStringLiteral("3"));
    // No page count is shown for estimates, so the field reads "-".
    QCOMPARE(form.SmetsPages->text(), QStringLiteral("-"));
    QCOMPARE(form.DraftSets->text(), QStringLiteral("2"));
    // Drawing sets 10 and 11 have 5 rows between them. Their sheets are 3+1+1+1+2 = 8, where B2's
    // zero counts as one. Project 3's A0 row is left out.
    QCOMPARE(form.DraftRows->text(), QStringLiteral("5"));
    // NUMLISTS 0 counts one sheet.
    QCOMPARE(form.DraftSheets->text(), QStringLiteral("8"));
    QCOMPARE(form.Positions->text(), QStringLiteral("2"));
    QCOMPARE(form.PositionDrafts->text(), QStringLiteral("2"));
    // Position 1 has drawings with NUMLIST 0 and 2, which count as 1 + 2 = 3 sheets.
    QCOMPARE(form.PositionSheets->text(), QStringLiteral("3"));
    for (QLineEdit* edit : {form.LettersOut, form.LettersIn, form.Protocols})
        QCOMPARE(edit->text(), QStringLiteral("-"));
    // Every line edit in the window is read-only.
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        QVERIFY(edit->isReadOnly());

    // Formats in order of first appearance, with their sheets summed.
    QCOMPARE(form.Formats(), (QStringList{"A3x3=4", "A4x1,5=1", "B2=1", "А1=2"}));
}

// Project 2 has no rows in any of the document tables.
void TestStatisticForm::projectWithoutDocuments() {
    TStatisticForm form(*m_dm);
    form.SetBuildId(1);
    form.SetProjectId(2);
    QVERIFY(form.Fill());
    QCOMPARE(form.NotesCount->text(), QStringLiteral("0"));
    // The notes fields show 0 here, unlike the drawing fields, which stay empty.
    QCOMPARE(form.NotesPages->text(), QStringLiteral("0"));
    QCOMPARE(form.SmetsCount->text(), QStringLiteral("0"));
    // No drawing set: the three drawing counts stay empty.
    QCOMPARE(form.DraftSets->text(), QString());
    QCOMPARE(form.DraftRows->text(), QString());
    QCOMPARE(form.DraftSheets->text(), QString());
    QCOMPARE(form.Positions->text(), QStringLiteral("0"));
    // With no sheets there are no formats.
    QVERIFY(form.Formats().isEmpty());
}

// The area button opens a TReportForm built from the form's formats.
void TestStatisticForm::areaButtonShowsTheReport() {
    TStatisticForm form(*m_dm);
    form.SetBuildId(1);
    form.SetProjectId(1);
    form.Fill();
    ScriptedInteractionScope ui;
    QStringList shown;
    ui->expectDialog([&shown](QDialog& dialog) {
        // A dynamic_cast on a reference throws if the scripted dialog is not a TReportForm, which
        // fails the test.
        auto& report = dynamic_cast<TReportForm&>(dialog);
        shown = report.Lines();
        return int(QDialog::Accepted);
    });
    // The dialog the button opens is answered by the script above instead of a real window.
    form.AreaButton->click();
    // A3x3=4: 24, A4x1,5=1: 1.5, А1=2: 16 A4 sheets; 41.5 / 8 = 5.1875.
    QCOMPARE(shown, (QStringList{"A3x3=4", "A4x1,5=1", "B2=1", "А1=2",
                                 "--- Сумма площади всех листов (в формате A1) ---", "Листы B2=1 не учтены",
                                 "ИТОГО 5,19"}));
}

// ShowStatistics must create one form, hand it the ids and fill it before showing it.
void TestStatisticForm::showStatisticsOfTheMainWindow() {
    ScriptedInteractionScope ui;
    QStringList seen;
    ui->expectDialog([&seen](QDialog& dialog) {
        // Made, given the ids and filled before it is shown.
        auto& form = dynamic_cast<TStatisticForm&>(dialog);
        seen << QString::number(form.BuildId()) << QString::number(form.ProjectId()) << form.BuildName->text()
             << form.ProjectName->text() << form.DraftSheets->text();
        return int(QDialog::Accepted);
    });
    // The parent is nullptr. The 7 expected below is the A0 row of project 3's drawing set.
    ShowStatistics(nullptr, *m_dm, 2, 3);
    QCOMPARE(seen, (QStringList{"2", "3", "Школа", "Класс", "7"}));
}

ARCHIVE_TEST_MAIN(TestStatisticForm)
#include "tst_statisticform.moc"
