/*
 * Checks the report editor form TREditForm: status-bar panels and hints, edit actions following
 * the selection and the clipboard, saving and opening files, the question asked on close, reuse
 * after ShowModal, and ruler indents. Each test builds its own form, and a
 * ScriptedInteractionScope supplies the answers to the file choosers, questions and dialogs the
 * form raises, in the order they were queued. The scope also records each call, so tests can check
 * the last question's text or chooser's filter through last() and count them through calls().
 * Saving decides between rich text and plain text by the file name's extension, as the saveAs rows
 * show.
 */
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "REditForm.h"

#include "office/Rtf.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace folivo;

class TestReportEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void caretPositionInStatus();
    void cutCopyPasteFollowSelectionAndClipboard();
    void savingNewDocumentAsksForName();
    void saveAs_data();
    void saveAs();
    void saveAsOverExistingFileAsks_data();
    void saveAsOverExistingFileAsks();
    void cancelOnCloseKeepsText();
    void closingStartsNextUseAfresh();
    void opens_data();
    void opens();
    void rulerSetsIndents();
};

void TestReportEditor::caretPositionInStatus() {
    // A new form has the document name Report1, which shows in the title and in the close
    // question.
    TREditForm form;
    form.AddLines({QStringLiteral("первая"), QStringLiteral("вторая")});
    QTextCursor cursor(form.editor()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
    form.editor()->setTextCursor(cursor);
    QCOMPARE(form.positionPanel()->text(), QStringLiteral("Line:   2   Col:   3"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Редактор отчета  - Report1"));
    // The filled text is unsaved.
    QCOMPARE(form.modifiedPanel()->text(), QStringLiteral("Modified"));
    // A toolbar hint: the part before "|" is the tooltip, the rest shows in the status bar.
    auto* bullets = form.findChild<QToolButton*>(QStringLiteral("Bullets"));
    QCOMPARE(bullets->toolTip(), QStringLiteral("Bullets"));
    // Sending the button's own status tip shows what it puts in the status bar.
    QStatusTipEvent tip(bullets->statusTip());
    QCoreApplication::sendEvent(bullets, &tip);
    QCOMPARE(form.findChild<QStatusBar*>()->currentMessage(), QStringLiteral("Enter bullet mode"));
}

void TestReportEditor::cutCopyPasteFollowSelectionAndClipboard() {
    TREditForm form;
    form.AddLines({QStringLiteral("строка")});
    // An empty clipboard keeps Paste disabled at the start.
    QApplication::clipboard()->clear();
    form.show();
    QVERIFY(!form.action(QStringLiteral("EditCut"))->isEnabled());
    QVERIFY(!form.action(QStringLiteral("EditCopy"))->isEnabled());
    QVERIFY(!form.action(QStringLiteral("EditPaste"))->isEnabled());
    QTextCursor cursor = form.editor()->textCursor();
    // Selecting the word under the cursor enables Cut and Copy.
    cursor.select(QTextCursor::WordUnderCursor);
    form.editor()->setTextCursor(cursor);
    QVERIFY(form.action(QStringLiteral("EditCut"))->isEnabled());
    QVERIFY(form.action(QStringLiteral("EditCopy"))->isEnabled());
    form.action(QStringLiteral("EditCopy"))->trigger();
    // QTRY_VERIFY keeps polling, so Paste may turn on some time after the copy rather than at
    // once.
    QTRY_VERIFY(form.action(QStringLiteral("EditPaste"))->isEnabled());
    form.hide();
}

void TestReportEditor::savingNewDocumentAsksForName() {
    ScriptedInteractionScope ui;
    TREditForm form;
    form.AddLines({QStringLiteral("текст")});
    // An empty path from the chooser means it was cancelled: FileSave returns false after exactly
    // one call, no file named Report1 is written, and the name stays.
    ui->expectSaveFile(QString()); // the user cancels the chooser
    QVERIFY(!form.FileSave());
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().kind, ScriptedInteraction::Kind::SaveFile);
    QVERIFY(!QFile::exists(QStringLiteral("Report1")));
    QCOMPARE(form.FileName(), QStringLiteral("Report1"));
}

// The extension decides the format whatever its case: ".txt" and ".TXT" give plain text, ".rtf"
// gives rich text.
void TestReportEditor::saveAs_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rich");
    QTest::newRow("rich text") << "report.rtf" << true;
    QTest::newRow("text file gets plain text") << "report.txt" << false;
    QTest::newRow("upper-case text name") << "REPORT.TXT" << false;
}

void TestReportEditor::saveAs() {
    QFETCH(QString, name);
    QFETCH(bool, rich);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ScriptedInteractionScope ui;
    TREditForm form;
    form.AddLines({QStringLiteral("  Опись"), QStringLiteral("ИТОГО : 5,00")});
    ui->expectSaveFile(path);
    QVERIFY(form.FileSaveAs());
    QCOMPARE(form.FileName(), path);
    QCOMPARE(form.windowTitle(), QStringLiteral("Редактор отчета  - ") + name);
    // A successful save clears the modified panel.
    QVERIFY(form.modifiedPanel()->text().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QCOMPARE(platform::office::isRtf(data), rich);
    if (rich) {
        QTextDocument read;
        QVERIFY(platform::office::readRtf(data, &read));
        QCOMPARE(read.toPlainText(), QStringLiteral("  Опись\nИТОГО : 5,00"));
    } else {
        // Plain text keeps leading spaces and ends with a newline.
        QCOMPARE(QString::fromUtf8(data), QStringLiteral("  Опись\nИТОГО : 5,00\n"));
    }
    // Ctrl+S now writes to that file without asking.
    form.editor()->append(QStringLiteral("ещё"));
    QVERIFY(form.FileSave());
    // Still one call: the second save did not open the chooser again.
    QCOMPARE(ui->calls().size(), 1);
}

// Only Yes overwrites; after No or Cancel, FileSaveAs returns false and the old content stays.
void TestReportEditor::saveAsOverExistingFileAsks_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("yes") << int(platform::Answer::Yes) << true;
    QTest::newRow("no") << int(platform::Answer::No) << false;
    QTest::newRow("cancel") << int(platform::Answer::Cancel) << false;
}

void TestReportEditor::saveAsOverExistingFileAsks() {
    QFETCH(int, answer);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ScriptedInteractionScope ui;
    TREditForm form;
    form.AddLines({QStringLiteral("new")});
    // The chooser returns an existing file, so the form then asks whether to write over it; both
    // answers are queued in that order.
    ui->expectSaveFile(path).expectAsk(platform::Answer(answer));
    QCOMPARE(form.FileSaveAs(), written);
    QCOMPARE(ui->last().text, QStringLiteral("Сохранить поверх ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new text is written with a trailing newline.
    QCOMPARE(file.readAll(), written ? QByteArray("new\n") : QByteArray("old"));
}

void TestReportEditor::cancelOnCloseKeepsText() {
    ScriptedInteractionScope ui;
    TREditForm form;
    form.AddLines({QStringLiteral("не потерять")});
    form.show();
    // Cancel on the save question must leave the form open with its text.
    ui->expectAsk(platform::Answer::Cancel);
    QVERIFY(!form.close());
    QCOMPARE(ui->last().text, QStringLiteral("Сохранить изменения в Report1?"));
    QVERIFY(form.isVisible());
    QCOMPARE(form.editor()->toPlainText(), QStringLiteral("не потерять"));
    // No closes the form without saving.
    ui->expectAsk(platform::Answer::No);
    QVERIFY(form.close());
}

void TestReportEditor::closingStartsNextUseAfresh() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("first.rtf"));
    ScriptedInteractionScope ui;
    TREditForm form;
    form.AddLines({QStringLiteral("первый отчет")});
    // Runs while ShowModal is open: it queues the chooser's answer, saves through FileSave, then
    // rejects the dialog.
    ui->expectDialog([&](QDialog&) {
        ui->expectSaveFile(path);
        form.FileSave();
        return int(QDialog::Rejected);
    });
    form.ShowModal();
    QVERIFY(QFile::exists(path));
    // The next report starts as a new document: saving asks for a name instead of overwriting.
    QCOMPARE(form.FileName(), QStringLiteral("Report1"));
    QVERIFY(form.editor()->toPlainText().isEmpty());
    form.AddLines({QStringLiteral("второй отчет")});
    // Cancelling the chooser shows that the second report does not go to first.rtf, which is then
    // read back with its old text.
    ui->expectSaveFile(QString());
    QVERIFY(!form.FileSave());
    QTextDocument first;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(platform::office::readRtf(file.readAll(), &first));
    QCOMPARE(first.toPlainText(), QStringLiteral("первый отчет"));
}

void TestReportEditor::opens_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // UTF-8 text containing "{\rtf" part-way through is still opened as plain text.
    QTest::newRow("utf-8 text") << QStringLiteral("Опись {\\rtf нет}").toUtf8() << "Опись {\\rtf нет}";
    QTest::newRow("windows-1251 text") << QByteArray("\xce\xef\xe8\xf1\xfc") << "Опись";
    QFile fixture(QStringLiteral(FOLIVO_TEST_DATA "/win1251.rtf"));
    fixture.open(QIODevice::ReadOnly);
    // A rich-text file from the test data, whose plain text runs over four paragraphs.
    QTest::newRow("windows rich text") << fixture.readAll() << "Опись документов\nЛист 12\nПункт\n№ 5 Ж\n";
}

void TestReportEditor::opens() {
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.dat"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    ScriptedInteractionScope ui;
    TREditForm form;
    // The file is written to a neutral ".dat" name, so only its content decides how it is read.
    ui->expectOpenFile(path);
    form.FileOpen();
    // The chooser offers rich text, text and all files.
    QCOMPARE(ui->last().filter,
             QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All files (*)"));
    QCOMPARE(form.editor()->toPlainText(), text);
    QCOMPARE(form.FileName(), path);
    // A freshly opened file is not modified and can be edited.
    QVERIFY(!form.editor()->document()->isModified());
    QVERIFY(!form.editor()->isReadOnly());
}

void TestReportEditor::rulerSetsIndents() {
    TREditForm form;
    form.resize(800, 600);
    form.show();
    form.AddLines({QStringLiteral("абзац")});
    auto* ruler = form.findChild<TRuler*>();
    QVERIFY(ruler);
    // First-line indent 36 pt (48 px), left indent 18 pt after it (72 px in all).
    const int offset = TRuler::kMarkerWidth / 2;
    // Moves the first-indent and left-indent markers and leaves the right indent where it was.
    ruler->setPositions(48 + 6 - offset, 72 + 6 - offset, ruler->position(TRuler::RightIndent));
    form.ApplyRuler(TRuler::FirstIndent);
    const QTextBlockFormat block = form.editor()->textCursor().blockFormat();
    // Qt: the left margin holds every line, the first line is moved back by the left indent.
    QCOMPARE(block.leftMargin(), 54.0);
    QCOMPARE(block.textIndent(), -18.0);
    // SelectionChange reads the block format back onto the ruler's markers.
    form.SelectionChange();
    QCOMPARE(ruler->position(TRuler::FirstIndent), 48 + 2);
    QCOMPARE(ruler->position(TRuler::LeftIndent), 72 + 2);
    form.editor()->document()->setModified(false);
    form.hide();
}

ARCHIVE_TEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
