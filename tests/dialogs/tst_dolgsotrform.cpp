// The employees' debts window: the current employee's notes, recording an
// issue (values bound, number and date checked, a missing note told), the
// scratch record that never reaches the notes, removals, the department,
// the search on the active grid, the placement and the spreadsheet of debts.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "reports/ArchiveReports.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/DolgSotrForm.h"
#include "ui/dialogs/SearchInputForm.h"
#include "ui/dialogs/TableForm.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using platform::db::DataSet;

// Tests the employees' debts dialog against two temporary Firebird-style databases, the archive
// with NOTES and the reference base with SOTRUD and OTDEL, opened once through TDM. Before every
// test, init empties the settings store and all three tables and reseeds the same rows, so no test
// sees another's edits. Each window comes from show(), which pins Today to 1 April 2024, so every
// default date the window fills in is known. Message boxes, confirmations and child dialogs are
// answered by expectations queued on the ScriptedInteraction scope before the action that raises
// them, and calls() is checked afterwards. The spreadsheet tests call BuildDebtsSheet and
// SheetWriter directly, with no window shown.
class TestDolgSotrForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsCurrentEmployeesNotes();
    void save_data();
    void save();
    void closeWhileAdding();
    void removeOne();
    void removeAll_data();
    void removeAll();
    void department();
    void searchOnActiveGrid();
    void placement();
    void placementHeightRule();
    void spreadsheet();
    void printedBook();

private:
    // NOTES 1 to 3 as "LOCATION:LOC_FIO:DATE_VYD;...".
    QString issued();
    std::unique_ptr<TDolgSotrForm> show();

    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

// Runs once for the whole class. The Russian default locale is set before anything opens. Both
// schema scripts are run, and TDM must then open the pair with OpenOk; a failure here stops every
// test in the class.
void TestDolgSotrForm::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
}

// Runs before every test. The registry store is cleared so placement starts from defaults. SOTRUD,
// OTDEL and NOTES are emptied and refilled, so removals, saves and department changes made by an
// earlier test never leak into the next one.
void TestDolgSotrForm::init() {
    TRegistrySettings::OpenStore()->clear();
    m_sprav->exec(QStringLiteral("DELETE FROM SOTRUD"));
    m_sprav->exec(QStringLiteral("DELETE FROM OTDEL"));
    m_archive->exec(QStringLiteral("DELETE FROM NOTES"));
    // Employees 10 and 30 belong to department 1 and employee 20 to department 2. Employees 40 and
    // 50 point at department 99, which has no OTDEL row. Employee 20's name carries an apostrophe
    // (doubled here for SQL) and double quotes, so saving under that name exercises quoting.
    for (const char* sql :
         {"INSERT INTO OTDEL (OTDELID, OTDEL) VALUES (1, 'Отдел один')",
          "INSERT INTO OTDEL (OTDELID, OTDEL) VALUES (2, 'Отдел два')",
          "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (10, 1, 101, 'Алексеев')",
          "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (20, 2, 202, 'О''Нил \"мл\"')",
          "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (30, 1, 303, 'Борисов')",
          // Listed in the spreadsheet, not in the window (no such department).
          "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (40, 99, 404, 'Без отдела')",
          "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (50, 99, 505, '')"})
        m_sprav->exec(QString::fromUtf8(sql));
    // Notes 1 and 3 share inventory number 100, so a save of 100 reaches both. Note 2 has only a
    // date. Notes 1 to 3 have no LOCATION, and issued() watches exactly these three. Notes 4 and 5
    // are employee 10's debts, note 6 is employee 20's, note 7 is employee 40's, and note 8 is
    // employee 50's.
    for (const char* sql :
         {"INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE) VALUES (1, 1, 100, 'Записка 100')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, DATE_VYD) VALUES (2, 1, 101, 'Записка 101', "
          "'2020-01-01')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE) VALUES (3, 1, 100, 'Записка 100, второй том')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, LOCATION, LOC_FIO, DATE_VYD) VALUES (4, 1, 200, "
          "'Долг Алексеева', 10, 'Алексеев', '2024-01-15')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, LOCATION, LOC_FIO) VALUES (5, 1, 201, '', 10, "
          "'Алексеев')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, LOCATION, LOC_FIO, DATE_VYD) VALUES (6, 1, 150, "
          "'Долг Нила', 20, 'Нил', '2024-02-01')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, LOCATION) VALUES (7, 1, 300, 'Долг без отдела', "
          "40)",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, LOCATION) VALUES (8, 1, 400, 'Без имени', 50)"})
        m_archive->exec(QString::fromUtf8(sql));
    // A fresh scope for each test holds that test's queued answers and recorded calls.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

// The scope is dropped after each test, so unused expectations or recorded calls never carry into
// the next test.
void TestDolgSotrForm::cleanup() {
    m_ui.reset();
}

// Nulls become '-', and the three notes are joined in NOTEID order. The seeded state reads
// "-:-:-;-:-:2020-01-01;-:-:-". After employee 10 saves number 100 on 05.03.24, it reads
// "10:Алексеев:2024-03-05;-:-:2020-01-01;10:Алексеев:2024-03-05".
QString TestDolgSotrForm::issued() {
    QStringList parts;
    for (const QStringList& row : m_archive->select(QStringLiteral(
             "SELECT COALESCE(CAST(LOCATION AS VARCHAR(10)), '-') || ':' || COALESCE(TRIM(LOC_FIO), '-') || "
             "':' "
             "|| COALESCE(CAST(DATE_VYD AS VARCHAR(10)), '-') FROM NOTES WHERE NOTEID <= 3 ORDER BY NOTEID")))
        parts << row.value(0);
    return parts.join(u';');
}

// Today is replaced before show(), so the date the window puts into a new debt is always
// 01.04.2024. The owning pointer destroys the window when the test leaves its scope.
std::unique_ptr<TDolgSotrForm> TestDolgSotrForm::show() {
    auto form = std::make_unique<TDolgSotrForm>(*m_dm);
    form->Today = [] {
        return QDate(2024, 4, 1);
    };
    form->show();
    return form;
}

// From the first showing the list holds the notes of the employee shown first.
void TestDolgSotrForm::showsCurrentEmployeesNotes() {
    auto form = show();
    // Only three employees are listed. Employee 10 comes first, and its notes 4 and 5 make the two
    // debts.
    QCOMPARE(form->Employees()->recordCount(), 3);
    QCOMPARE(form->Employees()->fieldByName(QStringLiteral("SOTRID"))->asInteger(), 10);
    QCOMPARE(form->Debts()->recordCount(), 2);
    QCOMPARE(form->OtdelNameEdit->text(), QStringLiteral("Отдел один"));
    QVERIFY(form->DetailPanel->isHidden());
    // Moving the employee cursor to 20 reloads the debts, leaving only note 6 (number 150), and
    // refreshes the department name.
    QVERIFY(form->Employees()->locate(QStringLiteral("SOTRID"), 20));
    QCOMPARE(form->Debts()->recordCount(), 1);
    QCOMPARE(form->Debts()->fieldByName(QStringLiteral("INVNUM"))->asInteger(), 150);
    QCOMPARE(form->OtdelNameEdit->text(), QStringLiteral("Отдел два"));
}

// The before value is the untouched state of notes 1 to 3. In the "date empty" row, note 2 keeps
// its 2020-01-01. In the "name with quotes" row, no date is typed, so notes 1 and 3 keep a null
// date ("-") while taking employee 20's name as stored. Every rejected row expects exactly one
// message and no change.
void TestDolgSotrForm::save_data() {
    QTest::addColumn<int>("employee");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date"); // "*": as the window put it
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    const QString before = QStringLiteral("-:-:-;-:-:2020-01-01;-:-:-");
    QTest::newRow("date given: every note of the number")
        << 10 << "100"
        << "05.03.24"
        << ""
        << "10:Алексеев:2024-03-05;-:-:2020-01-01;10:Алексеев:2024-03-05";
    QTest::newRow("today's date as put") << 10 << "101"
                                         << "*"
                                         << ""
                                         << "-:-:-;10:Алексеев:2024-04-01;-:-:-";
    QTest::newRow("four-digit year") << 10 << "101"
                                     << "06.03.2024"
                                     << ""
                                     << "-:-:-;10:Алексеев:2024-03-06;-:-:-";
    QTest::newRow("date empty: the date stays") << 10 << "101"
                                                << ""
                                                << ""
                                                << "-:-:-;10:Алексеев:2020-01-01;-:-:-";
    QTest::newRow("impossible date") << 10 << "100"
                                     << "31.02.05"
                                     << "Неверная дата выдачи: 31.02.05" << before;
    QTest::newRow("no such note") << 10 << "999"
                                  << "05.03.24"
                                  << "Пояснительная записка с инв. № 999 не найдена!" << before;
    QTest::newRow("number with SQL") << 10 << "1 or 1=1"
                                     << "05.03.24"
                                     << "Неверный инв. номер: 1 or 1=1" << before;
    QTest::newRow("number empty") << 10 << ""
                                  << "05.03.24"
                                  << "Неверный инв. номер: " << before;
    QTest::newRow("name with quotes") << 20 << "100"
                                      << ""
                                      << ""
                                      << "20:О'Нил \"мл\":-;-:-:2020-01-01;20:О'Нил \"мл\":-";
}

// The full add-and-save path. The employee is selected and NAddDebt enters adding mode, which
// shows the panel, unlocks the number, locks the personnel number and name, and fills the date
// with Today. Then the number is typed, optionally a date, and NSave is triggered.
void TestDolgSotrForm::save() {
    QFETCH(int, employee);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, after);
    auto form = show();
    QVERIFY(form->Employees()->locate(QStringLiteral("SOTRID"), employee));
    QVERIFY(form->InvNumEdit->isReadOnly());
    form->NAddDebt->trigger();
    QVERIFY(form->Adding());
    QVERIFY(!form->DetailPanel->isHidden());
    QVERIFY(!form->InvNumEdit->isReadOnly());
    QVERIFY(!form->TabNomEdit->isEnabled() && !form->FioEdit->isEnabled());
    QCOMPARE(TGridSearch::ParseDate(form->DateVydEdit->text()), QDate(2024, 4, 1));
    form->InvNumEdit->setText(number);
    // "*" leaves the date the window filled in, 01.04.2024.
    if (date != u"*")
        form->DateVydEdit->setText(date);
    // The message is raised inside NSave, so its answer must be queued before the trigger.
    if (!message.isEmpty())
        (*m_ui)->expectMessage();
    form->NSave->trigger();
    QCOMPARE(issued(), after);
    // On success no message is shown, adding mode ends, the panel hides, the locked fields come
    // back, and the number is read-only again.
    if (message.isEmpty()) {
        QCOMPARE((*m_ui)->calls().size(), 0);
        QVERIFY(!form->Adding());
        QVERIFY(form->DetailPanel->isHidden());
        QVERIFY(form->TabNomEdit->isEnabled() && form->FioEdit->isEnabled());
        QVERIFY(form->InvNumEdit->isReadOnly());
        // The list shows the new debt.
        QVERIFY(form->Debts()->locate(QStringLiteral("INVNUM"), number.toInt()));
    } else {
        // On failure the window stays in adding mode with the typed number intact, so the user can
        // correct it.
        QCOMPARE((*m_ui)->calls().size(), 1);
        QCOMPARE((*m_ui)->calls().at(0).text, message);
        // The panel stays with what was typed.
        QVERIFY(form->Adding());
        QVERIFY(!form->DetailPanel->isHidden());
        QCOMPARE(form->InvNumEdit->text(), number);
    }
    // Saving only updates existing notes; in every row, accepted or rejected, no note is added.
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")), QStringLiteral("8"));
}

// Whatever closes the window, the scratch record never becomes a note.
void TestDolgSotrForm::closeWhileAdding() {
    // Two passes: closing straight from adding mode, and cancelling first and then closing. Both
    // must leave eight notes and notes 1 to 3 untouched.
    for (bool cancelFirst : {false, true}) {
        auto form = show();
        form->NAddDebt->trigger();
        form->InvNumEdit->setText(QStringLiteral("100"));
        if (cancelFirst) {
            form->NCancel->trigger();
            QVERIFY(!form->Adding());
            QVERIFY(form->DetailPanel->isHidden());
        }
        form->reject();
        // The window is destroyed before the database is read, so anything done on close or
        // destruction is already visible to the check.
        form.reset();
        QCOMPARE(m_archive->scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")), QStringLiteral("8"));
        QCOMPARE(issued(), QStringLiteral("-:-:-;-:-:2020-01-01;-:-:-"));
    }
}

// Removing one debt asks nothing (no recorded calls). It clears LOCATION, LOC_FIO and DATE_VYD of
// note 4 only; the null LOCATION reads as 0 through COALESCE, hence "0:-:-". Note 5 stays with
// employee 10, and the list drops from 2 to 1.
void TestDolgSotrForm::removeOne() {
    auto form = show();
    QVERIFY(form->Debts()->locate(QStringLiteral("NOTEID"), 4));
    form->NRemoveDebt->trigger();
    QCOMPARE((*m_ui)->calls().size(), 0);
    QCOMPARE(m_archive->scalar(QStringLiteral(
                 "SELECT COALESCE(LOCATION, 0) || ':' || TRIM(COALESCE(LOC_FIO, '-')) || ':' || "
                 "COALESCE(CAST(DATE_VYD AS VARCHAR(10)), '-') FROM NOTES WHERE NOTEID = 4")),
             QStringLiteral("0:-:-"));
    QCOMPARE(form->Debts()->recordCount(), 1);
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT LOCATION FROM NOTES WHERE NOTEID = 5")),
             QStringLiteral("10"));
}

void TestDolgSotrForm::removeAll_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

// The confirmation is answered ok or not. Its caption and text are checked. OK frees both of
// employee 10's notes, and Cancel keeps both. Note 6 of employee 20 keeps LOCATION 20 in either
// case.
void TestDolgSotrForm::removeAll() {
    QFETCH(bool, ok);
    auto form = show();
    (*m_ui)->expectConfirm(ok);
    form->NRemoveAll->trigger();
    QCOMPARE((*m_ui)->calls().size(), 1);
    QCOMPARE((*m_ui)->calls().at(0).caption, QStringLiteral("Задолжености"));
    QCOMPARE((*m_ui)->calls().at(0).text, QStringLiteral("Вы действительно хотите убрать все задолжености?"));
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES WHERE LOCATION = 10")),
             ok ? QStringLiteral("0") : QStringLiteral("2"));
    QCOMPARE(form->Debts()->recordCount(), ok ? 0 : 2);
    // The other employees keep theirs.
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT LOCATION FROM NOTES WHERE NOTEID = 6")),
             QStringLiteral("20"));
}

void TestDolgSotrForm::department() {
    auto form = show();
    (*m_ui)->expectDialog([](QDialog& dialog) {
        auto* table = dynamic_cast<TTableForm*>(&dialog);
        if (!table || !table->DS->dataSet() || !table->DS->dataSet()->locate(QStringLiteral("OTDELID"), 2))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    });
    form->OtdelButton->click();
    // The choice is written to SOTRUD, the cursor stays on employee 10, and both the OTDEL field
    // and the name edit show the new department.
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT OTDELID FROM SOTRUD WHERE SOTRID = 10")),
             QStringLiteral("2"));
    QCOMPARE(form->Employees()->fieldByName(QStringLiteral("SOTRID"))->asInteger(), 10);
    QCOMPARE(form->Employees()->fieldByName(QStringLiteral("OTDEL"))->asString(),
             QStringLiteral("Отдел два"));
    QCOMPARE(form->OtdelNameEdit->text(), QStringLiteral("Отдел два"));
}

void TestDolgSotrForm::searchOnActiveGrid() {
    auto form = show();
    // The search works on the focused grid, so the window must be active and the employee grid
    // focused, with its current cell in the FIO column.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TrDBGrid* grid = form->DBGridSotr;
    grid->setCurrentIndex(grid->dataModel()->index(0, grid->columnOfField(QStringLiteral("FIO"))));
    grid->setFocus();
    (*m_ui)->expectDialog([](QDialog& dialog) {
        // The typed "нил" finds "О'Нил \"мл\"" (employee 20) even though the letter case differs,
        // and the debts follow to that employee.
        dynamic_cast<TSearchInputForm&>(dialog).SetText(QStringLiteral("нил"));
        return int(QDialog::Accepted);
    });
    form->NSearch->trigger();
    QCOMPARE((*m_ui)->calls().size(), 1);
    QCOMPARE(form->Employees()->fieldByName(QStringLiteral("SOTRID"))->asInteger(), 20);
    QCOMPARE(form->Debts()->recordCount(), 1);
    // Without a grid in focus the keys search nothing.
    form->InvNumEdit->setFocus();
    form->NSearch->trigger();
    // The count stays 1: no search dialog was opened the second time.
    QCOMPARE((*m_ui)->calls().size(), 1);
}

void TestDolgSotrForm::placement() {
    // Window geometry sits under PlacementKey, and the panel height sits under a "\DetailPanel"
    // subkey of the same path.
    const QString path = PlacementKey(QStringLiteral("DolgSotrForm"));
    {
        TRegistrySettings settings;
        settings.WriteInteger(path, QStringLiteral("Top"), 40);
        settings.WriteInteger(path, QStringLiteral("Left"), 30);
        settings.WriteInteger(path, QStringLiteral("Width"), 700);
        settings.WriteInteger(path, QStringLiteral("Height"), 500);
        settings.WriteInteger(path + QStringLiteral("\\DetailPanel"), QStringLiteral("Height"), 120);
    }
    auto form = show();
    QCOMPARE(form->size(), QSize(700, 500));
    QCOMPARE(form->PanelHeight(), 120);
    // NDetail toggles the panel: the first trigger shows it and the second hides it again.
    form->NDetail->trigger();
    QVERIFY(!form->DetailPanel->isHidden());
    form->NDetail->trigger();
    QVERIFY(form->DetailPanel->isHidden());
    form->resize(800, 600);
    // The sizes are read back right after reject, while the window still exists, so placement is
    // written on reject. The panel height is kept at 120 even though the panel ended hidden.
    form->reject();
    TRegistrySettings settings;
    QCOMPARE(settings.ReadInteger(path, QStringLiteral("Width"), 0), 800);
    QCOMPARE(settings.ReadInteger(path, QStringLiteral("Height"), 0), 600);
    QCOMPARE(settings.ReadInteger(path + QStringLiteral("\\DetailPanel"), QStringLiteral("Height"), 0), 120);
}

// A panel too high for the window takes a third of it; without a key the panel is 100 high.
void TestDolgSotrForm::placementHeightRule() {
    {
        // With the store empty, the window opens at 864 by 666 and the panel at its default height
        // of 100.
        auto form = show();
        QCOMPARE(form->size(), QSize(864, 666));
        QCOMPARE(form->PanelHeight(), 100);
    }
    const QString path = PlacementKey(QStringLiteral("DolgSotrForm"));
    {
        TRegistrySettings settings;
        settings.WriteInteger(path, QStringLiteral("Top"), 10);
        settings.WriteInteger(path, QStringLiteral("Left"), 10);
        settings.WriteInteger(path, QStringLiteral("Width"), 864);
        settings.WriteInteger(path, QStringLiteral("Height"), 300);
        // A stored panel height of 280 does not fit a window 300 high, so it is cut to about a
        // third, near 100; the range allows for margins.
        settings.WriteInteger(path + QStringLiteral("\\DetailPanel"), QStringLiteral("Height"), 280);
    }
    auto form = show();
    QCOMPARE(form->height(), 300);
    QVERIFY(form->PanelHeight() < 110 && form->PanelHeight() > 80);
}

void TestDolgSotrForm::spreadsheet() {
    // Built straight from TDM and a fixed date, so no window is involved. Text is found in row 1
    // column 2, headers in row 2, and data from row 3.
    const TDebtsSheet sheet = TDolgSotrForm::BuildDebtsSheet(*m_dm, QDate(2024, 4, 1));
    auto text = [&sheet](int row, int column) {
        const TDebtsSheet::Cell* cell = sheet.At(row, column);
        return cell ? cell->Value.toString() : QStringLiteral("<none>");
    };
    QCOMPARE(text(1, 2), QStringLiteral("   Задолженность сотрудников по ПЗ  на  01.04.2024"));
    QCOMPARE(text(2, 1), QStringLiteral("Инв №"));
    QCOMPARE(text(2, 2), QStringLiteral("Наименование"));
    QCOMPARE(text(2, 3), QStringLiteral("Дата выдачи"));
    // Employees by name, one empty row after each; a note without a name is left out.
    const QString none = QStringLiteral("<none>");
    const QList<QStringList> rows = {
        {none, "Алексеев", none},     {"200", "Долг Алексеева", "15.01.2024"}, {none, none, none},
        {none, "Без отдела", none},   {"300", "Долг без отдела", ""},          {none, none, none},
        {none, "О'Нил \"мл\"", none}, {"150", "Долг Нила", "01.02.2024"}};
    // Eight rows starting at row 3 fill rows 3 to 10. Employee 30, who has no debts, never
    // appears.
    for (int i = 0; i < rows.size(); ++i)
        for (int column = 1; column <= 3; ++column)
            QCOMPARE(text(3 + i, column), rows[i][column - 1]);
    // The employee row is bold and the debt name wraps. The inventory number is stored as a
    // number, not as text.
    QVERIFY(sheet.At(3, 2)->Bold);
    QVERIFY(sheet.At(4, 2)->Wrap);
    QCOMPARE(sheet.At(4, 1)->Value.toInt(), 200);
    // No cell goes past row 10. Number 201 (note 5, empty NOTE) and 400 (employee 50, empty name)
    // are nowhere in the sheet.
    for (const TDebtsSheet::Cell& cell : sheet.Cells) {
        QVERIFY(cell.Row <= 10);
        QVERIFY(cell.Value.toString() != u"201");
        QVERIFY(cell.Value.toString() != u"400");
    }
}

void TestDolgSotrForm::printedBook() {
    // "Печать" as the clerk gets it: the file written, opened, and read back.
    QTemporaryDir dir;
    // The writer saves into the journal folder, pointed here at the temporary directory and reset
    // to empty afterwards.
    SetJournalFolder(dir.path());
    const TDebtsSheet sheet = TDolgSotrForm::BuildDebtsSheet(*m_dm, QDate(2024, 4, 1));
    QString path;
    {
        ScriptedInteractionScope ui;
        // The request to open the written file is answered and recorded, which is how the test
        // learns the file's path. SheetWriter() returns a callable taking the sheet and a parent
        // widget.
        ui->expectOpenPath();
        QVERIFY(TDolgSotrForm::SheetWriter()(sheet, nullptr));
        path = ui->last().path;
    }
    SetJournalFolder(QString());
    QVERIFY(path.startsWith(dir.path()));
    XlsxReader book;
    // The file is read back as xlsx. The checks cover the title font (bold italic, 12) and the
    // header style (bold, wrapped, size 9, centred, top-aligned).
    QVERIFY2(book.load(path), qPrintable(book.error()));
    QCOMPARE(book.value(1, 2), QStringLiteral("   Задолженность сотрудников по ПЗ  на  01.04.2024"));
    const XlsxCell title = book.cell(1, 2);
    QVERIFY(title.bold && title.italic);
    QCOMPARE(title.fontSize, 12.0);
    const XlsxCell header = book.cell(2, 2);
    QVERIFY(header.bold && header.wrap);
    QCOMPARE(header.fontSize, 9.0);
    QCOMPARE(header.hAlign, QStringLiteral("center"));
    QCOMPARE(header.vAlign, QStringLiteral("top"));
    QCOMPARE(book.rowValues(4), (QStringList{QStringLiteral("200"), QStringLiteral("Долг Алексеева"),
                                             QStringLiteral("15.01.2024")}));
    // The number is stored as a numeric cell, data text is size 10, row 5 is a blank spacer row,
    // and the last used row is 10, as in the sheet.
    QVERIFY(book.cell(4, 1).isNumber);
    QCOMPARE(book.cell(4, 2).fontSize, 10.0);
    QVERIFY(book.rowValues(5).isEmpty());
    QCOMPARE(book.lastRow(), 10);
    // Page margins are stored in inches: 30 and 40 points divided by 72. Row 2 repeats on every
    // printed page, and pages fit 1 wide by up to 50 tall.
    QVERIFY(qAbs(book.leftMargin - 30.0 / 72) < 1e-3 && qAbs(book.topMargin - 40.0 / 72) < 1e-3);
    QVERIFY(book.printGridlines);
    QVERIFY(book.printTitles.endsWith(QStringLiteral("$2:$2")));
    QCOMPARE(book.fitToWidth, 1);
    QCOMPARE(book.fitToHeight, 50);
    QVERIFY(qAbs(book.columnWidth(2) - 75) < 1);
    QVERIFY(qAbs(book.columnWidth(1) - 6) < 1);

    // A folder that cannot be made: the error window, nothing opened.
    QFile blocker(dir.filePath(QStringLiteral("файл")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetJournalFolder(dir.filePath(QStringLiteral("файл/Журналы")));
    {
        ScriptedInteractionScope ui;
        ui->expectError();
        // The writer then returns false after exactly one error call, and no open request is made.
        QVERIFY(!TDolgSotrForm::SheetWriter()(sheet, nullptr));
        QCOMPARE(ui->calls().size(), 1);
    }
    SetJournalFolder(QString());
}

ARCHIVE_TEST_MAIN(TestDolgSotrForm)
#include "tst_dolgsotrform.moc"
