/*
 * Checks the single-field data-aware controls against a Query on a three-row doc table in a
 * temporary database. Each control gets a field name and a DataSource, implemented through the
 * shared DataAware interface. Tests then move or close the dataset and check what the control
 * shows, or type, click and move the focus and check the dataset's state, the field's value and
 * the stored row. Refusals come both from dataset hooks and from input the field rejects, and
 * messages go through ScriptedInteractionScope. The date-mask helpers are checked per locale, and
 * cleanup restores the default locale those tests change.
 */
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "widgets/DBWidgets.h"
#include "widgets/DateMask.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace platform::db;
using namespace platform::widgets;

// Types text key by key into the focus widget (QTest::keyClicks knows only ASCII).
static void typeText(const QString& text) {
    // The focus widget is read again for every character, and Key_unknown with the character as
    // text makes it handle the key as typed input.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

// A form with the controls under test and one plain edit to take the focus away.
struct Form {
    // Top-level window that owns every control the test adds.
    QWidget window;
    // Plain edit with no binding; moving the focus here makes the control under test go through
    // its focus-out path.
    QLineEdit* other = nullptr;
    Form() {
        window.resize(400, 400);
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
    }
    // Creates W as a child of the window and appends it to the layout, below the widgets added
    // before it; the window deletes it.
    template <typename W>
    W* add() {
        auto* w = new W(&window);
        window.layout()->addWidget(w);
        return w;
    }
    // Returns false if the window did not become active; tests verify this before giving a control
    // the focus.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

class TestDBWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsCurrentRecordAndFollowsScrolling();
    void typingWritesBack_data();
    void typingWritesBack();
    void readOnlyDataSetRefusesTyping();
    void refusedValueIsShownAndKept();
    void refusedEditRevertsSilently_data();
    void refusedEditRevertsSilently();
    void valueComboBox_data();
    void valueComboBox();
    void valueComboBoxChoiceStoresValue();
    void checkBoxValues_data();
    void checkBoxValues();
    void checkBoxClickWritesValue();
    void dateEditShowsNullAsEmpty();
    void disabledSourceAndClosedDataSetShowNothing();
    void memoKeepsMaximumLength();
    void labelFollowsEdit();
    void dateInputMasks_data();
    void dateInputMasks();
    void maskedDateEditing_data();
    void maskedDateEditing();
    void maskedDateRefusesImpossibleDate();

private:
    std::unique_ptr<Query> openQuery(bool live);
    QString dbValue(const QString& column, int id);

    // Temporary database with the doc table, rebuilt by init before every test.
    std::unique_ptr<TempDatabase> m_db;
    // Connection used by every query; reset before m_db.
    std::unique_ptr<Database> m_conn;
    // Default locale at the start of each test, restored in cleanup because the date-mask tests
    // call QLocale::setDefault.
    QLocale m_savedLocale;
};

void TestDBWidgets::init() {
    // Saved first, so cleanup can put the locale back even if this setup fails.
    m_savedLocale = QLocale();
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    // Three rows: id 1 has every column set, id 2 has flag F and stat 1, and id 3 has null flag,
    // made and notes and stat 5, which no value combo box lists.
    m_db->runScript(QStringLiteral(
        "create table doc (id integer not null primary key, name varchar(40), flag char(1), stat integer, "
        "made date, notes varchar(300));\n"
        "insert into doc values (1, 'Первый', 'T', 0, '2024-03-05', 'записка один');\n"
        "insert into doc values (2, 'Второй', 'F', 1, '2023-12-31', 'записка два');\n"
        "insert into doc values (3, 'Третий', null, 5, null, null);\n"
        "commit;\n"));
    m_conn = std::make_unique<Database>();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA")});
    m_conn->open();
}

void TestDBWidgets::cleanup() {
    m_conn.reset();
    m_db.reset();
    QLocale::setDefault(m_savedLocale);
}

std::unique_ptr<Query> TestDBWidgets::openQuery(bool live) {
    auto q = std::make_unique<Query>(m_conn.get());
    q->setSql(QStringLiteral("select * from doc order by id"));
    q->setRequestLive(live);
    q->open();
    return q;
}

// Reads one column of one row as text from the database, not from the dataset, so it shows what
// was posted and never an edit still pending.
QString TestDBWidgets::dbValue(const QString& column, int id) {
    return m_db->scalar(QStringLiteral("select %1 from doc where id = %2").arg(column).arg(id));
}

// Binds one control of each display kind to id 1, then moves with next and last. Each control must
// show the new current record, with null values shown as an unset date and an empty memo.
void TestDBWidgets::showsCurrentRecordAndFollowsScrolling() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    auto* text = form.add<DBText>();
    auto* check = form.add<DBCheckBox>();
    auto* status = form.add<DBValueComboBox>();
    auto* date = form.add<DBDateEdit>();
    auto* memo = form.add<DBMemo>();
    edit->setDataField(QStringLiteral("NAME"));
    text->setDataField(QStringLiteral("ID"));
    check->setDataField(QStringLiteral("FLAG"));
    check->setValueChecked(QStringLiteral("T"));
    check->setValueUnchecked(QStringLiteral("F"));
    // Items are the texts shown and values the stored strings, paired by position, so a stored 0
    // shows the first item.
    status->setItems(
        {QStringLiteral("Действующий "), QStringLiteral("Изменен"), QStringLiteral("Анулирован")});
    status->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    status->setDataField(QStringLiteral("STAT"));
    date->setDataField(QStringLiteral("MADE"));
    memo->setDataField(QStringLiteral("NOTES"));
    // Every control takes its field and source through DataAware, so one loop binds them all.
    for (DataAware* w : std::initializer_list<DataAware*>{edit, text, check, status, date, memo})
        w->setDataSource(&source);

    QCOMPARE(edit->text(), QStringLiteral("Первый"));
    QCOMPARE(text->text(), QStringLiteral("1"));
    QVERIFY(check->isChecked());
    QCOMPARE(status->currentText(), QStringLiteral("Действующий "));
    QCOMPARE(date->date(), QDate(2024, 3, 5));
    QCOMPARE(memo->toPlainText(), QStringLiteral("записка один"));

    q->next();
    QCOMPARE(edit->text(), QStringLiteral("Второй"));
    QCOMPARE(text->text(), QStringLiteral("2"));
    QVERIFY(!check->isChecked());
    QCOMPARE(status->currentText(), QStringLiteral("Изменен"));
    QCOMPARE(date->date(), QDate(2023, 12, 31));
    QCOMPARE(memo->toPlainText(), QStringLiteral("записка два"));

    q->last();
    QCOMPARE(edit->text(), QStringLiteral("Третий"));
    QVERIFY(date->isNull());
    QVERIFY(memo->toPlainText().isEmpty());
}

// Each row picks the control kind, the field it edits, and whether the focus leaves before post.
void TestDBWidgets::typingWritesBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("leave"); // leave the control; otherwise post while it has the focus
    QTest::newRow("edit, leave") << "edit"
                                 << "NAME" << true;
    QTest::newRow("edit, post") << "edit"
                                << "NAME" << false;
    QTest::newRow("labeled edit") << "labeled"
                                  << "NAME" << true;
    QTest::newRow("memo, leave") << "memo"
                                 << "NOTES" << true;
    QTest::newRow("memo, post") << "memo"
                                << "NOTES" << false;
    QTest::newRow("rich edit") << "rich"
                               << "NOTES" << false;
    QTest::newRow("editable combo") << "combo"
                                    << "NAME" << true;
}

// For each kind, replaces the second record's text by typing. The dataset must be in edit once
// typing is done, leaving the control must write the text into the field, and post must store it
// for id 2 only.
void TestDBWidgets::typingWritesBack() {
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(bool, leave);
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    QWidget* widget = nullptr;
    DataAware* aware = nullptr;
    // Selects the whole text so that the first typed character replaces it; for the editable combo
    // box the selection is in its line edit.
    std::function<void()> clearText;
    if (kind == QLatin1String("edit") || kind == QLatin1String("labeled")) {
        auto* w = kind == QLatin1String("edit") ? form.add<DBEdit>() : form.add<DBLabeledEdit>();
        widget = w;
        aware = w;
        clearText = [w] {
            w->selectAll();
        };
    } else if (kind == QLatin1String("memo")) {
        auto* w = form.add<DBMemo>();
        widget = w;
        aware = w;
        clearText = [w] {
            w->selectAll();
        };
    } else if (kind == QLatin1String("rich")) {
        auto* w = form.add<DBRichEdit>();
        widget = w;
        aware = w;
        clearText = [w] {
            w->selectAll();
        };
    } else {
        auto* w = form.add<DBComboBox>();
        w->setEditable(true);
        w->addItems({QStringLiteral("Первый"), QStringLiteral("Другой")});
        widget = w;
        aware = w;
        clearText = [w] {
            w->lineEdit()->selectAll();
        };
    }
    aware->setDataField(field);
    aware->setDataSource(&source);
    // Moves after binding, so the control has to follow the cursor before it is edited.
    q->next(); // the second record
    QVERIFY(form.show());
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    clearText();
    typeText(QStringLiteral("Новое"));
    QCOMPARE(q->state(), DataSetState::Edit);
    if (leave) {
        form.other->setFocus();
        QTRY_VERIFY(form.other->hasFocus());
        // Leaving the control has already written the text into the field, before post.
        QCOMPARE(q->fieldByName(field)->asString(), QStringLiteral("Новое"));
    }
    // In the rows without leave, the control still has the focus here, so the typed text must
    // still reach the stored row.
    q->post();
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(dbValue(field, 2), QStringLiteral("Новое"));
    // The row the cursor left keeps its original value for the edited field.
    QCOMPARE(dbValue(field, 1),
             field == QLatin1String("NAME") ? QStringLiteral("Первый") : QStringLiteral("записка один"));
}

// A query opened without requestLive makes the edit's line edit read-only, so typing and Backspace
// change neither its text nor the dataset's state. On a live source the control's own setReadOnly
// does the same.
void TestDBWidgets::readOnlyDataSetRefusesTyping() {
    auto q = openQuery(false);
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    edit->setDataField(QStringLiteral("NAME"));
    edit->setDataSource(&source);
    QVERIFY(form.show());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The qualified call reads the flag of the QLineEdit base itself.
    QVERIFY(edit->QLineEdit::isReadOnly());
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("Первый"));
    QCOMPARE(q->state(), DataSetState::Browse);

    // The control's own read-only option works on a live dataset as well.
    auto live = openQuery(true);
    DataSource liveSource(live.get());
    edit->setDataSource(&liveSource);
    // Rebinding to a live source clears the read-only flag that the previous source had set.
    QVERIFY(!edit->QLineEdit::isReadOnly());
    edit->setReadOnly(true);
    QVERIFY(edit->QLineEdit::isReadOnly());
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    QCOMPARE(live->state(), DataSetState::Browse);
}

// Types text with a character the field refuses. Leaving the edit must show one warning that names
// the character, its position and the field, keep the typed text, and leave the field's value and
// the edit state as they were. Corrected text is then accepted without a message and stored.
void TestDBWidgets::refusedValueIsShownAndKept() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    edit->setDataField(QStringLiteral("NAME"));
    edit->setDataSource(&source);
    QVERIFY(form.show());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    // In "м²" the second character, "²", is the one the warning must name at position 2.
    typeText(QStringLiteral("м²"));

    // From here on messages are scripted; expectMessage announces the one warning that leaving the
    // edit must produce.
    ScriptedInteractionScope ui;
    ui->expectMessage();
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().icon, platform::MessageIcon::Warning);
    QVERIFY2(ui->last().text.contains(QStringLiteral("Символ \"²\" (позиция 2)")) &&
                 ui->last().text.contains(QStringLiteral("\"NAME\"")),
             qPrintable(ui->last().text));
    // The typed text stays for correction; the record keeps its value and its state.
    QCOMPARE(edit->text(), QStringLiteral("м²"));
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(q->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Первый"));

    // Focus comes back to the edit, which still holds the refused text instead of being reloaded
    // from the field.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("м²"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(QStringLiteral("2"));
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    // Still one call: the corrected text "м2" passes without a message.
    QCOMPARE(ui->calls().size(), 1);
    q->post();
    QCOMPARE(dbValue(QStringLiteral("NAME"), 1), QStringLiteral("м2"));
}

// Each row picks a control kind and whether beforeEdit refuses silently or with an error; only the
// plain edit is tried both ways.
void TestDBWidgets::refusedEditRevertsSilently_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("abortSilently"); // the silent abort; otherwise an error of the dataset
    QTest::newRow("edit, abort") << "edit" << true;
    QTest::newRow("edit, error") << "edit" << false;
    QTest::newRow("memo, abort") << "memo" << true;
    QTest::newRow("check box") << "check" << true;
    QTest::newRow("value combo box") << "value" << true;
    QTest::newRow("date edit") << "date" << true;
}

// A beforeEdit hook refuses every attempt to enter edit. For each control kind, a change made the
// way a user makes it must be undone at once and leave the dataset in browse. It must stay undone
// after the focus leaves, and no message may appear.
void TestDBWidgets::refusedEditRevertsSilently() {
    QFETCH(QString, kind);
    QFETCH(bool, abortSilently);
    auto q = openQuery(true);
    int refusals = 0;
    // Every call is counted, then refused by the silent abort or by a thrown DataSetError.
    q->beforeEdit = [&](DataSet&) {
        ++refusals;
        if (abortSilently)
            platform::db::abort();
        throw DataSetError(QStringLiteral("Запись занята"));
    };
    DataSource source(q.get());
    Form form;
    QWidget* widget = nullptr;
    std::function<void()> userChange;
    std::function<QString()> shown;
    DataAware* aware = nullptr;
    if (kind == QLatin1String("edit")) {
        auto* w = form.add<DBEdit>();
        w->setDataField(QStringLiteral("NAME"));
        // Each kind gets a user change and a reader that returns what the control shows as text,
        // so one comparison serves all kinds.
        userChange = [w] {
            QTest::keyClicks(w, QStringLiteral("xy"));
        };
        shown = [w] {
            return w->text();
        };
        widget = w;
        aware = w;
    } else if (kind == QLatin1String("memo")) {
        auto* w = form.add<DBMemo>();
        w->setDataField(QStringLiteral("NOTES"));
        userChange = [w] {
            QTest::keyClicks(w, QStringLiteral("xy"));
            QTest::keyClick(w, Qt::Key_Return);
        };
        shown = [w] {
            return w->toPlainText();
        };
        widget = w;
        aware = w;
    } else if (kind == QLatin1String("check")) {
        auto* w = form.add<DBCheckBox>();
        w->setDataField(QStringLiteral("FLAG"));
        w->setValueChecked(QStringLiteral("T"));
        w->setValueUnchecked(QStringLiteral("F"));
        w->setText(QStringLiteral("Флаг"));
        userChange = [w] {
            // A click and then Space: two separate attempts, each of which the hook refuses.
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
            QTest::keyClick(w, Qt::Key_Space);
        };
        shown = [w] {
            return QString::number(w->checkState());
        };
        widget = w;
        aware = w;
    } else if (kind == QLatin1String("value")) {
        auto* w = form.add<DBValueComboBox>();
        w->setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        w->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        w->setDataField(QStringLiteral("STAT"));
        userChange = [w] {
            QTest::keyClick(w, Qt::Key_Down);
        };
        shown = [w] {
            return w->currentText();
        };
        widget = w;
        aware = w;
    } else {
        auto* w = form.add<DBDateEdit>();
        w->setDataField(QStringLiteral("MADE"));
        userChange = [w] {
            QTest::keyClick(w, Qt::Key_Up);
            QTest::keyClicks(w, QStringLiteral("7"));
        };
        shown = [w] {
            return w->date().toString(Qt::ISODate);
        };
        widget = w;
        aware = w;
    }
    aware->setDataSource(&source);
    QVERIFY(form.show());
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
    const QString before = shown();
    // The shown value must not be empty, so the comparison would also catch a change that clears
    // it; id 1 has a value in every field used here.
    QVERIFY(!before.isEmpty());

    userChange();
    // The hook was reached, so the control did ask the dataset before undoing the change.
    QVERIFY(refusals > 0);
    QCOMPARE(shown(), before);
    QCOMPARE(q->state(), DataSetState::Browse);
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    QCOMPARE(shown(), before);
    QCOMPARE(q->state(), DataSetState::Browse);
    // No message: the scripted interaction service fails the test on any question.
}

// stored is written to STAT of id 1; 5 and null match no value, so no item is current.
void TestDBWidgets::valueComboBox_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << "0" << 0;
    QTest::newRow("last") << "2" << 2;
    QTest::newRow("not listed") << "5" << -1;
    QTest::newRow("null") << QString() << -1;
}

void TestDBWidgets::valueComboBox() {
    QFETCH(QString, stored);
    QFETCH(int, index);
    // A null row stores the SQL keyword null; the other rows splice the number into the update.
    m_db->exec(
        QStringLiteral("update doc set stat = %1 where id = 1").arg(stored.isNull() ? "null" : stored));
    auto q = openQuery(true);
    DataSource source(q.get());
    DBValueComboBox box;
    box.setItems({QStringLiteral("Действующий "), QStringLiteral("Изменен"), QStringLiteral("Анулирован")});
    box.setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    box.setDataField(QStringLiteral("STAT"));
    box.setDataSource(&source);
    // With no current item the shown text is empty, not a leftover item text.
    QCOMPARE(box.currentIndex(), index);
    if (index < 0)
        QVERIFY(box.currentText().isEmpty());
    else
        QCOMPARE(box.currentText(), box.items().at(index));
}

// Starts on id 3, whose STAT 5 shows nothing. Down selects the first item and Down again the
// second, and the field takes the value paired with that item, 1, which post stores.
void TestDBWidgets::valueComboBoxChoiceStoresValue() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* box = form.add<DBValueComboBox>();
    box->setItems({QStringLiteral("Действующий "), QStringLiteral("Изменен"), QStringLiteral("Анулирован")});
    box->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    box->setDataField(QStringLiteral("STAT"));
    box->setDataSource(&source);
    // The box is bound before last, so it must clear its display when the cursor reaches a value
    // it does not list.
    q->last(); // STAT 5: nothing shown
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(form.show());
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), 0);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentIndex(), 1);
    // The choice is written into the field as the paired value as soon as it is made, before post.
    QCOMPARE(q->fieldByName(QStringLiteral("STAT"))->asInteger(), 1);
    q->post();
    QCOMPARE(dbValue(QStringLiteral("STAT"), 3), QStringLiteral("1"));
}

// Each row gives the SQL literal for FLAG of id 1 and whether the box must be checked; the box
// lists T;Y as checked values and F;N as unchecked ones.
void TestDBWidgets::checkBoxValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("T") << "'T'" << true;
    QTest::newRow("t, any case") << "'t'" << true;
    QTest::newRow("F") << "'F'" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("other") << "'X'" << false;
    QTest::newRow("second checked value") << "'Y'" << true;
}

void TestDBWidgets::checkBoxValues() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    m_db->exec(QStringLiteral("update doc set flag = %1 where id = 1").arg(stored));
    auto q = openQuery(true);
    DataSource source(q.get());
    DBCheckBox box;
    // Several values are separated by ';'; matching ignores case, so 't' checks the box, while 'X'
    // and null match neither list and leave it unchecked.
    box.setValueChecked(QStringLiteral("T;Y"));
    box.setValueUnchecked(QStringLiteral("F;N"));
    box.setDataField(QStringLiteral("FLAG"));
    box.setDataSource(&source);
    QCOMPARE(box.isChecked(), checked);
}

// Starts on id 3 with a null FLAG. The first click checks the box and writes T, and post stores
// it. The second click then unchecks it, and post stores F.
void TestDBWidgets::checkBoxClickWritesValue() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* box = form.add<DBCheckBox>();
    box->setValueChecked(QStringLiteral("T"));
    box->setValueUnchecked(QStringLiteral("F"));
    box->setDataField(QStringLiteral("FLAG"));
    box->setText(QStringLiteral("Флаг"));
    box->setDataSource(&source);
    QVERIFY(form.show());
    q->last(); // FLAG null: unchecked
    QVERIFY(!box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
    QCOMPARE(q->fieldByName(QStringLiteral("FLAG"))->asString(), QStringLiteral("T"));
    q->post();
    QCOMPARE(dbValue(QStringLiteral("FLAG"), 3), QStringLiteral("T"));
    // After post the row is in browse again, so this click begins a new edit on the same row.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    q->post();
    QCOMPARE(dbValue(QStringLiteral("FLAG"), 3), QStringLiteral("F"));
}

// A set date shows as text and a null one as blank text with isNull true. clearValue writes null
// into the field, and post stores it.
void TestDBWidgets::dateEditShowsNullAsEmpty() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* date = form.add<DBDateEdit>();
    date->setDataField(QStringLiteral("MADE"));
    date->setDataSource(&source);
    QVERIFY(form.show());
    QVERIFY(!date->isNull());
    QVERIFY(date->text().trimmed().size() > 0);
    q->last();
    QVERIFY(date->isNull());
    QVERIFY(date->text().trimmed().isEmpty());

    // Clearing a date writes null.
    q->first();
    date->setFocus();
    QTRY_VERIFY(date->hasFocus());
    // Clearing the control is enough to put null into the field, before any focus change or post.
    date->clearValue();
    QVERIFY(q->fieldByName(QStringLiteral("MADE"))->isNull());
    q->post();
    // A null column comes back from dbValue as a null string.
    QVERIFY(dbValue(QStringLiteral("MADE"), 1).isNull());
}

// Controls bound to a disabled source or a closed dataset show nothing: empty text, an unchecked
// and disabled check box, and a read-only edit. Enabling the source or reopening the dataset shows
// the record again.
void TestDBWidgets::disabledSourceAndClosedDataSetShowNothing() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    auto* check = form.add<DBCheckBox>();
    auto* text = form.add<DBText>();
    edit->setDataField(QStringLiteral("NAME"));
    check->setDataField(QStringLiteral("FLAG"));
    check->setValueChecked(QStringLiteral("T"));
    text->setDataField(QStringLiteral("NAME"));
    for (DataAware* w : std::initializer_list<DataAware*>{edit, check, text})
        w->setDataSource(&source);
    // The record view expects id 1 in every control, and the edit and check box usable.
    auto showsRecord = [&] {
        return edit->text() == QStringLiteral("Первый") && text->text() == QStringLiteral("Первый") &&
               check->isChecked() && check->isEnabled() && !edit->QLineEdit::isReadOnly();
    };
    auto showsNothing = [&] {
        return edit->text().isEmpty() && text->text().isEmpty() && !check->isChecked() &&
               !check->isEnabled() && edit->QLineEdit::isReadOnly();
    };
    QVERIFY(showsRecord());
    source.setEnabled(false);
    QVERIFY(showsNothing());
    source.setEnabled(true);
    QVERIFY(showsRecord());
    q->close();
    QVERIFY(showsNothing());
    q->open();
    QVERIFY(showsRecord());

    // Controls disabled on the dataset during a scan catch up once enabled again.
    q->disableControls();
    // With controls disabled the edit keeps showing id 1 while the cursor is on id 2;
    // enableControls catches it up.
    q->next();
    QCOMPARE(edit->text(), QStringLiteral("Первый"));
    q->enableControls();
    QCOMPARE(edit->text(), QStringLiteral("Второй"));

    // A field the dataset does not have shows nothing and cannot be changed.
    edit->setDataField(QStringLiteral("NO_SUCH_FIELD"));
    QVERIFY(edit->text().isEmpty());
    QVERIFY(edit->QLineEdit::isReadOnly());
}

// An explicit maximum length on the memo stops typing at 14 characters. "записка один" has 12, so
// only "ab" of "abcdef" fits. The rich edit has no limit set and takes the field's size, 40 for
// varchar(40), so "Первый" plus 50 typed x is cut to 40. post stores both.
void TestDBWidgets::memoKeepsMaximumLength() {
    auto q = openQuery(true);
    DataSource source(q.get());
    Form form;
    auto* memo = form.add<DBMemo>();
    auto* rich = form.add<DBRichEdit>();
    memo->setDataField(QStringLiteral("NOTES"));
    rich->setDataField(QStringLiteral("NAME"));
    memo->setMaxLength(14);
    memo->setDataSource(&source);
    rich->setDataSource(&source);
    QCOMPARE(rich->effectiveMaxLength(), 40); // the field's size
    QVERIFY(form.show());
    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral("abcdef"));
    // The typed characters land at the end, after the stored text, because the cursor was moved
    // there first.
    QCOMPARE(memo->toPlainText(), QStringLiteral("записка одинab"));
    rich->setFocus();
    QTRY_VERIFY(rich->hasFocus());
    rich->moveCursor(QTextCursor::End);
    QTest::keyClicks(rich, QString(50, u'x'));
    QCOMPARE(rich->toPlainText().size(), 40);
    q->post();
    QCOMPARE(dbValue(QStringLiteral("NOTES"), 1), QStringLiteral("записка одинab"));
    QCOMPARE(dbValue(QStringLiteral("NAME"), 1).size(), 40);
}

// A labeled edit creates its QLabel in the same parent as the edit, with the edit as its buddy.
// The label stays placed beside or above the edit when the edit moves, hides, shows or is deleted.
void TestDBWidgets::labelFollowsEdit() {
    QWidget window;
    window.resize(400, 300);
    auto* edit = new DBLabeledEdit(&window);
    QCOMPARE(edit->label()->parentWidget(), &window);
    QCOMPARE(edit->label()->buddy(), edit);
    edit->setLabelCaption(QStringLiteral("Новый инв. №:"));
    edit->setLabelSpacing(6);
    edit->setGeometry(150, 100, 120, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* label = edit->label();
    QVERIFY(label->isVisible());
    // Label on the left: it ends 6 pixels before the edit's x of 150, so right()+1 is 144, and it
    // is centred on the 24-pixel-high edit.
    QCOMPARE(label->geometry().right() + 1, 150 - 6);
    QCOMPARE(label->y(), 100 + (24 - label->height()) / 2);

    edit->move(200, 50);
    QCOMPARE(label->geometry().right() + 1, 200 - 6);
    edit->setLabelPosition(LabelPosition::Above);
    QCOMPARE(label->x(), 200);
    // Label above: it starts at the edit's x and ends 6 pixels above the edit's y of 50, so
    // bottom()+1 is 44.
    QCOMPARE(label->geometry().bottom() + 1, 50 - 6);
    edit->hide();
    QVERIFY(!label->isVisible());
    edit->show();
    QVERIFY(label->isVisible());

    // The label dies with the edit, though its parent is the window.
    QPointer<QLabel> guard(label);
    delete edit;
    QVERIFY(guard.isNull());
}

void TestDBWidgets::dateInputMasks_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("editMask");
    // The field edit mask is converted to a Qt input mask in the locale's date order and
    // separator. For ru_RU, "90/90/00;1;_" becomes "09.09.99;_": required and optional digits swap
    // notation, the slashes become dots, and the blank stays. A leading '!' is dropped, as in the
    // all-optional row.
    QTest::addColumn<QString>("inputMask");
    QTest::addColumn<QString>("format");
    // The notation's "0" is a required digit and "9" an optional one: Qt's the other way round.
    QTest::newRow("Russian") << "ru_RU"
                             << "90/90/00;1;_"
                             << "09.09.99;_"
                             << "dd.MM.yy";
    // All-optional groups become required Qt digits, and the year group stays optional.
    QTest::newRow("Russian, all optional") << "ru_RU"
                                           << "!99/99/00;1;_"
                                           << "00.00.99;_"
                                           << "dd.MM.yy";
    // Month before day; both groups have the same digits, so the text matches the Russian one
    // apart from the separator.
    QTest::newRow("US English: month first") << "en_US"
                                             << "90/90/00;1;_"
                                             << "09/09/99;_"
                                             << "MM/dd/yy";
    // The third group, the year, moves to the front because the locale orders the year first, and
    // the separator becomes '-'.
    QTest::newRow("Swedish: year first, still two digits") << "sv_SE"
                                                           << "90/90/00;1;_"
                                                           << "99-09-09;_"
                                                           << "yy-MM-dd";
    // The blank after the last ';' is carried into the input mask, here a space.
    QTest::newRow("another blank") << "ru_RU"
                                   << "90/90/00;0; "
                                   << "09.09.99; "
                                   << "dd.MM.yy";
    // Masks with a wrong number of groups, or with letters, are not date masks and give an empty
    // string.
    QTest::newRow("not a date mask") << "ru_RU"
                                     << "000;1;_"
                                     << ""
                                     << "dd.MM.yy";
    QTest::newRow("two groups") << "ru_RU"
                                << "90/00;1;_"
                                << ""
                                << "dd.MM.yy";
    QTest::newRow("letters") << "ru_RU"
                             << "LL/90/00;1;_"
                             << ""
                             << "dd.MM.yy";
}

// twoDigitDateFormat gives the locale's short date order with two digits for day, month and year;
// dateInputMask is checked for the same locale.
void TestDBWidgets::dateInputMasks() {
    QFETCH(QString, locale);
    QFETCH(QString, editMask);
    QFETCH(QString, inputMask);
    QFETCH(QString, format);
    const QLocale l(locale);
    QCOMPARE(twoDigitDateFormat(l), format);
    QCOMPARE(dateInputMask(editMask, l), inputMask);
}

void TestDBWidgets::maskedDateEditing_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored"); // SQL literal
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");  // after Home, over the shown text; empty: erase everything
    QTest::addColumn<QString>("result"); // the column as text afterwards; empty: null
    // Typing 170425 from Home over "05.03.24" gives 17.04.25, stored as 2025-04-17.
    QTest::newRow("Russian") << "ru_RU"
                             << "MADE"
                             << "'2024-03-05'"
                             << "05.03.24"
                             << "170425"
                             << "2025-04-17";
    QTest::newRow("US English") << "en_US"
                                << "MADE"
                                << "'2024-03-05'"
                                << "03/05/24"
                                << "041725"
                                << "2025-04-17";
    // An empty field shows only the mask's separators; the typed year 50 is read as 1950.
    QTest::newRow("empty field, year of the last century") << "ru_RU"
                                                           << "MADE"
                                                           << "null"
                                                           << ""
                                                           << "010250"
                                                           << "1950-02-01";
    // Erasing everything stores null instead of being refused.
    QTest::newRow("erased: null") << "ru_RU"
                                  << "MADE"
                                  << "'2024-03-05'"
                                  << "05.03.24"
                                  << ""
                                  << "";
    // Only the day is retyped, so the shown year 30 keeps the stored century: 1930, not 2030.
    QTest::newRow("the shown year keeps its century") << "ru_RU"
                                                      << "MADE"
                                                      << "'1930-05-01'"
                                                      << "01.05.30"
                                                      << "02"
                                                      << "1930-05-02";
    // STAMP is a timestamp: replacing the day leaves 10:30 in place, and the expected text is how
    // the database casts it.
    QTest::newRow("date and time keeps its time") << "ru_RU"
                                                  << "STAMP"
                                                  << "'2024-03-05 10:30:00'"
                                                  << "05.03.24"
                                                  << "17"
                                                  << "2024-03-17 10:30:00.0000";
}

// Sets the default locale and an edit mask on the field, binds a DBEdit, and checks its input mask
// and the two-digit text shown for the stored value. It then types or erases, leaves the edit,
// posts, and compares the column's text in the database.
void TestDBWidgets::maskedDateEditing() {
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    // The edit reads the default locale, so the locale is set before the edit is bound.
    QLocale::setDefault(QLocale(locale));
    // init rebuilds doc for every run, so the stamp column is always new here.
    m_db->exec(QStringLiteral("alter table doc add stamp timestamp"));
    m_db->exec(QStringLiteral("update doc set %1 = %2 where id = 1").arg(column, stored));
    auto q = openQuery(true);
    // The mask is set on the field before binding, and the check below expects the edit's input
    // mask to be derived from it.
    q->fieldByName(column)->setEditMask(QStringLiteral("90/90/00;1;_"));
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    edit->setDataField(column);
    edit->setDataSource(&source);
    // The converted mask is taken for the default locale set above.
    QCOMPARE(edit->inputMask(), dateInputMask(QStringLiteral("90/90/00;1;_")));
    // The empty mask reads back as its separators.
    if (shown.isEmpty())
        QVERIFY(!edit->text().contains(QRegularExpression(QStringLiteral("[0-9]"))));
    else
        QCOMPARE(edit->text(), shown);

    QVERIFY(form.show());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // An empty typed value erases the whole text; any other value is typed from Home over the
    // shown digits.
    if (typed.isEmpty()) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, typed);
    }
    QCOMPARE(q->state(), DataSetState::Edit);
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    q->post();
    const QString saved =
        m_db->scalar(QStringLiteral("select cast(%1 as varchar(30)) from doc where id = 1").arg(column));
    // An empty expected result means a null column, compared as a null string.
    QCOMPARE(saved, result.isEmpty() ? QString() : result);
    // The edit shows the saved value in its own form.
    if (!result.isEmpty())
        QCOMPARE(edit->text(), q->fieldByName(column)->asDate().toString(twoDigitDateFormat()));
}

// With an all-optional mask, typing 3102 over "05.03.24" gives "31.02.24", which is no date.
// Leaving must show one message quoting the text, keep it in the edit, and leave the field at
// 2024-03-05. A shortened year is refused the same way, and a valid 280224 passes without a
// message and is stored.
void TestDBWidgets::maskedDateRefusesImpossibleDate() {
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    auto q = openQuery(true);
    // A mask whose groups are all optional lets the year be shortened, so the value check has to
    // catch it.
    q->fieldByName(QStringLiteral("MADE"))->setEditMask(QStringLiteral("!99/99/00;1;_"));
    DataSource source(q.get());
    Form form;
    auto* edit = form.add<DBEdit>();
    edit->setDataField(QStringLiteral("MADE"));
    edit->setDataSource(&source);
    QVERIFY(form.show());
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("3102"));
    // Typing overwrites only the day and month; the year 24 stays from the shown date.
    QCOMPARE(edit->text(), QStringLiteral("31.02.24"));

    // Messages are scripted from here on; expectMessage announces one message before each refused
    // leave.
    ScriptedInteractionScope ui;
    ui->expectMessage();
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    QCOMPARE(ui->calls().size(), 1);
    QVERIFY2(ui->last().text.contains(QStringLiteral("'31.02.24' не является датой")),
             qPrintable(ui->last().text));
    // The typed text stays for correction; the record keeps its date.
    QCOMPARE(edit->text(), QStringLiteral("31.02.24"));
    QCOMPARE(q->state(), DataSetState::Edit);
    // The refused text never reaches the field, which keeps its date.
    QCOMPARE(q->fieldByName(QStringLiteral("MADE"))->asDate(), QDate(2024, 3, 5));

    // An incomplete year is no date either.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_End);
    // End then Backspace removes the last year digit, leaving a year of one digit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    ui->expectMessage();
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    // A second message, and the field still holds 2024-03-05.
    QCOMPARE(ui->calls().size(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("MADE"))->asDate(), QDate(2024, 3, 5));

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Home);
    // Typed from Home over all six digits, 28.02.24 is a real date.
    QTest::keyClicks(edit, QStringLiteral("280224"));
    form.other->setFocus();
    QTRY_VERIFY(form.other->hasFocus());
    // Still two calls: the valid date is written without a message.
    QCOMPARE(ui->calls().size(), 2);
    q->post();
    QCOMPARE(m_db->scalar(QStringLiteral("select cast(made as varchar(30)) from doc where id = 1")),
             QStringLiteral("2024-02-28"));
}

ARCHIVE_TEST_MAIN(TestDBWidgets)
#include "tst_dbwidgets.moc"
