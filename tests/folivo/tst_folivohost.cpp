// A host program of the report library: it loads the built library at run
// time, finds the two exports by name and calls them through the function
// types of Folivo.h, as programs outside the archive do.

#include "Folivo.h"
#include "ReportFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "print/PreviewWidget.h"
#include "print/ReportEngine.h"

#include <QDialog>
#include <QFile>
#include <QLibrary>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using platform::print::BandKind;
using platform::print::TPrinterObject;
using reportfixture::Fixture;
using reportfixture::RussianLocale;

namespace {

// Finds a push button of the dialog by object name; returns nullptr when the dialog has none.
QPushButton* button(QDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Item texts of a list widget, in display order.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Leaves exactly the entries whose text is in labels selected; labels missing from the list are
// ignored.
void select(QListWidget* list, const QStringList& labels) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(labels.contains(list->item(i)->text()));
}

// The printer object the preview dialog shows, or nullptr when the dialog has no preview widget.
TPrinterObject* shownPrinter(QDialog& preview) {
    auto* widget = preview.findChild<platform::print::TPreviewWidget*>();
    return widget ? widget->printer() : nullptr;
}

// Texts of every item of one band across all pages, page by page. A null printer gives an empty
// list.
QStringList bandTexts(const TPrinterObject* printer, BandKind band) {
    QStringList out;
    for (int p = 0; printer && p < printer->pageCount(); ++p)
        for (const auto& item : printer->page(p).items())
            if (item.band == band)
                out << item.text;
    return out;
}

} // namespace

// Acts as an outside host: the report code is reached only through the two functions resolved from
// the library. The host-report tests also build TPrinterObject, TBandedReport and TPrevRep
// directly.
class TestFolivoHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheTwoExportsAreVisible();
    void nothingToPrintGivesFalse_data();
    void nothingToPrintGivesFalse();
    void fieldChoiceOffersPrintableFields();
    void fieldChoiceMoves_data();
    void fieldChoiceMoves();
    void reportRunsAndSavesText();
    void hostReportInPreview();
    void freedHostPrinterIsNotUsed();

private:
    // Both pointers are resolved in initTestCase and stay null until then.
    StandardReportFunction m_standardReport = nullptr;
    ShowPreviewFormFunction m_showPreview = nullptr;
    // The library stays loaded for the whole test case, which keeps the two resolved pointers
    // usable.
    QLibrary m_library;
    // Database, connection and query, rebuilt in init and dropped in cleanup for every test.
    Fixture m_fx;
    // The Russian locale, held for each test; its destructor restores the previous default.
    std::unique_ptr<RussianLocale> m_locale;
};

// A failed load or a missing export stops every test of the case.
void TestFolivoHost::initTestCase() {
    m_library.setFileName(QStringLiteral(FOLIVO_LIBRARY_FILE));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    // resolve returns a plain pointer. Casting it to the Folivo.h function types makes the calls
    // go through the same signatures other hosts use.
    m_standardReport = reinterpret_cast<StandardReportFunction>(m_library.resolve("StandardReport"));
    m_showPreview = reinterpret_cast<ShowPreviewFormFunction>(m_library.resolve("ShowPreviewForm"));
    QVERIFY(m_standardReport);
    QVERIFY(m_showPreview);
}

// The first open creates the database and the schema. Two rows are then added, and the second open
// replaces the query so that it sees them.
void TestFolivoHost::init() {
    m_locale = std::make_unique<RussianLocale>();
    QVERIFY(m_fx.open());
    // Row 1 fills every column. Row 2 fills only name, price and weight, leaving the rest NULL.
    m_fx.add(
        QStringLiteral("id, name, code, qty, num, price, weight, made, stamp, notes, mark, selected, lev, "
                       "hidden_note, remark"),
        QStringLiteral("1, 'Труба стальная', 'А-1', 3, 100, 1234.50, 2.5, '2024-03-05', '2024-03-05 10:00', "
                       "'заметка', '+', '*', 0, 'скрыто', 'примечание'"));
    m_fx.add(QStringLiteral("id, name, price, weight"), QStringLiteral("2, 'Кран', 10.25, 0.125"));
    QVERIFY(m_fx.open());
    // This label replaces NAME both in the field lists and in the report header, so tests look for
    // Наименование.
    m_fx.query->fieldByName(QStringLiteral("NAME"))->setDisplayLabel(QStringLiteral("Наименование"));
}

// Drops the query, the connection and the database so the next init starts from an empty table;
// the locale is restored last.
void TestFolivoHost::cleanup() {
    m_fx.reset();
    m_locale.reset();
}

// Neither a plain name nor the mangled C++ names of internal functions resolve.
void TestFolivoHost::onlyTheTwoExportsAreVisible() {
    QVERIFY(!m_library.resolve("version"));
    QVERIFY(!m_library.resolve("_ZN6folivo7versionEv"));
    QVERIFY(!m_library.resolve("_ZN6folivo10TStdReport3RunEv"));
}

void TestFolivoHost::nothingToPrintGivesFalse_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("closed dataset") << "closed";
    QTest::newRow("empty dataset") << "empty";
    QTest::newRow("choice cancelled") << "cancel";
    QTest::newRow("no field chosen") << "none";
    QTest::newRow("no dataset") << "null";
}

// Every situation must make StandardReport return false. Only cancel and none reach the
// field-choice dialog.
void TestFolivoHost::nothingToPrintGivesFalse() {
    QFETCH(QString, situation);
    ScriptedInteractionScope ui;
    const QString title = QStringLiteral("Отчет");
    if (situation == u"closed")
        m_fx.query->close();
    if (situation == u"empty")
        QVERIFY(m_fx.open(QStringLiteral("select * from items where id < 0")));
    // Taken after the reopening above, which replaces the query.
    platform::db::DataSet* dataSet = situation == u"null" ? nullptr : m_fx.query.get();
    if (situation == u"cancel")
        ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    if (situation == u"none")
        ui->expectDialog([](QDialog&) { return int(QDialog::Accepted); });
    QVERIFY(!m_standardReport(dataSet, &title));
    // The cancel and none situations show the dialog exactly once; the others return before any
    // dialog appears.
    if (situation == u"cancel" || situation == u"none")
        QCOMPARE(ui->calls().size(), 1);
    else
        QVERIFY(ui->calls().isEmpty());
}

// Rejects the field choice after reading what it offered, so the call returns false.
void TestFolivoHost::fieldChoiceOffersPrintableFields() {
    ScriptedInteractionScope ui;
    QStringList offered;
    QStringList chosen;
    QString caption;
    ui->expectDialog([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        offered = texts(dialog.findChild<QListWidget*>(QStringLiteral("AvailableList")));
        chosen = texts(dialog.findChild<QListWidget*>(QStringLiteral("ChosenList")));
        return int(QDialog::Rejected);
    });
    const QString title = QStringLiteral("Отчет");
    QVERIFY(!m_standardReport(m_fx.query.get(), &title));
    QCOMPARE(caption, QStringLiteral("Выбор полей для печати"));
    // The chosen list starts empty.
    QVERIFY(chosen.isEmpty());
    // Not offered: small integers, blobs, MARK, SELECTED and the invisible field.
    QCOMPARE(offered, QStringList({"ID", "Наименование", "CODE", "NUM", "PRICE", "WEIGHT", "MADE", "STAMP",
                                   "LEV", "REMARK"}));
}

// After ToRight, the chosen order is always start. Each row then selects some of those three
// entries and presses one button.
void TestFolivoHost::fieldChoiceMoves_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("chosen");
    const QStringList start{"Наименование", "PRICE", "MADE"};
    QTest::newRow("nothing selected") << QStringList() << "ChosenUp" << start;
    // The selected block already has its top entry first, so nothing moves, not even MADE.
    QTest::newRow("up stops at the top") << QStringList{"Наименование", "MADE"} << "ChosenUp" << start;
    QTest::newRow("up") << QStringList{"PRICE", "MADE"} << "ChosenUp"
                        << QStringList{"PRICE", "MADE", "Наименование"};
    QTest::newRow("down stops at the bottom") << QStringList{"PRICE", "MADE"} << "ChosenDown" << start;
    // Наименование and PRICE move down together past MADE.
    QTest::newRow("down") << QStringList{"Наименование", "PRICE"} << "ChosenDown"
                          << QStringList{"MADE", "Наименование", "PRICE"};
    QTest::newRow("back to the left")
        << QStringList{"PRICE"} << "ToLeft" << QStringList{"Наименование", "MADE"};
}

// The first scripted dialog is the field choice and the second is the preview, whose first
// column-header item gives the printed order.
void TestFolivoHost::fieldChoiceMoves() {
    QFETCH(QStringList, selected);
    QFETCH(QString, button);
    QFETCH(QStringList, chosen);
    ScriptedInteractionScope ui;
    QStringList left;
    ui->expectDialog([&](QDialog& dialog) {
        auto* available = dialog.findChild<QListWidget*>(QStringLiteral("AvailableList"));
        auto* right = dialog.findChild<QListWidget*>(QStringLiteral("ChosenList"));
        // The labels are selected out of order, but ToRight appends them in the available list's
        // order.
        select(available, {"MADE", "Наименование", "PRICE"});
        dialog.findChild<QToolButton*>(QStringLiteral("ToRight"))->click();
        // Appended in the left list's order.
        if (texts(right) != QStringList({"Наименование", "PRICE", "MADE"}))
            return int(QDialog::Rejected);
        select(right, selected);
        dialog.findChild<QToolButton*>(button)->click();
        left = texts(available);
        for (int i = 0; i < right->count(); ++i)
            if (right->item(i)->isSelected() != selected.contains(right->item(i)->text()))
                return int(QDialog::Rejected); // moved entries stay selected
        return int(QDialog::Accepted);
    });
    QStringList header;
    ui->expectDialog([&](QDialog& preview) {
        // The first ColumnHeader item holds the chosen labels separated by blanks, in printed
        // order.
        header = bandTexts(shownPrinter(preview), BandKind::ColumnHeader).mid(0, 1);
        return int(QDialog::Rejected);
    });
    const QString title = QStringLiteral("Порядок");
    // An accepted choice with fields gives true even though the preview is rejected.
    QVERIFY(m_standardReport(m_fx.query.get(), &title));
    // The report prints the fields in the chosen order: the names moved with the labels.
    QCOMPARE(header.size(), 1);
    QStringList labels = header.first().simplified().split(' ');
    QCOMPARE(labels, chosen);
    // PRICE is in the available list exactly when it is not chosen.
    QCOMPARE(left.contains(QStringLiteral("PRICE")), !chosen.contains(QStringLiteral("PRICE")));
}

void TestFolivoHost::reportRunsAndSavesText() {
    QTemporaryDir dir;
    ScriptedInteractionScope ui;
    // 1 + 299 = 300 characters, more than the 255 the caption keeps.
    const QString longTitle = QStringLiteral("Т") + QString(299, u'и');
    ui->expectDialog([](QDialog& dialog) {
        select(dialog.findChild<QListWidget*>(QStringLiteral("AvailableList")), {"Наименование", "PRICE"});
        dialog.findChild<QToolButton*>(QStringLiteral("ToRight"))->click();
        return int(QDialog::Accepted);
    });
    QString caption;
    ui->expectDialog([&](QDialog& preview) {
        caption = preview.windowTitle();
        // The save path has no extension; the file is read back below as list.txt.
        ui->expectSaveFile(dir.filePath(QStringLiteral("list")), QStringLiteral("Текстовые файлы (*.txt)"));
        button(preview, "SaveButton")->click();
        return int(QDialog::Rejected);
    });
    QVERIFY(m_standardReport(m_fx.query.get(), &longTitle));
    // The caption is the prefix plus the first 255 characters of the title.
    QCOMPARE(caption, QStringLiteral("Просмотр отчета : ") + longTitle.left(255));
    QFile file(dir.filePath(QStringLiteral("list.txt")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    QCOMPARE(lines.value(1), QStringLiteral("Наименование").leftJustified(40) + ' ' +
                                 QStringLiteral("PRICE").leftJustified(18));
    // Prices are right-aligned and use the locale's decimal comma.
    QCOMPARE(lines.value(3), QStringLiteral("Труба стальная").leftJustified(40) + ' ' +
                                 QStringLiteral("1234,50").rightJustified(18));
    // "ИТОГО : " is 8 characters, and 51 dashes bring the line to the same 59.
    QCOMPARE(lines.value(5), QStringLiteral("ИТОГО : ") + QString(51, '-'));
    // 41 blanks skip the name column and its separator, so the sum 1234.50 + 10.25 = 1244.75
    // stands under the price column.
    QCOMPARE(lines.value(6), QString(41, ' ') + QStringLiteral("1 244,75").rightJustified(18));
    // After the report, the query's controls are enabled again.
    QVERIFY(!m_fx.query->controlsDisabled());
}

// The host builds its own printer and a report with three detail rows, then passes both to
// ShowPreviewForm.
void TestFolivoHost::hostReportInPreview() {
    // The host's own report, its own printer object and the plain controller.
    TPrinterObject printer;
    platform::print::TBandedReport report;
    report.setTitle(QStringLiteral("Отчет хоста"));
    report.setPrinter(&printer);
    int rows = 0;
    int preparations = 0;
    // Resets the row counter at every preparation, so a second preparation prints the same three
    // rows.
    report.beforePrint = [&]() {
        rows = 0;
        ++preparations;
    };
    // Returns true for rows 1 to 3 and false at 4, which ends the detail band.
    report.needData = [&]() {
        return ++rows <= 3;
    };
    auto& detail = report.band(BandKind::Detail);
    detail.enabled = true;
    detail.labels.push_back(
        {[&rows](const platform::print::PageContext&) { return QStringLiteral("строка %1").arg(rows); },
         QFont(), Qt::AlignLeft, 0});
    // The first preparation; preparations is 1 from here on.
    report.prepare();
    platform::print::TPrevRep controller;

    QTemporaryDir dir;
    ScriptedInteractionScope ui;
    // The dialog is rejected unless it shows the host's own printer.
    ui->expectDialog([&](QDialog& preview) {
        if (shownPrinter(preview) != &printer)
            return int(QDialog::Rejected);
        // Editor and text output are nothing for a host's report: no window, no file.
        button(preview, "EditorButton")->click();
        ui->expectSaveFile(dir.filePath(QStringLiteral("host")), QStringLiteral("Текстовые файлы (*.txt)"));
        button(preview, "SaveButton")->click();
        // Changing the orientation prepares the report again, making preparations 2 and the page
        // landscape.
        button(preview, "OrientationButton")->click();
        return int(QDialog::Accepted);
    });
    // Returns true once the preview has been shown, even though the editor and save buttons did
    // nothing.
    QVERIFY(m_showPreview(&controller, &report, &printer));
    // Exactly two scripted interactions are recorded, and the first is the preview with the host
    // report's title.
    QCOMPARE(ui->calls().size(), 2);
    QCOMPARE(ui->calls().at(0).caption, QStringLiteral("Просмотр отчета : Отчет хоста"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // After the call, the controller's Report points at the host's report.
    QCOMPARE(controller.Report, &report);
    QCOMPARE(preparations, 2);
    QCOMPARE(printer.orientation(), QPageLayout::Landscape);
    // The rows are still 1 to 3 after the second preparation because beforePrint reset the
    // counter.
    QCOMPARE(bandTexts(&printer, BandKind::Detail), QStringList({"строка 1", "строка 2", "строка 3"}));
}

// Once the host has freed its printer object, a later StandardReport must show a printer of its
// own.
void TestFolivoHost::freedHostPrinterIsNotUsed() {
    {
        TPrinterObject printer;
        platform::print::TBandedReport report;
        report.setPrinter(&printer);
        report.prepare();
        platform::print::TPrevRep controller;
        ScriptedInteractionScope ui;
        ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
        // Rejecting the preview still gives true.
        QVERIFY(m_showPreview(&controller, &report, &printer));
    } // the host frees its printer object
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
        // Only ID is chosen, and the two rows are expected on a single page.
        select(dialog.findChild<QListWidget*>(QStringLiteral("AvailableList")), {"ID"});
        dialog.findChild<QToolButton*>(QStringLiteral("ToRight"))->click();
        return int(QDialog::Accepted);
    });
    int pages = 0;
    ui->expectDialog([&pages](QDialog& preview) {
        // -1 marks a preview that shows no printer.
        pages = shownPrinter(preview) ? shownPrinter(preview)->pageCount() : -1;
        return int(QDialog::Rejected);
    });
    const QString title = QStringLiteral("После хоста");
    QVERIFY(m_standardReport(m_fx.query.get(), &title));
    QCOMPARE(pages, 1);
}

ARCHIVE_TEST_MAIN(TestFolivoHost)
#include "tst_folivohost.moc"
