// The dictionaries of chief engineers, employees, departments and
// organizations on real reference and archive databases: what they list,
// their modes and buttons, saving (where the cursor ends, what is written,
// what the server refuses), selection mode through the entry points the main
// window calls, and the rights of each role.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/dialogs/GipForm.h"
#include "ui/dialogs/OrganizationForm.h"
#include "ui/dialogs/OtdelForm.h"
#include "ui/dialogs/SearchInputForm.h"
#include "ui/dialogs/SotrudForm.h"
#include "widgets/DBGrid.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace platform::db;
using platform::widgets::DBGrid;

// Exercises the four dictionary windows TGipForm, TSotrudForm, TOtdelForm and TOrganizationForm.
// Each is either constructed directly on the data module's databases or opened through SelectGip,
// ShowGips, SelectSotrud, SelectOtdel or SelectOrganization, whose windows are answered by
// play<Form> handlers queued on a ScriptedInteractionScope before the call. initTestCase creates
// both databases once, adds triggers that raise REFUSED for chosen values, and opens one TDM on
// them. Before each test, init reseeds engineers, departments, employees and organizations, clears
// stored settings and grants urFull; cleanup revokes the role. Errors the windows show are
// expected with expectError before the step that raises them, then read back through last().
Q_DECLARE_METATYPE(TUserRole)

namespace {

// Answers a dictionary window: shows it, lets `play` act, returns its result.
template <class Form>
ScriptedInteraction::DialogHandler play(std::function<void(Form&)> act) {
    return [act](QDialog& dialog) {
        // qobject_cast checks the window's type, so a handler queued for one form fails the test
        // instead of acting on some other window.
        auto* form = qobject_cast<Form*>(&dialog);
        if (!form) {
            // qFail only records the failure; returning Rejected lets the entry point under test
            // finish.
            QTest::qFail("another window than expected", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        form->show();
        act(*form);
        return form->result();
    };
}

QStringList columnValues(DataSet* ds, const QString& field) {
    // Reads one field row by row through valueAt, in the dataset's order, as strings. A NULL reads
    // as an empty string, as for the employee without a department, and an empty dataset gives an
    // empty list.
    QStringList values;
    const int rows = ds->recordCount();
    for (int row = 0; row < rows; ++row)
        values << ds->valueAt(row, ds->fieldByName(field)).toString();
    return values;
}

// A search answered with `text`.
ScriptedInteraction::DialogHandler searchFor(const QString& text) {
    return [text](QDialog& dialog) {
        // The cast assumes the search window. Its text is cleared first so leftover text does not
        // join the typed text, and the Accepted return stands as the window's result.
        auto& search = static_cast<TSearchInputForm&>(dialog);
        search.TextEdit->clear();
        typeText(search.TextEdit, text);
        return int(QDialog::Accepted);
    };
}

void selectColumn(TrDBGrid* grid, const QString& field) {
    // Keeps the current row and moves only the column. With no current row, row() is -1 and max
    // turns it into 0. Tests call this before a search so the current column is the named field.
    const QModelIndex current = grid->currentIndex();
    grid->setCurrentIndex(grid->model()->index(std::max(0, current.row()), grid->columnOfField(field)));
}

// Pixels of a status panel drawn in pure blue.
int bluePixels(TStatusPanels* bar, int panel) {
    // The bar is grabbed as it is drawn, and the panel's rect is clipped to the image so no pixel
    // outside it is read. Only exact Qt::blue counts, and 0 means the panel has no pure blue at
    // all.
    const QImage image = bar->grab().toImage();
    const QRect rect = bar->PanelRect(panel).intersected(image.rect());
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::blue))
                ++count;
    return count;
}

} // namespace

class TestDictionaries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Chief engineers.
    void engineersWithoutAShortNameAreNotListed();
    void detailItemIsTheDetailButton();
    void newEngineerIsCurrentAfterSave();
    void refusedEngineerStaysEditing();
    void deleteIsImmediate();
    void refusedDeleteIsShown();
    void selectGip_data();
    void selectGip();
    void gipsFromTheMenuMayBeEdited();

    // Employees.
    void employeesShowTheirDepartments();
    void untickedDetailStaysHiddenOnAdd();
    void newEmployeeIsCurrentAfterSave();
    void employeesSearchAndClose();
    void employeePlacementNotSavedWhileEditing();
    void selectSotrud();

    // Departments.
    void departmentSaveReturnsToThePreviousRow();
    void departmentModesInTheStatusBar();
    void refusedDepartmentKeepsTheMode();
    void departmentsSearch();
    void selectOtdel_data();
    void selectOtdel();
    void selectOtdelReportsAFailure();

    // Organizations.
    void organizationSaveWritesTheNameOnly();
    void organizationEditAndDetail();
    void refusedOrganizationCanBeCancelled();
    void organizationChosenWithEnter();
    void organizationIdInDebugModeOnly();

    void rights_data();
    void rights();

private:
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
};

void TestDictionaries::initTestCase() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));

    // Refusals by the server, as constraints or another program would give them.
    const QString refuse = QStringLiteral("CREATE EXCEPTION REFUSED 'Отклонено сервером';\n");
    // SET TERM switches the statement end to ^ so the semicolons inside trigger bodies stay within
    // them. GIP refuses deleting a row whose FULLNAME is 'Неудаляемый' and inserting or updating
    // one named 'Запрещён'; OTDEL refuses the department 'Запрещённый'. COMMIT makes the triggers
    // part of the database before TDM opens it.
    m_sprav->runScript(
        refuse +
        QStringLiteral(
            "SET TERM ^ ;\n"
            "CREATE TRIGGER GIP_REFUSE FOR GIP BEFORE INSERT OR UPDATE OR DELETE POSITION 5 AS\n"
            "BEGIN\n"
            "  IF (DELETING) THEN BEGIN IF (OLD.FULLNAME = 'Неудаляемый') THEN EXCEPTION REFUSED; END\n"
            "  ELSE IF (NEW.NAME = 'Запрещён') THEN EXCEPTION REFUSED;\n"
            "END^\n"
            "CREATE TRIGGER OTDEL_REFUSE FOR OTDEL BEFORE INSERT OR UPDATE POSITION 5 AS\n"
            "BEGIN IF (NEW.OTDEL = 'Запрещённый') THEN EXCEPTION REFUSED; END^\n"
            "SET TERM ; ^\n"
            "COMMIT;\n"));
    // ORGANIZATION lives in the archive database, and there the name 'Запрещённая' is refused.
    m_archive->runScript(
        refuse +
        QStringLiteral("SET TERM ^ ;\n"
                       "CREATE TRIGGER ORG_REFUSE FOR ORGANIZATION BEFORE INSERT OR UPDATE POSITION 5 AS\n"
                       "BEGIN IF (NEW.NAME = 'Запрещённая') THEN EXCEPTION REFUSED; END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"));

    // The module is opened only after the triggers exist.
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
}

void TestDictionaries::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

void TestDictionaries::init() {
    // FULLNAME is cleared first because the delete trigger refuses any row whose FULLNAME is
    // 'Неудаляемый', which refusedDeleteIsShown sets.
    m_sprav->exec(QStringLiteral("UPDATE GIP SET FULLNAME = NULL"));
    // Employees are deleted before departments, since employees hold an OTDELID.
    for (const char* table : {"SOTRUD", "OTDEL", "GIP"})
        m_sprav->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Engineers 3, 4 and 5 have a NULL, an empty and an all-blank short name, which are the cases
    // the engineer list leaves out. Employee 3 has no department. Fixed ids let tests locate rows
    // and expect id 1 on the first row.
    m_sprav->runScript(QStringLiteral(
        "INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (1, 'Иванов', 'Иванов Иван Иванович');\n"
        "INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (2, 'Петров', 'Петров Пётр Петрович');\n"
        "INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (3, NULL, 'Без краткого имени');\n"
        "INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (4, '', 'Пустое имя');\n"
        "INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (5, '   ', 'Одни пробелы');\n"
        "INSERT INTO OTDEL (OTDELID, OTDEL, BOSS) VALUES (1, 'Архитектурный', 'Сидоров');\n"
        "INSERT INTO OTDEL (OTDELID, OTDEL, BOSS) VALUES (2, 'Конструкторский', 'Кузнецов');\n"
        "INSERT INTO OTDEL (OTDELID, OTDEL, BOSS) VALUES (3, 'Сметный', 'Орлова');\n"
        "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (1, 1, 101, 'Андреева Анна');\n"
        "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (2, 2, 102, 'Борисов Борис');\n"
        "INSERT INTO SOTRUD (SOTRID, OTDELID, TABNOM, FIO) VALUES (3, NULL, 103, 'Власов Виктор');\n"
        "COMMIT;\n"));
    // The seeded organizations have ids 1 and 2, so any new row gets an id above 2, which
    // organizationSaveWritesTheNameOnly relies on.
    m_archive->exec(QStringLiteral("DELETE FROM ORGANIZATION"));
    m_archive->exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (1, 'ООО \"Ромашка\"')"));
    m_archive->exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (2, 'Завод')"));
    // Clearing the store keeps window sizes saved by one test from reaching the next.
    auto store = TRegistrySettings::OpenStore();
    store->clear();
    store->sync();
    TArchiveCore::Instance().SetUserRole(urFull);
}

void TestDictionaries::cleanup() {
    // urNoAccess between tests means a forgotten SetUserRole leaves no rights behind.
    TArchiveCore::Instance().SetUserRole(urNoAccess);
}

// --------------------------------------------------------- chief engineers

void TestDictionaries::engineersWithoutAShortNameAreNotListed() {
    TGipForm form(m_dm->SprBase());
    QCOMPARE(form.windowTitle(), QStringLiteral("Справочник ГИПов"));
    // Of the five engineers, only the two with a real short name are listed.
    QCOMPARE(columnValues(form.Query(), QStringLiteral("NAME")),
             (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));
    QCOMPARE(form.Grid->columnWidth(form.Grid->columnOfField(QStringLiteral("NAME"))), 100);
    QCOMPARE(form.Grid->columnWidth(form.Grid->columnOfField(QStringLiteral("FULLNAME"))), 300);
    // The form has no NDel action at all, so the pointer is null.
    QVERIFY(!form.NDel); // no "Удалить" in the menu
}

void TestDictionaries::detailItemIsTheDetailButton() {
    TGipForm form(m_dm->SprBase());
    form.show();
    QVERIFY(!form.DetailPanel->isVisible());
    // The menu item and the tool button stay in step, whichever one is used.
    form.NDetail->trigger();
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(form.NDetail->isChecked());
    QVERIFY(form.DetailButton->isChecked());
    form.DetailButton->click();
    QVERIFY(!form.DetailPanel->isVisible());
    QVERIFY(!form.NDetail->isChecked());
    QVERIFY(!form.DetailButton->isChecked());
    form.DetailButton->click();
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(form.NDetail->isChecked());
}

void TestDictionaries::newEngineerIsCurrentAfterSave() {
    TGipForm form(m_dm->SprBase());
    form.show();
    // A new record opens the detail panel and disables the grid until it is saved or cancelled.
    form.NewButton->click();
    QVERIFY(form.IsEditing());
    QVERIFY(form.SaveButton->isVisible());
    QVERIFY(form.CancelButton->isVisible());
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(!form.Grid->isEnabled());
    typeText(form.NameEdit, QStringLiteral("Кузнецов"));
    retype(form.FullNameEdit, QStringLiteral("Кузнецов Кирилл \"младший\""));
    // After saving, the new row is current and CurrentGipId reports the GIPID the server gave it.
    // The quoted full name reaches the table exactly as typed.
    form.SaveButton->click();
    QVERIFY(!form.IsEditing());
    QVERIFY(!form.SaveButton->isVisible());
    QVERIFY(!form.DetailPanel->isVisible());
    QCOMPARE(form.Query()->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Кузнецов"));
    QCOMPARE(QString::number(form.CurrentGipId()),
             m_sprav->scalar(QStringLiteral("SELECT GIPID FROM GIP WHERE NAME = 'Кузнецов'")));
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT FULLNAME FROM GIP WHERE NAME = 'Кузнецов'")),
             QStringLiteral("Кузнецов Кирилл \"младший\""));
}

void TestDictionaries::refusedEngineerStaysEditing() {
    TGipForm form(m_dm->SprBase());
    form.show();
    form.NewButtonClick();
    typeText(form.NameEdit, QStringLiteral("Запрещён"));
    ScriptedInteractionScope ui;
    // The name 'Запрещён' trips the GIP trigger, so the error is expected before the save that
    // shows it.
    ui->expectError();
    form.SaveButtonClick();
    QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка при сохранении"));
    QVERIFY2(ui->last().details.contains(QStringLiteral("Отклонено сервером")),
             qPrintable(ui->last().details));
    // The record stays in Insert with its text, and close() is refused until it is cancelled.
    QVERIFY(form.IsEditing());
    QCOMPARE(form.Query()->state(), DataSetState::Insert);
    QCOMPARE(form.NameEdit->text(), QStringLiteral("Запрещён"));
    QVERIFY(!form.close());
    form.CancelButtonClick();
    QVERIFY(!form.IsEditing());
    QCOMPARE(form.Query()->state(), DataSetState::Browse);
    QVERIFY(form.close());
}

void TestDictionaries::deleteIsImmediate() {
    TGipForm form(m_dm->SprBase());
    form.show();
    QVERIFY(form.Query()->locate(QStringLiteral("GIPID"), 1));
    // Nothing is queued on this scope, so any question asked before deleting would appear in
    // calls().
    ScriptedInteractionScope ui; // no question
    form.DeleteButton->click();
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT COUNT(*) FROM GIP WHERE GIPID = 1")),
             QStringLiteral("0"));
    // Only Петров is left, and the cursor sits on row 0.
    QCOMPARE(columnValues(form.Query(), QStringLiteral("NAME")), QStringList{QStringLiteral("Петров")});
    QCOMPARE(form.Query()->currentRow(), 0);
    QVERIFY(ui->calls().isEmpty());
}

void TestDictionaries::refusedDeleteIsShown() {
    // Marking engineer 2 this way makes the delete trigger refuse it.
    m_sprav->exec(QStringLiteral("UPDATE GIP SET FULLNAME = 'Неудаляемый' WHERE GIPID = 2"));
    TGipForm form(m_dm->SprBase());
    form.show();
    QVERIFY(form.Query()->locate(QStringLiteral("GIPID"), 2));
    ScriptedInteractionScope ui;
    ui->expectError();
    form.DeleteButtonClick();
    // Delete errors carry their own text, different from save errors.
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка удаления!"));
    QVERIFY2(ui->last().details.contains(QStringLiteral("Отклонено сервером")),
             qPrintable(ui->last().details));
    // The refused row stays current, the form stays in browse mode with Delete still enabled, and
    // the row is still in the table.
    QCOMPARE(form.CurrentGipId(), 2);
    QVERIFY(!form.IsEditing());
    QVERIFY(form.DeleteButton->isEnabled());
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT COUNT(*) FROM GIP WHERE GIPID = 2")),
             QStringLiteral("1"));
}

void TestDictionaries::selectGip_data() {
    QTest::addColumn<bool>("select");
    // select picks between pressing Выбрать and closing the window.
    QTest::newRow("Выбрать") << true;
    QTest::newRow("closed") << false;
}

void TestDictionaries::selectGip() {
    QFETCH(bool, select);
    ScriptedInteractionScope ui;
    ui->expectDialog(play<TGipForm>([select](TGipForm& form) {
        // Opened by SelectGip, the window shows the choosing buttons.
        QVERIFY(form.ButtonPanel->isVisible());
        QVERIFY(form.SelectButton->isVisible());
        // The editing menu stays off when choosing; the tool bar edits.
        QVERIFY(!form.N1->isEnabled());
        QVERIFY(form.NewButton->isEnabled());
        QVERIFY(form.Query()->locate(QStringLiteral("GIPID"), 2));
        if (select)
            form.SelectButton->click();
        else
            form.close();
    }));
    // Starting at -1 proves the id is written only when a choice is made.
    int gipId = -1;
    QCOMPARE(SelectGip(nullptr, *m_dm, gipId), select);
    QCOMPARE(gipId, select ? 2 : -1);
}

void TestDictionaries::gipsFromTheMenuMayBeEdited() {
    ScriptedInteractionScope ui;
    ui->expectDialog(play<TGipForm>([](TGipForm& form) {
        // ShowGips opens the same form for editing: the menu is on and the choosing buttons are
        // hidden.
        QVERIFY(form.N1->isEnabled());
        QVERIFY(form.ButtonPanel->isHidden());
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The window must be active to receive keys. Insert starts a record and puts focus in
        // NameEdit.
        QTest::keyClick(form.Grid, Qt::Key_Insert);
        QVERIFY(form.IsEditing());
        QVERIFY(form.NameEdit->hasFocus());
        // Escape in the editor cancels the record but leaves the window open.
        QTest::keyClick(form.NameEdit, Qt::Key_Escape); // the cancel button
        QVERIFY(!form.IsEditing());
        QVERIFY(form.isVisible());
        // The size set here is stored when the window closes, and it is applied to the next form
        // as soon as it is constructed, before it is shown.
        form.resize(500, 410);
        form.close();
    }));
    ShowGips(nullptr, *m_dm);
    // Its placement is kept when it goes, and read when it is made again.
    QCOMPARE(TRegistrySettings().ReadInteger(QStringLiteral("\\Software\\Archive\\GipForm"),
                                             QStringLiteral("Height"), 0),
             410);
    TGipForm again(m_dm->SprBase());
    QCOMPARE(again.size(), QSize(500, 410));
}

// --------------------------------------------------------------- employees

void TestDictionaries::employeesShowTheirDepartments() {
    TSotrudForm form(m_dm->SprBase());
    QCOMPARE(form.windowTitle(), QStringLiteral("Справочник сотрудников"));
    form.show();
    // The employees form starts with detail ticked: the panel is shown but disabled while
    // browsing.
    QVERIFY(form.NDetail->isChecked());
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(!form.DetailPanel->isEnabled());
    QVERIFY(!form.NDel->isVisible());
    // Each employee carries its OTDEL, empty for the one without a department. The combo lists all
    // three departments, including Сметный, which has no employees.
    QCOMPARE(columnValues(form.Query(), QStringLiteral("OTDEL")),
             (QStringList{QStringLiteral("Архитектурный"), QStringLiteral("Конструкторский"), QString()}));
    QCOMPARE(form.OtdelCombo->items(),
             (QStringList{QStringLiteral("Архитектурный"), QStringLiteral("Конструкторский"),
                          QStringLiteral("Сметный")}));
    QCOMPARE(form.OtdelCombo->currentText(), QStringLiteral("Архитектурный"));
    // The combo follows the cursor as it moves.
    form.Query()->next();
    QCOMPARE(form.OtdelCombo->currentText(), QStringLiteral("Конструкторский"));
}

void TestDictionaries::untickedDetailStaysHiddenOnAdd() {
    TSotrudForm form(m_dm->SprBase());
    form.show();
    // With Подробно unticked first, adding a record does not show the panel.
    form.NDetailClick();
    QVERIFY(!form.DetailPanel->isVisible());
    form.NAddClick();
    QVERIFY(form.IsEditing());
    QCOMPARE(form.Query()->state(), DataSetState::Insert);
    QVERIFY(!form.DetailPanel->isVisible());
    form.NCancelClick();
    QVERIFY(!form.IsEditing());
    QCOMPARE(form.Query()->state(), DataSetState::Browse);
}

void TestDictionaries::newEmployeeIsCurrentAfterSave() {
    TSotrudForm form(m_dm->SprBase());
    form.show();
    form.NAddClick();
    QVERIFY(!form.Grid->isEnabled());
    retype(form.TabNomEdit, QStringLiteral("104"));
    retype(form.FioEdit, QStringLiteral("Гаврилов Глеб"));
    // setCurrentIndex does not emit activated, so the test emits it as a user's pick would,
    // letting the form take the department. Index 2 is Сметный, OTDELID 3.
    form.OtdelCombo->setCurrentIndex(2);
    Q_EMIT form.OtdelCombo->activated(2);
    // After the post the new employee is current, the stored OTDELID is 3, and the joined OTDEL
    // already reads Сметный.
    form.NPostClick();
    QVERIFY(!form.IsEditing());
    QCOMPARE(form.CurrentFio(), QStringLiteral("Гаврилов Глеб"));
    QCOMPARE(QString::number(form.CurrentSotrId()),
             m_sprav->scalar(QStringLiteral("SELECT SOTRID FROM SOTRUD WHERE FIO = 'Гаврилов Глеб'")));
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT OTDELID FROM SOTRUD WHERE FIO = 'Гаврилов Глеб'")),
             QStringLiteral("3"));
    QCOMPARE(form.Query()->fieldByName(QStringLiteral("OTDEL"))->asString(), QStringLiteral("Сметный"));
}

void TestDictionaries::employeesSearchAndClose() {
    TSotrudForm form(m_dm->SprBase());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // FIO becomes the current column before the search.
    selectColumn(form.Grid, QStringLiteral("FIO"));
    ScriptedInteractionScope ui;
    ui->expectDialog(searchFor(QStringLiteral("влас")));
    // Ctrl+F opens the search, which is answered with 'влас' and lands on 'Власов Виктор', so the
    // search ignores case.
    QTest::keyClick(form.Grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(form.CurrentFio(), QStringLiteral("Власов Виктор"));
    // "Закрыть" (Esc) closes, but not while a record is typed.
    form.NAddClick();
    // With a new record open, NClose leaves the window shown; after the cancel, Escape closes it.
    form.NClose->trigger();
    QVERIFY(form.isVisible());
    form.NCancelClick();
    QTest::keyClick(form.Grid, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

void TestDictionaries::employeePlacementNotSavedWhileEditing() {
    const QString key = QStringLiteral("\\Software\\Archive\\SotrudForm");
    {
        // Destroyed while adding, the form writes no settings node at all.
        TSotrudForm form(m_dm->SprBase());
        form.show();
        form.NAddClick();
    }
    QVERIFY(!TRegistrySettings().NodeExists(key));
    {
        TSotrudForm form(m_dm->SprBase());
        // Closed while browsing, the form stores its size.
        form.show();
        form.resize(450, 390);
        form.close();
    }
    QCOMPARE(TRegistrySettings().ReadInteger(key, QStringLiteral("Width"), 0), 450);
    TSotrudForm again(m_dm->SprBase());
    again.show();
    QCOMPARE(again.size(), QSize(450, 390));
}

void TestDictionaries::selectSotrud() {
    ScriptedInteractionScope ui;
    // Two windows are queued in order. The first SelectSotrud call chooses employee 2; the second
    // closes its window and so returns false.
    ui->expectDialog(play<TSotrudForm>([](TSotrudForm& form) {
        QVERIFY(form.SelectButton->isVisible());
        QVERIFY(form.Query()->locate(QStringLiteral("SOTRID"), 2));
        form.SelectButton->click();
    }));
    ui->expectDialog(play<TSotrudForm>([](TSotrudForm& form) { form.close(); }));
    int sotrId = -1;
    QString fio;
    QVERIFY(SelectSotrud(nullptr, *m_dm, sotrId, fio));
    QCOMPARE(sotrId, 2);
    QCOMPARE(fio, QStringLiteral("Борисов Борис"));
    QVERIFY(!SelectSotrud(nullptr, *m_dm, sotrId, fio));
}

// ------------------------------------------------------------- departments

void TestDictionaries::departmentSaveReturnsToThePreviousRow() {
    TOtdelForm form(m_dm->SprBase());
    QCOMPARE(form.windowTitle(), QStringLiteral("Справочник отделов"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The cursor is put on department 2 before adding.
    QVERIFY(form.Query()->locate(QStringLiteral("OTDELID"), 2));
    form.NAddClick();
    QCOMPARE(form.Mode(), TOtdelForm::omAdd);
    // Status panel 0 names the current mode, with a leading space.
    QCOMPARE(form.StatusBar1->PanelText(0), QStringLiteral(" Добавление"));
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(form.OtdelEdit->hasFocus());
    typeText(form.OtdelEdit, QStringLiteral("Новый"));
    retype(form.BossEdit, QStringLiteral("Новиков"));
    form.NPostClick();
    QCOMPARE(form.Mode(), TOtdelForm::omBrowse);
    QCOMPARE(form.StatusBar1->PanelText(0), QStringLiteral(" Просмотр"));
    // Unlike engineers and employees, the cursor returns to department 2 after saving instead of
    // staying on the new record. The detail panel closes because Подробно was not ticked.
    QCOMPARE(form.CurrentOtdelId(), 2);
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT BOSS FROM OTDEL WHERE OTDEL = 'Новый'")),
             QStringLiteral("Новиков"));
    QVERIFY(!form.DetailPanel->isVisible());
}

void TestDictionaries::departmentModesInTheStatusBar() {
    TOtdelForm form(m_dm->SprBase());
    form.show();
    // Ticking Подробно makes panel 1 read Подробно, and panel 0 shows no blue while browsing.
    form.NDetailClick();
    QCOMPARE(form.StatusBar1->PanelText(1), QStringLiteral("Подробно"));
    QCOMPARE(bluePixels(form.StatusBar1, 0), 0);
    form.NEditClick();
    QCOMPARE(form.StatusBar1->PanelText(0), QStringLiteral(" Изменение"));
    // In edit mode panel 0 turns blue while panel 1 stays plain, and only post and cancel remain
    // enabled.
    QVERIFY(bluePixels(form.StatusBar1, 0) > 0);
    QCOMPARE(bluePixels(form.StatusBar1, 1), 0);
    for (QAction* off : {form.NAdd, form.NEdit, form.NDetail})
        QVERIFY(!off->isEnabled());
    for (QAction* on : {form.NPost, form.NCancel})
        QVERIFY(on->isEnabled());
    retype(form.OtdelEdit, QStringLiteral("Другое"));
    // Cancelling restores the first department's name.
    form.NCancelClick();
    QCOMPARE(form.Mode(), TOtdelForm::omBrowse);
    QCOMPARE(form.Query()->fieldByName(QStringLiteral("OTDEL"))->asString(), QStringLiteral("Архитектурный"));
    // Ticked, the panel stays after editing; unticked, it goes.
    QVERIFY(form.DetailPanel->isVisible());
    // Once Подробно is unticked, the panel goes away when an edit ends.
    form.NDetailClick();
    QCOMPARE(form.StatusBar1->PanelText(1), QStringLiteral("Кратко"));
    form.NEditClick();
    form.NCancelClick();
    QVERIFY(!form.DetailPanel->isVisible());
}

void TestDictionaries::refusedDepartmentKeepsTheMode() {
    TOtdelForm form(m_dm->SprBase());
    form.show();
    form.NAddClick();
    // The name 'Запрещённый' trips the OTDEL trigger.
    typeText(form.OtdelEdit, QStringLiteral("Запрещённый"));
    ScriptedInteractionScope ui;
    ui->expectError();
    form.NPostClick();
    QVERIFY2(ui->last().details.contains(QStringLiteral("Отклонено сервером")),
             qPrintable(ui->last().details));
    // The mode, the insert state and the typed text all survive the refusal, and close() is
    // refused.
    QCOMPARE(form.Mode(), TOtdelForm::omAdd);
    QCOMPARE(form.Query()->state(), DataSetState::Insert);
    QCOMPARE(form.OtdelEdit->text(), QStringLiteral("Запрещённый"));
    QVERIFY(!form.close());
    // The same record, renamed, posts. A count of 4 means the three seeded rows plus this one, so
    // the refused try left no row behind.
    retype(form.OtdelEdit, QStringLiteral("Разрешённый"));
    form.NPostClick();
    QCOMPARE(form.Mode(), TOtdelForm::omBrowse);
    QCOMPARE(m_sprav->scalar(QStringLiteral("SELECT COUNT(*) FROM OTDEL")), QStringLiteral("4"));
}

void TestDictionaries::departmentsSearch() {
    TOtdelForm form(m_dm->SprBase());
    form.show();
    selectColumn(form.Grid, QStringLiteral("OTDEL"));
    ScriptedInteractionScope ui;
    // 'СМЕТ' in capitals still finds Сметный, id 3. Repeating the search leaves the cursor there,
    // since no other department matches.
    ui->expectDialog(searchFor(QStringLiteral("СМЕТ")));
    form.NSearchClick();
    QCOMPARE(form.CurrentOtdelId(), 3);
    form.NRepeatSearchClick();
    QCOMPARE(form.CurrentOtdelId(), 3);
}

void TestDictionaries::selectOtdel_data() {
    QTest::addColumn<bool>("select");
    QTest::newRow("Выбрать") << true;
    QTest::newRow("closed") << false;
}

void TestDictionaries::selectOtdel() {
    QFETCH(bool, select);
    ScriptedInteractionScope ui;
    ui->expectDialog(play<TOtdelForm>([select](TOtdelForm& form) {
        // SelectOtdel's window shows the buttons panel. Rejecting makes SelectOtdel return false
        // and leaves otdelId untouched.
        QVERIFY(form.ButtonsPanel->isVisible());
        QVERIFY(form.Query()->locate(QStringLiteral("OTDELID"), 3));
        if (select)
            form.SelectButton->click();
        else
            form.reject();
    }));
    int otdelId = -1;
    QCOMPARE(SelectOtdel(nullptr, *m_dm, otdelId), select);
    QCOMPARE(otdelId, select ? 3 : -1);
}

void TestDictionaries::selectOtdelReportsAFailure() {
    // A TDM whose databases were never opened makes the window fail. SelectOtdel shows that as an
    // error and returns false.
    TDM offline; // its databases were never opened
    ScriptedInteractionScope ui;
    ui->expectError();
    int otdelId = -1;
    QVERIFY(!SelectOtdel(nullptr, offline, otdelId));
    QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
    QCOMPARE(ui->last().text, QStringLiteral("Произошла ошибка в форме выбора отдела"));
    QVERIFY(!ui->last().details.isEmpty());
    QCOMPARE(otdelId, -1);
}

// ----------------------------------------------------------- organizations

void TestDictionaries::organizationSaveWritesTheNameOnly() {
    // false keeps the id hidden. Outside choosing mode there is no Выбрать button.
    TOrganizationForm form(m_dm->Base(), false);
    QCOMPARE(form.windowTitle(), QStringLiteral("Справочник организаций"));
    form.show();
    QVERIFY(form.ButtonsPanel->isVisible());
    QVERIFY(!form.SelectButton->isVisible());
    form.NewButton->click();
    QCOMPARE(form.Mode(), TOrganizationForm::omNew);
    QVERIFY(form.NameEdit->text().isEmpty());
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(form.SaveButton->isVisible());
    QVERIFY(!form.Grid->isEnabled());
    // Quotes and an apostrophe check that the name is stored exactly as typed.
    const QString name = QStringLiteral("АО \"Север\" д'Арк");
    typeText(form.NameEdit, name);
    form.SaveButton->click();
    QCOMPARE(form.Mode(), TOrganizationForm::omBrowse);
    QVERIFY(!form.SaveButton->isVisible());
    QVERIFY(!form.DetailPanel->isVisible());
    QVERIFY(form.Grid->isEnabled());
    // The saved organization ends up on row 0.
    QCOMPARE(form.Query()->currentRow(), 0);
    // Exactly one row has an id above the seeded 1 and 2, and its name matches exactly.
    const QVector<QStringList> rows =
        m_archive->select(QStringLiteral("SELECT ID, NAME FROM ORGANIZATION WHERE ID > 2"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(1), name);
    // The detail button works again at once.
    form.DetailButton->click();
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(form.DetailButton->isChecked());
    form.DetailButton->click();
    QVERIFY(!form.DetailPanel->isVisible());
    QVERIFY(!form.DetailButton->isChecked());
}

void TestDictionaries::organizationEditAndDetail() {
    TOrganizationForm form(m_dm->Base(), false);
    form.show();
    form.DetailButton->click();
    QVERIFY(form.DetailPanel->isVisible());
    // The grid reads the rows it shows once it is laid out.
    QTRY_COMPARE(form.Grid->model()->rowCount(), 2);
    // The list has no order: the second row is whichever the server gave.
    const QString id = form.Query()->valueAt(1, form.Query()->fieldByName(QStringLiteral("ID"))).toString();
    const QString name =
        form.Query()->valueAt(1, form.Query()->fieldByName(QStringLiteral("NAME"))).toString();
    // Clicking column 1 of row 1 makes that row current, which fills NameEdit and IdEdit with its
    // values.
    const QPoint second = form.Grid->visualRect(form.Grid->model()->index(1, 1)).center();
    QTest::mouseClick(form.Grid->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(form.NameEdit->text(), name);
    QCOMPARE(form.IdEdit->text(), id);

    // Editing locks the detail button until the edit ends.
    form.EditButton->click();
    QCOMPARE(form.Mode(), TOrganizationForm::omEdit);
    QVERIFY(!form.DetailButton->isEnabled());
    QCOMPARE(form.NameEdit->text(), name);
    retype(form.NameEdit, QStringLiteral("Завод №1"));
    form.SaveButton->click();
    QCOMPARE(form.Mode(), TOrganizationForm::omBrowse);
    // The detail button was down: the panel stays.
    QVERIFY(form.DetailPanel->isVisible());
    // id is used as read from the dataset. The count staying at 2 shows the edit wrote no new row.
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT NAME FROM ORGANIZATION WHERE ID = ") + id),
             QStringLiteral("Завод №1"));
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION")), QStringLiteral("2"));
}

void TestDictionaries::refusedOrganizationCanBeCancelled() {
    TOrganizationForm form(m_dm->Base(), false);
    form.show();
    form.NewButtonClick();
    typeText(form.NameEdit, QStringLiteral("Запрещённая"));
    ScriptedInteractionScope ui;
    ui->expectError();
    // The refused save keeps omNew and the typed text. Cancelling returns the form to browse mode
    // with still two records.
    form.SaveButtonClick();
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка при сохранении"));
    QVERIFY2(ui->last().details.contains(QStringLiteral("Отклонено сервером")),
             qPrintable(ui->last().details));
    QCOMPARE(form.Mode(), TOrganizationForm::omNew);
    QCOMPARE(form.NameEdit->text(), QStringLiteral("Запрещённая"));
    form.CancelButtonClick();
    QCOMPARE(form.Mode(), TOrganizationForm::omBrowse);
    QCOMPARE(form.Query()->state(), DataSetState::Browse);
    QCOMPARE(form.Query()->recordCount(), 2);
    // The next one is written as one row.
    form.NewButtonClick();
    typeText(form.NameEdit, QStringLiteral("Разрешённая"));
    // A count of 3 shows the refused name was not written later together with this one.
    form.SaveButtonClick();
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT COUNT(*) FROM ORGANIZATION")), QStringLiteral("3"));
}

void TestDictionaries::organizationChosenWithEnter() {
    ScriptedInteractionScope ui;
    ui->expectDialog(play<TOrganizationForm>([](TOrganizationForm& form) {
        QVERIFY(form.SelectButton->isVisible());
        QVERIFY(form.Query()->locate(QStringLiteral("ID"), 2));
        form.Grid->setFocus();
        QTest::keyRelease(form.Grid, Qt::Key_Return); // the key that opened the window
        QVERIFY(form.isVisible());
        // Pressing Enter on the row with ID 2 chooses it, and SelectOrganization returns its id
        // and name.
        QTest::keyClick(form.Grid, Qt::Key_Return);
    }));
    int id = -1;
    QString name;
    QVERIFY(SelectOrganization(nullptr, *m_dm, id, name));
    QCOMPARE(id, 2);
    QCOMPARE(name, QStringLiteral("Завод"));
}

void TestDictionaries::organizationIdInDebugModeOnly() {
    for (bool debug : {false, true}) {
        // The form is never shown, so isHidden tells whether a widget was hidden on purpose;
        // isVisible would be false in both cases.
        TOrganizationForm form(m_dm->Base(), debug);
        QCOMPARE(!form.IdEdit->isHidden(), debug);
        QCOMPARE(!form.IdLabel->isHidden(), debug);
        QVERIFY(form.IdEdit->isReadOnly());
    }
}

// ------------------------------------------------------------------ rights

void TestDictionaries::rights_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<TUserRole>("role");
    QTest::addColumn<bool>("editing");

    // Four forms times three roles give twelve rows.
    for (const char* form : {"gip", "sotrud", "otdel", "organization"}) {
        QTest::addRow("%s, full", form) << QString::fromLatin1(form) << urFull << true;
        QTest::addRow("%s, read-only", form) << QString::fromLatin1(form) << urReadOnly << false;
        QTest::addRow("%s, guest", form) << QString::fromLatin1(form) << urGuest << false;
    }
}

void TestDictionaries::rights() {
    QFETCH(QString, form);
    QFETCH(TUserRole, role);
    QFETCH(bool, editing);

    // The role is set before any window is built, so each window starts with matching enabled
    // states.
    TArchiveCore::Instance().SetUserRole(role);
    ScriptedInteractionScope ui;
    int id = -1;
    QString name;
    // Each is opened for choosing: changing follows the rights, choosing stays.
    if (form == QLatin1String("gip")) {
        TGipForm w(m_dm->SprBase());
        // Choosing mode turns this menu off, so it is turned on here to make its state depend on
        // the role alone.
        w.SetEditingMenuEnabled(true);
        w.show();
        QCOMPARE(w.N1->isEnabled(), editing);
        for (QAction* a : {w.NAdd, w.NEdit})
            QCOMPARE(a->isEnabled(), editing);
        for (QToolButton* b : {w.NewButton, w.EditButton, w.DeleteButton})
            QCOMPARE(b->isEnabled(), editing);
        // Without rights, New and Delete do nothing and no record is opened.
        w.NewButtonClick();
        w.DeleteButtonClick();
        QCOMPARE(w.IsEditing(), editing);
        // SelectGip opens a window separate from w; its first row is engineer 1.
        ui->expectDialog(play<TGipForm>([](TGipForm& f) { f.SelectButton->click(); }));
        QVERIFY(SelectGip(nullptr, *m_dm, id));
    } else if (form == QLatin1String("sotrud")) {
        TSotrudForm w(m_dm->SprBase());
        w.show();
        QCOMPARE(w.N1->isEnabled(), editing);
        for (QAction* a : {w.NAdd, w.NEdit})
            QCOMPARE(a->isEnabled(), editing);
        w.NAddClick();
        QCOMPARE(w.IsEditing(), editing);
        ui->expectDialog(play<TSotrudForm>([](TSotrudForm& f) { f.SelectButton->click(); }));
        QVERIFY(SelectSotrud(nullptr, *m_dm, id, name));
    } else if (form == QLatin1String("otdel")) {
        TOtdelForm w(m_dm->SprBase());
        w.show();
        QCOMPARE(w.N1->isEnabled(), editing);
        for (QAction* a : {w.NAdd, w.NEdit})
            QCOMPARE(a->isEnabled(), editing);
        // Without rights the grid is read-only as well.
        QCOMPARE(w.Grid->isReadOnly(), !editing);
        w.NAddClick();
        QCOMPARE(w.Mode() == TOtdelForm::omAdd, editing);
        ui->expectDialog(play<TOtdelForm>([](TOtdelForm& f) { f.SelectButton->click(); }));
        QVERIFY(SelectOtdel(nullptr, *m_dm, id));
    } else {
        TOrganizationForm w(m_dm->Base(), false);
        w.show();
        for (QToolButton* b : {w.NewButton, w.EditButton})
            QCOMPARE(b->isEnabled(), editing);
        // The detail button only shows data, so every role keeps it.
        QVERIFY(w.DetailButton->isEnabled());
        w.NewButtonClick();
        QCOMPARE(w.Mode() == TOrganizationForm::omNew, editing);
        ui->expectDialog(play<TOrganizationForm>([](TOrganizationForm& f) { f.SelectButton->click(); }));
        QVERIFY(SelectOrganization(nullptr, *m_dm, id, name));
        // The organizations come in the server's order.
        QCOMPARE(name,
                 m_archive->scalar(QStringLiteral("SELECT NAME FROM ORGANIZATION WHERE ID = %1").arg(id)));
        // The test returns early because the organization list has no order, so id 1 cannot be
        // expected on the first row.
        return;
    }
    // The other three forms choose their first row, which has id 1.
    QCOMPARE(id, 1);
}

ARCHIVE_TEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
