/*
 * Drives the report preview window through scripted dialogs and checks what the user sees and gets
 * from it: page and zoom spin boxes, the orientation toggle, ignored erasing keys, Escape, saving
 * to PDF or text, and printing. Every test goes through runPreview, which fills the fixture with
 * rows, builds a list report over NAME, PRICE and WEIGHT, and queues a dialog handler that
 * refreshes the preview and hands it to the test's lambda when the report shows it. The printer
 * from libraryPrinter() is the shared state the checks read: its page count, orientation and
 * printing flag. init creates the Russian locale before opening the fixture, and cleanup releases
 * them in the reverse order.
 */
#include "ReportFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "Library.h"
#include "PrviewFrm.h"
#include "StdReport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace folivo;
using reportfixture::Fixture;
using reportfixture::RussianLocale;

namespace {

// Searches all descendants of the dialog for a push button with this object name and returns null
// when none matches. The callers click the result directly, so they depend on the form naming its
// buttons EditorButton, SaveButton and PrintButton.
QPushButton* button(QDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pageEditFollowsPageCount_data();
    void pageEditFollowsPageCount();
    void orientationButtonNamesWhatAPressGives();
    void erasingKeysInSpinEditsDoNothing_data();
    void erasingKeysInSpinEditsDoNothing();
    void escapeReleasesPagesAndCloses();
    void saveNames_data();
    void saveNames();
    void textSaveIntoMissingFolderIsRefused();
    void printsToPdf();
    void printingErrorIsShownAndWindowStays();

private:
    // Runs a list report of `rows` rows over NAME, PRICE and WEIGHT and plays the preview with `play`.
    void runPreview(int rows, const std::function<void(TPrviewFrm&)>& play);

    // Holds the query the reports read; it is opened in init, reopened by runPreview after rows
    // are added, and reset in cleanup.
    Fixture m_fx;
    // Created anew for each test; printsToPdf expects Russian number formatting such as "20
    // 150,00" in the printed total.
    std::unique_ptr<RussianLocale> m_locale;
};

void TestReportPreview::init() {
    m_locale = std::make_unique<RussianLocale>();
    QVERIFY(m_fx.open());
}

void TestReportPreview::cleanup() {
    // Reverse of init: the fixture is reset while the locale still exists, and only then is the
    // locale dropped.
    m_fx.reset();
    m_locale.reset();
}

void TestReportPreview::runPreview(int rows, const std::function<void(TPrviewFrm&)>& play) {
    // Rows are numbered from 1, and row i has price i.25 and weight 0.5. For example, row 7 is
    // 'Строка номер 7' with price 7.25.
    for (int i = 1; i <= rows; ++i)
        m_fx.add(QStringLiteral("id, name, price, weight"),
                 QStringLiteral("%1, 'Строка номер %1', %1.25, 0.5").arg(i));
    // Reopens after the inserts so the query reads the rows just added before the fields are
    // looked up by name.
    QVERIFY(m_fx.open());
    QList<platform::db::Field*> fields{m_fx.query->fieldByName(QStringLiteral("NAME")),
                                       m_fx.query->fieldByName(QStringLiteral("PRICE")),
                                       m_fx.query->fieldByName(QStringLiteral("WEIGHT"))};
    // The title passed here is what the save and print tests later search for in the written file.
    TStdReport report(m_fx.query.get(), fields, QStringLiteral("Опись документов"));
    ScriptedInteraction& ui = *ScriptedInteraction::current();
    bool played = false;
    // Answers the next dialog the report shows. A dialog that is not the preview is rejected
    // without playing, which leaves played false and fails the check after Run.
    ui.expectDialog([&](QDialog& dialog) {
        auto* form = dynamic_cast<TPrviewFrm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        // The form is refreshed before the test plays it; escapeReleasesPagesAndCloses relies on a
        // nonzero page count at this point.
        form->Refresh();
        played = true;
        play(*form);
        // Rejecting dismisses the preview as the user would, so Run can return.
        return int(QDialog::Rejected);
    });
    // Run shows the preview through the scripted interaction, which calls the handler queued
    // above.
    report.Run();
    QVERIFY(played);
}

void TestReportPreview::pageEditFollowsPageCount_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("several");
    // Three rows fit on one page and 200 rows spill onto several; the test checks only that count
    // > 1 agrees with this column.
    QTest::newRow("one page") << 3 << false;
    QTest::newRow("several pages") << 200 << true;
}

void TestReportPreview::pageEditFollowsPageCount() {
    QFETCH(int, rows);
    QFETCH(bool, several);
    runPreview(rows, [several](TPrviewFrm& form) {
        QSpinBox* page = form.pageEdit();
        // The page count comes from the shared library printer, not from the form, so the spin box
        // bounds are checked against the printer.
        const int count = libraryPrinter()->pageCount();
        QCOMPARE(count > 1, several);
        QCOMPARE(page->minimum(), 1);
        QCOMPARE(page->maximum(), count);
        QCOMPARE(page->value(), 1);
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("PageCount"))->text(), QString::number(count));
        // Stepping from page 1 moves to page 2 only when more pages exist. With a single page the
        // maximum is 1, so the value stays at 1, and the preview's page number must follow either
        // way.
        page->stepBy(1);
        QCOMPARE(page->value(), several ? 2 : 1);
        QCOMPARE(form.preview()->pageNumber(), several ? 2 : 1);
        // Typing is off in both spin edits.
        QVERIFY(page->findChild<QLineEdit*>()->isReadOnly());
        QVERIFY(form.zoomEdit()->findChild<QLineEdit*>()->isReadOnly());
        // One step of the zoom spin box from its starting value must leave the preview at zoom
        // 110.
        form.zoomEdit()->stepBy(1);
        QCOMPARE(form.preview()->zoom(), 110);
    });
}

void TestReportPreview::orientationButtonNamesWhatAPressGives() {
    runPreview(5, [](TPrviewFrm& form) {
        QPushButton* b = form.orientationButton();
        // The button names the orientation a press would give: the report starts in portrait, so
        // it reads Landscape.
        const QString toLandscape = QStringLiteral("&Ландшафт");
        const QString toPortrait = QStringLiteral("&Портрет");
        QCOMPARE(b->text(), toLandscape);
        QCOMPARE(b->toolTip(), QStringLiteral("Ориентация отчета - ландшафт."));
        b->click();
        QCOMPARE(libraryPrinter()->orientation(), QPageLayout::Landscape);
        // After switching, page 0 is laid out wider than it is tall.
        QVERIFY(libraryPrinter()->page(0).size.width() > libraryPrinter()->page(0).size.height());
        QCOMPARE(b->text(), toPortrait);
        QCOMPARE(b->toolTip(), QStringLiteral("Ориентация отчета - портрет."));
        // A second press returns to portrait and flips the label back, so the toggle has exactly
        // two states.
        b->click();
        QCOMPARE(libraryPrinter()->orientation(), QPageLayout::Portrait);
        QCOMPARE(b->text(), toLandscape);
        QCOMPARE(button(form, "EditorButton")->toolTip(), QStringLiteral("Редактор журнала"));
        QCOMPARE(button(form, "SaveButton")->toolTip(), QStringLiteral("Записать журнал в файл"));
        // The print tooltip is compared with its trailing space included.
        QCOMPARE(button(form, "PrintButton")->toolTip(), QStringLiteral("Печать на принтер. "));
    });
}

void TestReportPreview::erasingKeysInSpinEditsDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("backspace") << int(Qt::Key_Backspace);
    QTest::newRow("delete") << int(Qt::Key_Delete);
}

void TestReportPreview::erasingKeysInSpinEditsDoNothing() {
    QFETCH(int, key);
    // 200 rows are used so that page 2 exists and setValue(2) takes effect. Each erasing key is
    // sent both to the spin box and to its inner line edit, and neither the value, the dialog nor
    // the page count may change.
    runPreview(200, [key](TPrviewFrm& form) {
        QSignalSpy closed(&form, &QDialog::finished);
        const int pages = libraryPrinter()->pageCount();
        form.pageEdit()->setValue(2);
        for (QSpinBox* spin : {form.pageEdit(), form.zoomEdit()}) {
            const int before = spin->value();
            QTest::keyClick(spin, Qt::Key(key));
            QTest::keyClick(spin->findChild<QLineEdit*>(), Qt::Key(key));
            QCOMPARE(spin->value(), before);
        }
        QCOMPARE(closed.count(), 0);
        QCOMPARE(libraryPrinter()->pageCount(), pages);
    });
}

void TestReportPreview::escapeReleasesPagesAndCloses() {
    runPreview(5, [](TPrviewFrm& form) {
        QSignalSpy closed(&form, &QDialog::finished);
        // Pages must exist before Escape so that the drop to zero below shows they were released
        // on closing.
        QVERIFY(libraryPrinter()->pageCount() > 0);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(libraryPrinter()->pageCount(), 0);
    });
}

void TestReportPreview::saveNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("written");
    // A name is kept when it already ends in the chosen filter's extension, in any case. Otherwise
    // that extension is appended, so "report.txt" saved with the PDF filter becomes
    // "report.txt.pdf".
    QTest::newRow("pdf name kept") << "report.pdf" << false << "report.pdf";
    QTest::newRow("pdf appended") << "report" << false << "report.pdf";
    QTest::newRow("txt name with pdf filter") << "report.txt" << false << "report.txt.pdf";
    QTest::newRow("upper-case pdf kept") << "REPORT.PDF" << false << "REPORT.PDF";
    QTest::newRow("txt appended") << "list" << true << "list.txt";
    QTest::newRow("upper-case txt kept") << "LIST.TXT" << true << "LIST.TXT";
}

void TestReportPreview::saveNames() {
    QFETCH(QString, typed);
    QFETCH(bool, asText);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString pdfFilter = QStringLiteral("Отчеты PDF (*.pdf)");
    const QString textFilter = QStringLiteral("Текстовые файлы (*.txt)");
    ScriptedInteraction& ui = *ScriptedInteraction::current();
    runPreview(3, [&](TPrviewFrm& form) {
        // Queues the save dialog's answer: a path inside the temporary folder and the filter the
        // user picked.
        ui.expectSaveFile(dir.filePath(typed), asText ? textFilter : pdfFilter);
        button(form, "SaveButton")->click();
        const auto& call = ui.last();
        // The dialog offers both filters joined by ";;", PDF first, and starts from "*.pdf".
        QCOMPARE(call.filter, pdfFilter + ";;" + textFilter);
        QCOMPARE(call.dir, QStringLiteral("*.pdf"));
        // Exactly one file must appear, with the expected name; any stray or misnamed file fails
        // this comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QFile file(dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // A text save must contain the report title, and a PDF save must begin with the "%PDF"
        // header.
        if (asText)
            QVERIFY(QString::fromUtf8(data).contains(QStringLiteral("Опись документов")));
        else
            QVERIFY(data.startsWith("%PDF"));
        // Saving replays the prepared pages: nothing is prepared again.
        QCOMPARE(libraryPrinter()->pageCount(), 1);
    });
}

void TestReportPreview::textSaveIntoMissingFolderIsRefused() {
    QTemporaryDir dir;
    ScriptedInteraction& ui = *ScriptedInteraction::current();
    runPreview(3, [&](TPrviewFrm& form) {
        QSignalSpy closed(&form, &QDialog::finished);
        // The subfolder "missing" is never created, so the text file cannot be opened and the
        // queued error answer must be the one used.
        ui.expectSaveFile(dir.filePath(QStringLiteral("missing/out")),
                          QStringLiteral("Текстовые файлы (*.txt)"));
        ui.expectError();
        button(form, "SaveButton")->click();
        QCOMPARE(ui.last().text, QStringLiteral("Ошибка открытия файла!"));
        // The error leaves the preview open rather than closing it.
        QCOMPARE(closed.count(), 0);
    });
    // Checked after the preview has closed: the failed save must not leave the query's controls
    // disabled.
    QVERIFY(!m_fx.query->controlsDisabled());
}

void TestReportPreview::printsToPdf() {
    // Skipped when pdftotext is absent, because the printed PDF is read back through it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    ScriptedInteraction& ui = *ScriptedInteraction::current();
    // 200 rows guarantee at least two pages, so the "Стр. 2" footer can appear in the output.
    runPreview(200, [&](TPrviewFrm& form) {
        const int pages = libraryPrinter()->pageCount();
        QVERIFY(pages >= 2);
        // Answers the print dialog by sending the printer's output to a PDF file in the temporary
        // folder and accepting.
        ui.expectDialog([&pdf](QDialog& dialog) {
            auto* print = dynamic_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        button(form, "PrintButton")->click();
        // Printing replays the pages; it adds none.
        QCOMPARE(libraryPrinter()->pageCount(), pages);
    });
    QProcess text;
    // With "-layout", pdftotext keeps the column layout, and the output file "-" sends the text to
    // standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 30 seconds for pdftotext to finish.
    QVERIFY(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Опись документов")), qPrintable(out.left(500)));
    QVERIFY(out.contains(QStringLiteral("NAME")));
    QVERIFY(out.contains(QStringLiteral("PRICE")));
    // The trailing space makes the check match row 7 only, not rows 70 to 79 or 700.
    QVERIFY(out.contains(QStringLiteral("Строка номер 7 ")));
    QVERIFY(out.contains(QStringLiteral("ИТОГО : ")));
    QVERIFY(out.contains(QStringLiteral("Стр. 2")));
    // 1.25 + ... + 200.25: the sum of 1..200 plus 200 quarters.
    QVERIFY(out.contains(QStringLiteral("20 150,00")));
}

// Printing to a folder that does not exist must fail.
void TestReportPreview::printingErrorIsShownAndWindowStays() {
    ScriptedInteraction& ui = *ScriptedInteraction::current();
    runPreview(3, [&](TPrviewFrm& form) {
        QSignalSpy closed(&form, &QDialog::finished);
        ui.expectDialog([](QDialog& dialog) {
            auto* print = dynamic_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            // The output path points into a folder that does not exist, so writing the PDF fails.
            print->printer()->setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
            return int(QDialog::Accepted);
        });
        ui.expectError();
        button(form, "PrintButton")->click();
        // The error shows a fixed text plus non-empty details.
        QCOMPARE(ui.last().text, QStringLiteral("Ошибка печати!"));
        QVERIFY(!ui.last().details.isEmpty());
        // After the error the preview stays open, the printer is no longer printing, and the
        // single prepared page is still there.
        QCOMPARE(closed.count(), 0);
        QVERIFY(!libraryPrinter()->isPrinting());
        QCOMPARE(libraryPrinter()->pageCount(), 1);
    });
}

ARCHIVE_TEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
