// The main window's search (value, repeat, position, kind and mark), the
// lists of all documents, going from such a list to the document's build and
// the inventory list command.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/SearchDraft2Form.h"
#include "ui/dialogs/SearchInputForm.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/PageSetup.h"
#include "ui/main/SearchAndLists.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

using platform::db::DataSet;

// Each test starts from a fresh archive filled by init() and a main form opened by start(). The
// scripted interaction scope stands in for every dialog and message box: a test queues the
// expected dialog or message before it triggers a menu item, and then checks pendingCount() or
// calls() to prove what was actually shown.
class TestSearchAndLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test opens a form. The date rows of search_data type values such as
    // "05.03.24" into the search dialog under this default locale.
    void initTestCase();
    void init();
    void cleanup();

    void search_data();
    void search();
    void searchBeforeAnyCellIsCurrent();
    void positionSearch();
    void noDialogWhileEditing();
    void allDocuments_data();
    void allDocuments();
    void addingRefusedInAllLists_data();
    void addingRefusedInAllLists();
    void goToBuild_data();
    void goToBuild();
    void goToBuildOfGoneProject();
    void goToBuildFromLetterOfAnotherYear();
    void estimatesBackToLiveStatement();
    void doubleClickInProjectList();
    void inventoryList();

private:
    // Opens the main form on the scripted service and then clears what was recorded while it
    // opened. Later calls().size() checks therefore count only what the test itself triggers.
    std::unique_ptr<TMainForm> start();
    // Selects the page and the kind and puts the grid's cursor on `row`, in the column of `field`.
    TrDBGrid* placeCursor(TMainForm& form, int page, int kind, int row, const QString& field);
    // Menu captions are matched whole, so an item with a shortcut must be named with it, as in
    // "Повтор поиска\tF3".
    QAction* item(TMainForm& form, const char16_t* caption) {
        return form.MenuItem(QString::fromUtf16(caption));
    }
    // Reads the field from the data set's current row, so it shows where a command left the
    // cursor.
    int key(const DataSet* ds, const char* field) {
        return int(ds->fieldByName(QLatin1String(field))->asInteger());
    }

    // Recreated in init() and reset last in cleanup(), so no test sees another test's rows or
    // edits.
    ArchiveFixture m_fx;
    // Created after the rows are inserted and destroyed before the fixture. start() hands its
    // service to the form.
    std::unique_ptr<ScriptedInteractionScope> m_ui;
    // Letters are dated in this year or the year before. That is why each "of this year" row in
    // allDocuments_data expects 2 of the 3 letters.
    int m_year = QDate::currentDate().year();
};

void TestSearchAndLists::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Build 1 holds project 1; build 2 holds projects 2 and 3. Project 1 has four notes with INVNUM 1,
// 12, 13 and 112, four drawing sets and three positions. Project 3 has note 5, estimate 2 and
// drawing set 5. Project 2 has note 6 and estimate 3.
void TestSearchAndLists::init() {
    QVERIFY(m_fx.create());
    const QString y = QString::number(m_year);
    const QString last = QString::number(m_year - 1);
    // Each kind of letter has one row in the previous year: outgoing LETID 3 and incoming LETVHID
    // 3, both of build 2. Notes 1 and 4 share the date 2024-03-05.
    const QStringList sql = {
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка 20')",
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', 'Корпус', "
        "'F')",
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 2, '7', 'П', 'Склад', "
        "'F')",
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (3, 2, '8', 'Р', 'Гараж', "
        "'F')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY, DATA) VALUES (1, 1, 1, 'xABy', 'ПЗ', "
        "'2024-03-05')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY, DATA) VALUES (2, 1, 12, 'Корпус АБВ', 'ПЗ', "
        "'2024-03-06')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (3, 1, 13, '', 'ПЗ')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY, DATA) VALUES (4, 1, 112, 'Склад абв', 'ПЗ', "
        "'2024-03-05')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (5, 3, 50, 'Гаража', 'ПЗ')",
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (6, 2, 60, 'Склада', 'ПЗ')",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SMETA) VALUES (1, 1, 1, 'Смета корпуса')",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SMETA) VALUES (2, 3, 7, 'Смета гаража')",
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SMETA) VALUES (3, 2, 8, 'Смета склада')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (1, 1, 1, 'А', "
        "'АР', '1')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (2, 1, 2, 'Б', "
        "'гп', '1')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (3, 1, 3, 'В', "
        "'ГП', '2')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (4, 1, 4, 'Г', "
        "'Гп', '12')",
        "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (5, 3, 9, 'Д', "
        "'КЖ', '1')",
        "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, POSIT, NAME) VALUES (1, 1, 1, '1а', 'Насос')",
        "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, POSIT, NAME) VALUES (2, 1, 2, '2б', 'Вентилятор')",
        "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, POSIT, NAME) VALUES (3, 1, 3, '12б', 'Щит')",
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (1, 1, 1, '" + y +
            "-01-10', 'Одно')",
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (2, 2, 2, '" + y +
            "-02-10', 'Другое')",
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (3, 2, 1, '" + last +
            "-05-05', 'Прошлое')",
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) VALUES (1, 1, 1, '" + y +
            "-01-11', 'Вх')",
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) VALUES (2, 2, 2, '" + y +
            "-02-11', 'Вх 2')",
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) VALUES (3, 2, 1, '" +
            last + "-06-06', 'Прошлое')",
        "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, BUILDID, INVNUM) VALUES (1, 1, '" + y +
            "-01-01', '1', 'Первый', 1, 1)",
        "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, BUILDID, INVNUM) VALUES (2, 2, '" + y +
            "-01-02', '2', 'Второй', 2, 2)",
        "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, BUILDID, INVNUM) VALUES (3, 2, '" + y +
            "-01-03', '3', 'Третий', 2, 3)"};
    // Results are not checked here; a failed insert would show up later as a wrong row count or a
    // failed locate.
    for (const QString& s : sql)
        m_fx.archive().exec(s);
    // Created only after the archive is filled, so start() opens the form on complete data.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestSearchAndLists::cleanup() {
    // InventoryListOpener() hands back an assignable hook. inventoryList replaces it with a lambda
    // that captures a local list, so it is cleared here before anything else, and no later test
    // calls into a dead frame.
    TSearchAndLists::InventoryListOpener() = nullptr;
    m_ui.reset();
    m_fx.reset();
}

std::unique_ptr<TMainForm> TestSearchAndLists::start() {
    auto form = m_fx.startMainForm(m_ui->service());
    (*m_ui)->clear();
    return form;
}

// Both the data set's current row and the grid's current index are moved. The index also picks the
// column of `field`, the cell that the search works on.
TrDBGrid* TestSearchAndLists::placeCursor(TMainForm& form, int page, int kind, int row,
                                          const QString& field) {
    form.SelectPage(page);
    form.SetCurrentKind(kind);
    TrDBGrid* grid = form.GridOfKind(kind);
    DataSet* ds = grid->dataModel()->dataSet();
    ds->setCurrentRow(row);
    grid->setCurrentIndex(grid->dataModel()->index(row, grid->columnOfField(field)));
    return grid;
}

// ----------------------------------------------------------------- search

void TestSearchAndLists::search_data() {
    // `from` is the row the cursor starts on. An empty `text` keeps whatever the dialog proposes.
    // `found` and `repeated` are rows of the per-project list, which the comment below gives in
    // INVNUM order.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    // Empty in every row except the drawing-set rows, where the dialog shows these two edits.
    QTest::addColumn<QString>("kindText"); // "Вид" and "Марка" of drawing sets
    QTest::addColumn<QString>("markText");
    QTest::addColumn<int>("found");    // the row after the search
    QTest::addColumn<int>("repeated"); // the row after "Повтор поиска"

    // Notes of project 1 by INVNUM: 1 "xABy", 12 "Корпус АБВ", 13 "", 112 "Склад абв".
    QTest::newRow("latin in any case") << 0 << 1 << "NOTE" << 3 << "ab"
                                       << ""
                                       << "" << 0 << 0;
    // Matching ignores case for Cyrillic too. "абв" from row 0 finds "Корпус АБВ" at row 1, and
    // the repeat goes on to "Склад абв" at row 3.
    QTest::newRow("cyrillic, repeat goes on") << 0 << 1 << "NOTE" << 0 << "абв"
                                              << ""
                                              << "" << 1 << 3;
    // When nothing matches, both the search and the repeat leave the cursor on its starting row 2.
    QTest::newRow("no match stays") << 0 << 1 << "NOTE" << 2 << "нет такого"
                                    << ""
                                    << "" << 2 << 2;
    // Only row 3 holds "склад" within project 1; "Склада" is note 6 of project 2 and is not in
    // this list. The repeat therefore finds nothing further and stays on row 3.
    QTest::newRow("repeat after the last match stays") << 0 << 1 << "NOTE" << 0 << "склад"
                                                       << ""
                                                       << "" << 3 << 3;
    // A number must equal the value, not contain it. "12" from row 3 (INVNUM 112) lands on row 1
    // (INVNUM 12), and the repeat does not take 112.
    QTest::newRow("12 is not 112") << 0 << 1 << "INVNUM" << 3 << "12"
                                   << ""
                                   << "" << 1 << 1;
    // "1a" ends in a Latin letter and is no number. The search leaves row 1 alone, while the
    // repeat still steps one row, to 2.
    QTest::newRow("letters in a number: no search, repeat moves one row") << 0 << 1 << "INVNUM" << 1 << "1a"
                                                                          << ""
                                                                          << "" << 1 << 2;
    // "05.03.24" is read as 2024-03-05. From row 2 it finds note 1 at row 0, and the repeat goes
    // on to note 4 at row 3, which has the same date.
    QTest::newRow("date of two-digit year") << 0 << 1 << "DATA" << 2 << "05.03.24"
                                            << ""
                                            << "" << 0 << 3;
    // The window's own loop: a value that is no date ends a repeat one row further.
    QTest::newRow("impossible date") << 0 << 1 << "DATA" << 2 << "31.02.24"
                                     << ""
                                     << "" << 2 << 3;
    // Drawing sets of project 1: АР 1, гп 1, ГП 2, Гп 12.
    QTest::newRow("kind and mark, repeat goes on with both") << 2 << 3 << "DRAFT" << 0 << ""
                                                             << "ГП"
                                                             << "1" << 1 << 3;
    // In the row above, "ГП" with mark "1" finds "гп 1" at row 1, and the repeat skips "ГП 2" to
    // reach "Гп 12" at row 3. Here "КЖ" exists only in project 3, so the cursor stays on row 2.
    QTest::newRow("kind and mark no match") << 2 << 3 << "DRAFT" << 2 << ""
                                            << "КЖ"
                                            << "1" << 2 << 2;
    // With the cursor on NOMENCLATURA and no mark, "гп" finds "гп" at row 1 and the repeat finds
    // "ГП" at row 2, whatever the case.
    QTest::newRow("drawing set text alone") << 2 << 3 << "NOMENCLATURA" << 0 << "гп"
                                            << "ГП"
                                            << "" << 1 << 2;
}

// Drives one search_data row through "Поиск" and then "Повтор поиска". The scripted dialog fills
// all three edits before it accepts.
void TestSearchAndLists::search() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(QString, kindText);
    QFETCH(QString, markText);
    QFETCH(int, found);
    QFETCH(int, repeated);
    auto form = start();
    QVERIFY(form);
    TrDBGrid* grid = placeCursor(*form, page, kind, from, field);
    DataSet* ds = grid->dataModel()->dataSet();
    QCOMPARE(ds->currentRow(), from);
    // Records whether the kind and mark edits were visible, which must be so for the drawing-set
    // kind only.
    bool drawingEdits = false;
    (*m_ui)->expectDialog([&](QDialog& dialog) {
        auto& input = dynamic_cast<TSearchInputForm&>(dialog);
        drawingEdits = !input.Edit2->isHidden() && !input.Label3->isHidden();
        // An empty `text` accepts the value the dialog proposed from the current cell.
        input.SetText(text.isEmpty() ? input.Text() : text);
        input.Edit2->setText(kindText);
        input.Edit3->setText(markText);
        return int(QDialog::Accepted);
    });
    item(*form, u"Поиск")->trigger();
    // Zero pending proves the search dialog really opened and consumed the scripted answer.
    QCOMPARE((*m_ui)->pendingCount(), 0);
    QCOMPARE(drawingEdits, kind == int(ekDraft));
    QCOMPARE(ds->currentRow(), found);
    QVERIFY(item(*form, u"Повтор поиска\tF3")->isEnabled());
    item(*form, u"Повтор поиска\tF3")->trigger();
    QCOMPARE(ds->currentRow(), repeated);
    // After moving the cursor, the data set's controls must be enabled again.
    QVERIFY(!ds->controlsDisabled());
}

void TestSearchAndLists::searchBeforeAnyCellIsCurrent() {
    // A grid just shown has a current row but no current cell: the search
    // takes the first column shown, as a clerk pressing Ctrl+F expects.
    auto form = start();
    QVERIFY(form);
    form->SelectPage(pgNotes);
    form->SetCurrentKind(ekNote);
    TrDBGrid* grid = form->GridOfKind(ekNote);
    // Clearing the index reproduces a freshly shown grid that has a current row but no current
    // cell.
    grid->setCurrentIndex(QModelIndex());
    DataSet* ds = grid->dataModel()->dataSet();
    QVERIFY(ds->recordCount() > 1);
    // Walks the columns in display order and stops at the first one that is not hidden. That
    // column's value is what the dialog should propose.
    int order = -1;
    for (const int column : grid->columnOrder())
        if (!grid->isColumnHidden(column)) {
            order = column;
            break;
        }
    QVERIFY(order >= 0);
    const QString first = grid->fieldAt(order)->asString();
    QString shown;
    (*m_ui)->expectDialog([&](QDialog& dialog) {
        shown = dynamic_cast<TSearchInputForm&>(dialog).Text();
        // Only the proposed text is under test, so the dialog is cancelled.
        return int(QDialog::Rejected);
    });
    item(*form, u"Поиск")->trigger();
    QCOMPARE((*m_ui)->pendingCount(), 0);
    QCOMPARE(shown, first);
}

void TestSearchAndLists::positionSearch() {
    auto form = start();
    QVERIFY(form);
    // The POSIT column opens TSearchDraft2Form instead of the usual input form.
    TrDBGrid* grid = placeCursor(*form, pgPositions, ekPosition, 0, QStringLiteral("POSIT"));
    DataSet* ds = grid->dataModel()->dataSet();
    QString initial;
    (*m_ui)->expectDialog([&](QDialog& dialog) {
        auto& input = dynamic_cast<TSearchDraft2Form&>(dialog);
        initial = input.Text();
        input.SetText(QStringLiteral("2б"));
        return int(QDialog::Accepted);
    });
    item(*form, u"Поиск")->trigger();
    // The proposal is the POSIT value of row 0.
    QCOMPARE(initial, QStringLiteral("1а"));
    // "2б" finds "2б" at row 1.
    QCOMPARE(ds->currentRow(), 1);
    // "12б" holds "2б" too; then nothing further.
    item(*form, u"Повтор поиска\tF3")->trigger();
    QCOMPARE(ds->currentRow(), 2);
    item(*form, u"Повтор поиска\tF3")->trigger();
    QCOMPARE(ds->currentRow(), 2);
    // Another column of the positions is searched with the usual dialog.
    placeCursor(*form, pgPositions, ekPosition, 0, QStringLiteral("NAME"));
    (*m_ui)->expectDialog([](QDialog& dialog) {
        auto& input = dynamic_cast<TSearchInputForm&>(dialog);
        input.SetText(QStringLiteral("щит"));
        return int(QDialog::Accepted);
    });
    item(*form, u"Поиск")->trigger();
    // "щит" finds "Щит" at row 2 regardless of case.
    QCOMPARE(ds->currentRow(), 2);
    // Cancel forgets the value: the repeat does nothing.
    ds->first();
    (*m_ui)->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    item(*form, u"Поиск")->trigger();
    QVERIFY(form->State().SearchText.isEmpty());
    item(*form, u"Повтор поиска\tF3")->trigger();
    QCOMPARE(ds->currentRow(), 0);
}

// While the note's row is being edited, "Поиск" must open no dialog and record no call.
void TestSearchAndLists::noDialogWhileEditing() {
    auto form = start();
    QVERIFY(form);
    TrDBGrid* grid = placeCursor(*form, pgNotes, ekNote, 1, QStringLiteral("NOTE"));
    DataSet* ds = grid->dataModel()->dataSet();
    QVERIFY(SafeEdit(ds));
    item(*form, u"Поиск")->trigger();
    QCOMPARE((*m_ui)->calls().size(), 0);
    // Cancels the edit so the archive is left unchanged before cleanup.
    QVERIFY(SafeCancel(ds));
}

// ------------------------------------------------------------ all documents

void TestSearchAndLists::allDocuments_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("notes") << int(pgNotes) << int(ekNote) << 6;
    QTest::newRow("estimates") << int(pgSmets) << int(ekSmeta) << 3;
    QTest::newRow("drawing sets") << int(pgDrafts) << int(ekDraft) << 5;
    QTest::newRow("outgoing of this year") << int(pgLettersOut) << int(ekLetterOut) << 2;
    QTest::newRow("incoming of this year") << int(pgLettersIn) << int(ekLetterIn) << 2;
    QTest::newRow("protocols") << int(pgProtocols) << int(ekProtocol) << 3;
    QTest::newRow("projects: nothing") << int(pgNotes) << int(ekProject) << -1;
}

// Shows the all-documents list for one kind and checks how the menu items and tool buttons switch,
// and which data set the grid now shows.
void TestSearchAndLists::allDocuments() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(int, rows);
    auto form = start();
    QVERIFY(form);
    form->SelectPage(page);
    form->SetCurrentKind(kind);
    TDM* dm = form->DM();
    item(*form, u"Список всех документов")->trigger();
    QCOMPARE((*m_ui)->calls().size(), 0);
    // Once a list of all documents is shown, "Список всех документов" is disabled and "Перейти к
    // стройке" enabled, both in the menu and on the toolbar. For the project kind both stay as
    // they were.
    const bool all = rows >= 0;
    QCOMPARE(item(*form, u"Список всех документов")->isEnabled(), !all);
    QCOMPARE(item(*form, u"Перейти к стройке")->isEnabled(), all);
    QCOMPARE(form->ToolButton(QStringLiteral("Весь список док-ов"))->isEnabled(), !all);
    QCOMPARE(form->ToolButton(QStringLiteral("Перейти к стройке"))->isEnabled(), all);
    if (!all) {
        // For projects, the notes grid keeps its per-project data set.
        QCOMPARE(form->View().NGrid->dataModel()->dataSet(), static_cast<DataSet*>(dm->qNotes()));
        return;
    }
    DataSet* shown = form->GridOfKind(kind)->dataModel()->dataSet();
    QCOMPARE(shown->recordCount(), rows);
    // Notes, drawing sets and letters swap the grid's data set for an all-documents query. For
    // estimates the test checks the mode flag and that qSmets can no longer be modified. Protocols
    // only set their mode flag.
    switch (kind) {
    case ekNote:
        QCOMPARE(shown, static_cast<DataSet*>(dm->qNotesAll()));
        QVERIFY(!form->View().PanelNotes->isHidden());
        break;
    case ekSmeta:
        QVERIFY(form->State().AllSmetsMode);
        QVERIFY(!dm->qSmets()->canModify());
        break;
    case ekDraft:
        QCOMPARE(shown, static_cast<DataSet*>(dm->qDraftsAll()));
        break;
    case ekLetterOut:
        QCOMPARE(shown, dm->qLetterOutAll());
        // Showing all outgoing letters also checks "Показать детали элементов".
        QVERIFY(item(*form, u"Показать детали элементов")->isChecked());
        break;
    case ekLetterIn:
        QCOMPARE(shown, dm->qLetterInAll());
        break;
    case ekProtocol:
        QVERIFY(form->State().AllProtocolsMode);
        // The list of all protocols opens with the cursor on its last row: row 2 of 3.
        QCOMPARE(shown->currentRow(), rows - 1);
        break;
    default:
        break;
    }
}

void TestSearchAndLists::addingRefusedInAllLists_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::newRow("notes") << int(pgNotes) << int(ekNote);
    QTest::newRow("estimates") << int(pgSmets) << int(ekSmeta);
    QTest::newRow("drawing sets") << int(pgDrafts) << int(ekDraft);
}

// In a list of all documents, "Добавить" only tells the clerk to pick a build and a project, and
// the form stays in browse mode.
void TestSearchAndLists::addingRefusedInAllLists() {
    QFETCH(int, page);
    QFETCH(int, kind);
    auto form = start();
    QVERIFY(form);
    form->SelectPage(page);
    form->SetCurrentKind(kind);
    item(*form, u"Список всех документов")->trigger();
    (*m_ui)->expectMessage();
    item(*form, u"Добавить")->trigger();
    QCOMPARE((*m_ui)->calls().size(), 1);
    QCOMPARE((*m_ui)->calls().at(0).text, QStringLiteral("Выберите стройку и проект!"));
    QCOMPARE(form->EditMode(), emBrowse);
}

// ------------------------------------------------------------- go to build

void TestSearchAndLists::goToBuild_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("project"); // 0: not checked (letters, protocols)
    QTest::newRow("note of another build") << int(pgNotes) << int(ekNote) << "NOTEID" << 5 << 2 << 3;
    QTest::newRow("note of the current project") << int(pgNotes) << int(ekNote) << "NOTEID" << 2 << 1 << 1;
    QTest::newRow("estimate of another build") << int(pgSmets) << int(ekSmeta) << "SMETID" << 2 << 2 << 3;
    QTest::newRow("estimate of the current project")
        << int(pgSmets) << int(ekSmeta) << "SMETID" << 1 << 1 << 1;
    QTest::newRow("drawing set of another build")
        << int(pgDrafts) << int(ekDraft) << "DRAFTID" << 5 << 2 << 3;
    QTest::newRow("drawing set of the current project")
        << int(pgDrafts) << int(ekDraft) << "DRAFTID" << 3 << 1 << 1;
    QTest::newRow("outgoing letter") << int(pgLettersOut) << int(ekLetterOut) << "LETID" << 2 << 2 << 0;
    QTest::newRow("outgoing letter of the current build")
        << int(pgLettersOut) << int(ekLetterOut) << "LETID" << 1 << 1 << 0;
    QTest::newRow("incoming letter") << int(pgLettersIn) << int(ekLetterIn) << "LETVHID" << 2 << 2 << 0;
    QTest::newRow("protocol") << int(pgProtocols) << int(ekProtocol) << "ID" << 2 << 2 << 0;
    QTest::newRow("protocol of the current build")
        << int(pgProtocols) << int(ekProtocol) << "ID" << 1 << 1 << 0;
}

// Picks one document in the all list, goes to its build, and checks that the list, the modes and
// the commands are all back to per-project (or per-build) browsing.
void TestSearchAndLists::goToBuild() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, keyField);
    QFETCH(int, document);
    QFETCH(int, build);
    QFETCH(int, project);
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    form->SelectPage(page);
    form->SetCurrentKind(kind);
    item(*form, u"Список всех документов")->trigger();
    TrDBGrid* grid = form->GridOfKind(kind);
    DataSet* all = grid->dataModel()->dataSet();
    // A failed locate would mean the document is missing from the all list, and the rest of the
    // test would be meaningless.
    QVERIFY(all->locate(keyField, document));
    item(*form, u"Перейти к стройке")->trigger();
    // Going to a build asks nothing of the clerk.
    QCOMPARE((*m_ui)->calls().size(), 0);
    QCOMPARE(key(dm->qBuilds(), "BUILDID"), build);
    if (project)
        QCOMPARE(key(dm->qProjects(), "PROJID"), project);
    // The page is back on its per-project (per-build) list, on the document.
    DataSet* shown = grid->dataModel()->dataSet();
    QVERIFY(shown->isActive());
    QCOMPARE(key(shown, qPrintable(keyField)), document);
    TPageSetup& pages = form->Pages();
    QVERIFY(!pages.NotesShowAll() && !pages.DraftsShowAll() && !pages.LettersOutShowAll() &&
            !pages.LettersInShowAll());
    QVERIFY(!form->State().AllSmetsMode && !form->State().AllProtocolsMode);
    QVERIFY(item(*form, u"Список всех документов")->isEnabled());
    QVERIFY(!item(*form, u"Перейти к стройке")->isEnabled());
    // Notes get their order back when the per-project list returns. Exactly one visible "Заказ"
    // label must be on the panel.
    if (kind == ekNote) {
        // The per-project notes have their order again.
        int orderLabels = 0;
        for (const QLabel* label : form->View().PanelNotes->findChildren<QLabel*>())
            if (label->text() == u"Заказ") {
                ++orderLabels;
                QVERIFY(!label->isHidden());
            }
        QCOMPARE(orderLabels, 1);
    }
}

// Note 5 belongs to project 3 of build 2. That project is deleted after the all list has been
// loaded.
void TestSearchAndLists::goToBuildOfGoneProject() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    form->SelectPage(pgNotes);
    form->SetCurrentKind(ekNote);
    item(*form, u"Список всех документов")->trigger();
    QVERIFY(dm->qNotesAll()->locate(QStringLiteral("NOTEID"), 5));
    // Another clerk removes the note's project meanwhile.
    m_fx.archive().exec(QStringLiteral("DELETE FROM PROJECTS WHERE PROJID = 3"));
    item(*form, u"Перейти к стройке")->trigger();
    // The move does not happen: build 1 and project 1 stay current, the notes still show all
    // documents on note 5, and the commands keep their all-list state.
    QCOMPARE(key(dm->qBuilds(), "BUILDID"), 1);
    QCOMPARE(key(dm->qProjects(), "PROJID"), 1);
    QVERIFY(form->Pages().NotesShowAll());
    QCOMPARE(key(dm->qNotesAll(), "NOTEID"), 5);
    QVERIFY(item(*form, u"Перейти к стройке")->isEnabled());
    QVERIFY(!item(*form, u"Список всех документов")->isEnabled());
}

void TestSearchAndLists::goToBuildFromLetterOfAnotherYear() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    form->SelectPage(pgLettersOut);
    form->SetCurrentKind(ekLetterOut);
    // The letters of last year, as "Показать док-ты за год..." shows them.
    platform::db::Query* letters = dm->qLetterOutAll();
    letters->close();
    letters->paramByName(QStringLiteral("Data1")).setValue(QDate(m_year - 1, 1, 1));
    letters->paramByName(QStringLiteral("Data2")).setValue(QDate(m_year - 1, 12, 31));
    letters->open();
    v.DSLetIsh->setDataSet(letters);
    form->UpdateAllDocsCommands(true);
    // LETID 3 is last year's letter of build 2.
    QVERIFY(letters->locate(QStringLiteral("LETID"), 3));
    item(*form, u"Перейти к стройке")->trigger();
    // Back at build 2, the per-build query shows letter 3 even though it falls outside the current
    // year.
    QCOMPARE(key(dm->qBuilds(), "BUILDID"), 2);
    DataSet* shown = v.LetIshGrid->dataModel()->dataSet();
    QCOMPARE(shown, static_cast<DataSet*>(v.qLetterOutByBuild.get()));
    QCOMPARE(key(shown, "LETID"), 3);
}

// The all-estimates list is read-only; back at a project the estimates are
// the live joined statement again, whose posts write SMETS2 alone.
void TestSearchAndLists::estimatesBackToLiveStatement() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    form->SelectPage(pgSmets);
    form->SetCurrentKind(ekSmeta);
    item(*form, u"Список всех документов")->trigger();
    // While all estimates are shown, qSmets refuses modification.
    QVERIFY(!dm->qSmets()->canModify());
    QVERIFY(dm->qSmets()->locate(QStringLiteral("SMETID"), 2));
    item(*form, u"Перейти к стройке")->trigger();
    TRQuery* smets = dm->qSmets();
    // After going to estimate 2's build, the same query accepts edits again and still sits on
    // estimate 2.
    QVERIFY(smets->canModify());
    QCOMPARE(key(smets, "SMETID"), 2);
    QVERIFY(SafeEdit(smets));
    smets->fieldByName(QStringLiteral("SMETA"))->setValue(QStringLiteral("Смета гаража, изм."));
    // Posts the changed name and locates the row again by SMETID.
    QVERIFY(PostAndLocate(smets, QStringLiteral("SMETID")));
    // The new name reaches SMETS2. The next two checks show that PROJID and the project's BUILDID,
    // both joined in, keep their stored values.
    QCOMPARE(m_fx.archive().scalar(QStringLiteral("SELECT SMETA FROM SMETS2 WHERE SMETID = 2")),
             QStringLiteral("Смета гаража, изм."));
    QCOMPARE(m_fx.archive().scalar(QStringLiteral("SELECT PROJID FROM SMETS2 WHERE SMETID = 2")),
             QStringLiteral("3"));
    QCOMPARE(m_fx.archive().scalar(QStringLiteral("SELECT BUILDID FROM PROJECTS WHERE PROJID = 3")),
             QStringLiteral("2"));
}

// A double click in a per-project list only switches the two commands.
void TestSearchAndLists::doubleClickInProjectList() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    form->SelectPage(pgNotes);
    form->SetCurrentKind(ekNote);
    // Puts the commands into their all-list state first, so the switch back made by the double
    // click can be seen.
    form->UpdateAllDocsCommands(true);
    QVERIFY(dm->qNotes()->locate(QStringLiteral("NOTEID"), 2));
    // Note 2 is row 1 of project 1's notes, where the locate has just put the cursor.
    Q_EMIT v.NGrid->doubleClicked(v.NGrid->dataModel()->index(1, 0));
    QVERIFY(item(*form, u"Список всех документов")->isEnabled());
    QVERIFY(!item(*form, u"Перейти к стройке")->isEnabled());
    // BackToBuildList is set, and the grid, its row and the current build all stay as they were.
    QVERIFY(form->State().BackToBuildList);
    QCOMPARE(v.NGrid->dataModel()->dataSet(), static_cast<DataSet*>(dm->qNotes()));
    QCOMPARE(key(dm->qNotes(), "NOTEID"), 2);
    QCOMPARE(key(dm->qBuilds(), "BUILDID"), 1);
    // In the list of all notes the double click goes to the build.
    item(*form, u"Список всех документов")->trigger();
    // Note 6 belongs to project 2 of build 2.
    QVERIFY(dm->qNotesAll()->locate(QStringLiteral("NOTEID"), 6));
    // Double-clicks the row the locate chose. That moves to build 2 and project 2 and keeps note 6
    // current in the grid.
    Q_EMIT v.NGrid->doubleClicked(v.NGrid->dataModel()->index(dm->qNotesAll()->currentRow(), 0));
    QCOMPARE(key(dm->qBuilds(), "BUILDID"), 2);
    QCOMPARE(key(dm->qProjects(), "PROJID"), 2);
    QCOMPARE(key(v.NGrid->dataModel()->dataSet(), "NOTEID"), 6);
}

void TestSearchAndLists::inventoryList() {
    auto form = start();
    QVERIFY(form);
    QList<int> opened;
    // Swaps the real opener for one that only records the page it is given. cleanup() restores
    // nullptr.
    TSearchAndLists::InventoryListOpener() = [&opened](TMainForm&, int page) {
        opened << page;
    };
    // Triggers the command once on each page from pgNotes to pgProtocols. The opener must receive
    // the pages 0 to 3, in that order.
    for (int page = pgNotes; page <= pgProtocols; ++page) {
        form->SelectPage(page);
        item(*form, u"Список инв.№ и наименований")->trigger();
    }
    QCOMPARE(opened, (QList<int>{0, 1, 2, 3}));
}

ARCHIVE_TEST_MAIN(TestSearchAndLists)
#include "tst_searchandlists.moc"
