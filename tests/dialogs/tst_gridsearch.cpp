// The record search of the editable-table windows on a real database, under
// Russian regional settings: what each field type matches, where the cursor
// ends, the input dialog, and the repeated search after a save and after the
// user moved to another column.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/BlankFrm.h"
#include "ui/dialogs/SearchInputForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace platform::db;

namespace {

// A search window over the typed test table, ordered by ID (rows 0 to 3).
struct SearchWindow {
    // With keyed set, the window uses a TRQuery that can post edits, identified by ID in table T.
    // The tests that edit a row need this. Otherwise it uses a plain read-only Query.
    explicit SearchWindow(Database* db, bool keyed = false) {
        query = keyed ? std::make_unique<TRQuery>(db) : std::make_unique<Query>(db);
        query->setSql(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        query->setRequestLive(keyed);
        // The cast succeeds only for the keyed query, so a plain Query gets no unique field.
        if (auto* k = dynamic_cast<TRQuery*>(query.get())) {
            k->UniqueField = QStringLiteral("ID");
            k->UniqueFieldTable = QStringLiteral("T");
        }
        form = std::make_unique<TBlankFrm>();
        form->setObjectName(QStringLiteral("SearchFrm"));
        // The dataset is bound before show(), so the grid already has the table's columns when it
        // first appears.
        form->DS->setDataSet(query.get());
        form->show();
    }
    // The form's data source holds a raw pointer to the query, so the form goes first. This is the
    // same order the members' own destruction would use.
    ~SearchWindow() {
        form.reset();
        query.reset();
    }
    // Puts the grid's cursor on a row and a column.
    void select(int row, const QString& field) {
        TrDBGrid* grid = form->Grid;
        // A negative column means the field is not in the grid. A failed QVERIFY2 returns only
        // from select(), but the test is already marked failed.
        const int column = grid->columnOfField(field);
        QVERIFY2(column >= 0, qPrintable(field));
        // Moving the grid's current index must also move the dataset, and the comparison checks
        // that the two agree.
        grid->setCurrentIndex(grid->model()->index(row, column));
        QCOMPARE(query->currentRow(), row);
    }
    int row() const { return query->currentRow(); }

    std::unique_ptr<Query> query;
    std::unique_ptr<TBlankFrm> form;
};

// A dialog answer that types `text` into the search box and confirms it.
ScriptedInteraction::DialogHandler typeAndConfirm(const QString& text) {
    return [text](QDialog& dialog) {
        auto* search = qobject_cast<TSearchInputForm*>(&dialog);
        if (!search)
            return int(QDialog::Rejected);
        // The box is cleared first because the dialog opens holding the current cell's value, as
        // dialogStartsWithTheCurrentValue shows.
        search->TextEdit->clear();
        typeText(search->TextEdit, text);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestGridSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void search_data();
    void search();
    void repeatWalksTheMatchesWithoutWrapping();
    void repeatAfterASaveAndAnotherColumn();
    void dialogStartsWithTheCurrentValue_data();
    void dialogStartsWithTheCurrentValue();
    void noSearchWhileEditing();
    void inputDialog();

private:
    // The temporary database file is used directly by the checks that bypass the application, such
    // as scalar() and exec().
    std::unique_ptr<TempDatabase> m_db;
    // The application's own connection to the same file, shared by every SearchWindow for the
    // whole test case.
    std::unique_ptr<Database> m_conn;
};

void TestGridSearch::initTestCase() {
    // Russian settings give a decimal comma and dd.MM.yyyy dates to both parsing and display.
    // cleanupTestCase restores the C locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    // Row ID 3 is null in every column but ID. Row 1 holds 112 so that "12" must not match as a
    // fragment. BI 5000000000 does not fit in 32 bits. DT times sit at midnight only for ID 2.
    m_db->runScript(QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(40), C CHAR(10), SI SMALLINT,\n"
        "  I INTEGER, BI BIGINT, F DOUBLE PRECISION, FL FLOAT, N NUMERIC(10,2), D DATE, DT TIMESTAMP,\n"
        "  TM TIME, B BLOB SUB_TYPE 0, M BLOB SUB_TYPE 1);\n"
        "INSERT INTO T VALUES (1, 'Первый', 'АБВ', 112, 112, 112, 1.5, 0.25, 1.00, '2024-03-05',\n"
        "  '2024-03-05 10:00:00', '10:00:00', NULL, 'текст');\n"
        "INSERT INTO T VALUES (2, 'ВТОРОЙ ДОКУМЕНТ', 'где', 12, 12, 12, 0.1, 0.1, 12.50, '2024-03-06',\n"
        "  '2024-03-06 00:00:00', '00:00:00', NULL, 'текст');\n"
        "INSERT INTO T (ID) VALUES (3);\n"
        "INSERT INTO T VALUES (4, 'документ третий', 'ЁЖЗ', 7, 7, 5000000000, 2.5, 3.5, 7.25, '2024-03-05',\n"
        "  '2024-03-06 10:00:00', '12:00:00', NULL, 'текст');\n"
        "COMMIT;\n"));
    m_conn = std::make_unique<Database>();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA")});
    m_conn->open();
    // Full rights make the edit and post actions available to repeatAfterASaveAndAnotherColumn.
    TArchiveCore::Instance().SetUserRole(urFull);
}

void TestGridSearch::cleanupTestCase() {
    m_conn.reset();
    m_db.reset();
    QLocale::setDefault(QLocale::c());
}

void TestGridSearch::init() {
    // That test posts I = 13 for ID 2. Resetting it before every test keeps "12 finds 12"
    // independent of the order tests run in.
    m_db->exec(QStringLiteral("UPDATE T SET I = 12 WHERE ID = 2"));
}

// ------------------------------------------------------------------ table

void TestGridSearch::search_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("dialog");

    // Text matching is case-insensitive and by fragment, so "рой док" finds "ВТОРОЙ ДОКУМЕНТ".
    QTest::newRow("text: capitals by a lower-case fragment") << "S" << 0 << "рой док" << 1 << true;
    // The search starts from the first record, not from the cursor: starting on row 3, "ДОКУМ"
    // stops at row 1.
    QTest::newRow("text: typed capitals, from the first record") << "S" << 3 << "ДОКУМ" << 1 << true;
    // When nothing matches, the cursor stays on the row it started from.
    QTest::newRow("text: no match stays") << "S" << 3 << "нет такого" << 3 << true;
    QTest::newRow("fixed char") << "C" << 0 << "жз" << 3 << true;
    QTest::newRow("integer: 12 finds 12, not 112") << "I" << 3 << "12" << 1 << true;
    // Row 2 has a null I, so "0" matches nothing and the cursor stays on row 0.
    QTest::newRow("integer: a null is not 0") << "I" << 0 << "0" << 0 << true;
    QTest::newRow("small integer") << "SI" << 3 << "12" << 1 << true;
    QTest::newRow("large integer") << "BI" << 0 << "5000000000" << 3 << true;
    // Under the Russian locale "12,5" is read as 12.5 and equals NUMERIC 12.50. Numbers compare by
    // value, so "12,501" must not match.
    QTest::newRow("numeric: 12,5 is 12.50") << "N" << 0 << "12,5" << 1 << true;
    QTest::newRow("numeric: a point as well") << "N" << 0 << "7.25" << 3 << true;
    QTest::newRow("numeric: 12,501 is not 12.50") << "N" << 0 << "12,501" << 0 << true;
    // Both DOUBLE and FLOAT must match 0,1, even though the single-precision column does not hold
    // exactly the double 0.1.
    QTest::newRow("double: 0,1") << "F" << 0 << "0,1" << 1 << true;
    QTest::newRow("single precision: 0,1") << "FL" << 0 << "0,1" << 1 << true;
    QTest::newRow("date: four-digit year") << "D" << 2 << "06.03.2024" << 1 << true;
    QTest::newRow("date: two-digit year") << "D" << 2 << "06.03.24" << 1 << true;
    // DT of ID 2 is 2024-03-06 00:00, so a bare date matches it. The 10:00 values of rows 0 and 3
    // match no date.
    QTest::newRow("date-time at midnight: found by its date") << "DT" << 2 << "06.03.2024" << 1 << true;
    QTest::newRow("date-time at 10:00: not found by its date") << "DT" << 2 << "05.03.2024" << 2 << true;
    // Unreadable or impossible dates still open exactly one dialog, show no error, and leave the
    // cursor where it was.
    QTest::newRow("date: letters end the search silently") << "D" << 2 << "xyz" << 2 << true;
    QTest::newRow("date: an impossible date") << "D" << 2 << "31.02.2024" << 2 << true;
    // For BLOB and TIME fields no dialog opens, so no handler is queued and the repeat action
    // stays disabled.
    QTest::newRow("binary blob: no dialog") << "B" << 1 << QString() << 1 << false;
    QTest::newRow("text blob: no dialog") << "M" << 1 << QString() << 1 << false;
    QTest::newRow("time: no dialog") << "TM" << 1 << QString() << 1 << false;
}

void TestGridSearch::search() {
    QFETCH(QString, field);
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(bool, dialog);

    SearchWindow w(m_conn.get());
    w.select(start, field);
    // The scope answers dialogs with queued handlers and records each dialog shown.
    ScriptedInteractionScope ui;
    if (dialog)
        ui->expectDialog(typeAndConfirm(typed));
    w.form->NSearchClick();
    QCOMPARE(ui->calls().size(), dialog ? 1 : 0);
    QCOMPARE(w.row(), expected);
    QCOMPARE(w.form->Grid->currentIndex().row(), expected);
    // A confirmed value can be searched again, even one that does not read as the type.
    QCOMPARE(w.form->NRepeatSearch->isEnabled(), dialog);
    if (dialog)
        QCOMPARE(w.form->Search().SearchText, QLocale().toLower(typed));
}

// ----------------------------------------------------------------- repeat

void TestGridSearch::repeatWalksTheMatchesWithoutWrapping() {
    SearchWindow w(m_conn.get());
    // The key clicks below act as window shortcuts, so the window must be active before they are
    // sent.
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    w.select(0, QStringLiteral("S"));
    ScriptedInteractionScope ui;
    ui->expectDialog(typeAndConfirm(QStringLiteral("документ")));
    // The grid hears of the search once, when it is over, not of every record passed.
    QSignalSpy scrolled(w.form->DS, &DataSource::scrolled);
    QSignalSpy reread(w.form->DS, &DataSource::dataSetChanged);
    QTest::keyClick(w.form->Grid, Qt::Key_F, Qt::ControlModifier);
    // Row 0 does not contain "документ" and row 1 does, so the search stops there.
    QCOMPARE(w.row(), 1);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(reread.count(), 1);
    // F3 searches on from the row after the cursor. Row 2's null S is skipped and row 3 matches.
    QTest::keyClick(w.form->Grid, Qt::Key_F3);
    QCOMPARE(w.row(), 3);
    // No match is left after row 3, so the cursor stays put.
    QTest::keyClick(w.form->Grid, Qt::Key_F3);
    QCOMPARE(w.row(), 3);
    // From the first record again by "Поиск"; Cancel forgets the value.
    ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    // "Поиск" starts from the first record again, but the rejected dialog leaves the cursor on row
    // 3.
    w.form->NSearchClick();
    QCOMPARE(w.row(), 3);
    QVERIFY(w.form->Search().SearchText.isEmpty());
    // With the text forgotten, repeating the search moves nothing.
    w.form->NRepeatSearchClick();
    QCOMPARE(w.row(), 3);
}

void TestGridSearch::repeatAfterASaveAndAnotherColumn() {
    // A keyed window, because this test posts an edit.
    SearchWindow w(m_conn.get(), true);
    w.select(0, QStringLiteral("S"));
    ScriptedInteractionScope ui;
    ui->expectDialog(typeAndConfirm(QStringLiteral("документ")));
    w.form->NSearchClick();
    QCOMPARE(w.row(), 1);

    // A save reads the dataset again, and its fields with it.
    w.form->NEditClick();
    w.query->fieldByName(QStringLiteral("I"))->setAsInteger(13);
    // The post rereads the dataset, and the cursor must come back to ID 2, as the next check
    // shows.
    w.form->NPostClick();
    QVERIFY(!w.form->IsEditing());
    QCOMPARE(w.query->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    // The value is read through the temporary database's own access, which confirms the post
    // reached the file.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT I FROM T WHERE ID = 2")), QStringLiteral("13"));

    // The user moves to another column: the search stays with the text column.
    w.select(1, QStringLiteral("I"));
    w.form->NRepeatSearchClick();
    // Row 2's S is null, so the next match is row 3, "документ третий".
    QCOMPARE(w.row(), 3);
    QCOMPARE(w.form->Search().SearchField.Name, QStringLiteral("S"));
}

// ----------------------------------------------------------------- dialog

void TestGridSearch::dialogStartsWithTheCurrentValue_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");

    // The box is limited to the VARCHAR(40) size and shows the value lower-cased.
    QTest::newRow("text: the field size, in lower case") << "S" << 1 << "второй документ" << 40;
    QTest::newRow("integer: the display width") << "I" << 1 << "12" << 10;
    // NUMERIC(10,2) is displayed with two decimals and a comma, 12,50, within a width of 10.
    QTest::newRow("numeric") << "N" << 1 << "12,50" << 10;
    // The limit of 10 fits the whole dd.MM.yyyy date.
    QTest::newRow("date: not cut to eight characters") << "D" << 1 << "06.03.2024" << 10;
    // Row 2 (ID 3) has a null S: the box starts empty but keeps the field's length.
    QTest::newRow("null") << "S" << 2 << "" << 40;
}

void TestGridSearch::dialogStartsWithTheCurrentValue() {
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, maxLength);

    SearchWindow w(m_conn.get());
    w.select(row, field);
    QString shown;
    int length = 0;
    bool checkBoxHidden = false;
    ScriptedInteractionScope ui;
    ui->expectDialog([&](QDialog& dialog) {
        // Every handler captures the box's text, its limit and whether the substring checkbox is
        // hidden, then rejects.
        auto& search = static_cast<TSearchInputForm&>(dialog);
        shown = search.TextEdit->text();
        length = search.TextEdit->maxLength();
        checkBoxHidden = search.CheckBox1->isHidden();
        return int(QDialog::Rejected);
    });
    w.form->NSearchClick();
    // The recorded dialog name confirms the captured widgets belonged to the search input form.
    QCOMPARE(ui->last().text, QStringLiteral("TSearchInputForm"));
    QCOMPARE(shown, text);
    QCOMPARE(length, maxLength);
    QVERIFY(checkBoxHidden);
    QCOMPARE(w.row(), row);
    // A rejected dialog leaves nothing to repeat.
    QVERIFY(!w.form->NRepeatSearch->isEnabled());
}

void TestGridSearch::noSearchWhileEditing() {
    SearchWindow w(m_conn.get(), true);
    w.select(1, QStringLiteral("S"));
    w.form->NEditClick();
    // The keyed query must really be in Edit state before either search path is tried.
    QCOMPARE(w.query->state(), DataSetState::Edit);
    ScriptedInteractionScope ui;
    w.form->NSearchClick();
    // Neither the "Поиск" action nor a direct RunSearch(true) may open a dialog while a record is
    // being edited.
    w.form->RunSearch(true);
    QVERIFY(ui->calls().isEmpty());
    // The edit is cancelled so the window is destroyed without a pending change.
    w.form->NCancelClick();
}

void TestGridSearch::inputDialog() {
    TSearchInputForm form;
    // The title is compared character for character, including its double space.
    QCOMPARE(form.windowTitle(), QStringLiteral("Введите  значение для поиска:"));
    QCOMPARE(form.TextEdit->maxLength(), 25);
    QVERIFY(form.CheckBox1->isChecked());
    QCOMPARE(form.CheckBox1->text(), QStringLiteral("&Поиск подстроки"));
    // Only the first label and edit of the form are in use, and the extra labels and edits start
    // hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.Label2),
                            static_cast<QWidget*>(form.Label3), static_cast<QWidget*>(form.Edit2),
                            static_cast<QWidget*>(form.Edit3)})
        QVERIFY(hidden->isHidden());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.TextEdit->hasFocus());
    typeText(form.TextEdit, QStringLiteral("ДоК Ab"));
    // Text() returns the input lower-cased, with the spaces kept.
    QCOMPARE(form.Text(), QStringLiteral("док ab"));
    form.SetMaxLength(3);
    // After SetMaxLength(3), SetText keeps only the first three characters.
    form.SetText(QStringLiteral("абвгд"));
    QCOMPARE(form.Text(), QStringLiteral("абв"));
    // Return confirms the dialog with the Accepted result.
    QTest::keyClick(form.TextEdit, Qt::Key_Return);
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

ARCHIVE_TEST_MAIN(TestGridSearch)
#include "tst_gridsearch.moc"
