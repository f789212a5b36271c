// The small dialogs before a journal or list: the date filter (its state in
// the per-user store, kept whatever the result; its two exclusive boxes; an
// empty date), the year prompt (today's year from the clock, digits only, a
// year or nothing), the mark prompt, the archive parameters list and the
// about box.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/Clock.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "ui/controls/MyEdit.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DBParamsForm.h"
#include "ui/dialogs/DateFltFrm.h"
#include "ui/dialogs/MarkaForm.h"
#include "ui/dialogs/PeriodForm.h"
#include "widgets/DBGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a showing of the filter looked like when it opened.
struct FilterState {
    // Whether CB1 and CBAll were ticked, and the texts of the start and end edits D11 and D12.
    bool cb1 = false, cbAll = false;
    QString d11, d12;
};

// Answers the next filter: records its state, lets `act` play the user, and
// ends it with `result`.
void answerFilter(ScriptedInteraction& ui, FilterState* seen, const std::function<void(TDateFltFrm&)>& act,
                  int result) {
    // Queues a handler that runs on the next dialog. The lambda copies `seen`, `act` and `result`,
    // so callers may pass temporaries. The dynamic_cast on a reference throws std::bad_cast if the
    // next dialog is not the filter. The state is read before `act` runs, so `seen` shows what the
    // dialog opened with.
    ui.expectDialog([=](QDialog& dialog) {
        auto& form = dynamic_cast<TDateFltFrm&>(dialog);
        if (seen)
            *seen = {form.CB1->isChecked(), form.CBAll->isChecked(), form.D11->text(), form.D12->text()};
        if (act) {
            // The form is shown only when there are clicks or typing to play.
            form.show();
            act(form);
        }
        // The dialog is closed with `result`, and the same value goes back to the scripted
        // service.
        form.done(result);
        return result;
    });
}

// Removes the whole settings group that holds the filter key and syncs it. The next showing then
// finds nothing saved and falls back to its defaults.
void clearFilterStore() {
    auto store = TRegistrySettings::OpenStore();
    store->remove(TRegistrySettings::GroupOf(TDateFltFrm::RegistryKey()));
    store->sync();
}

} // namespace

class TestJournalDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void filterFirstUse();
    void filterBoxesExcludeAndAreRestored();
    void filterCancelStores();
    void filterDates_data();
    void filterDates();
    void filterClosingDatesFollowTheirBox();

    void yearPromptShowsTodaysYear();
    void yearPromptTakesFourDigits_data();
    void yearPromptTakesFourDigits();
    void yearPromptResult();
    void markPrompt();

    void parametersListIsReadOnly();
    void aboutBox();
};

void TestJournalDialogs::initTestCase() {
    // Set before any dialog is built, so every date text compared below is formed under this
    // locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestJournalDialogs::cleanupTestCase() {
    // Leaves no saved filter state behind after the run.
    clearFilterStore();
}

// With an empty store, both boxes are unticked and the range defaults to 01.01.98–31.12.99.
// Accepting it unchanged returns that range both as dates and as the start edit's text.
void TestJournalDialogs::filterFirstUse() {
    clearFilterStore();
    ScriptedInteractionScope ui;
    FilterState seen;
    answerFilter(ui.service(), &seen, {}, QDialog::Accepted);
    const DateFilterChoice choice = AskDateFilter(nullptr);
    QVERIFY(!seen.cb1 && !seen.cbAll);
    QCOMPARE(seen.d11, QStringLiteral("01.01.98"));
    QCOMPARE(seen.d12, QStringLiteral("31.12.99"));
    QVERIFY(choice.accepted && !choice.all);
    QCOMPARE(choice.from, QDate(1998, 1, 1));
    QCOMPARE(choice.to, QDate(1999, 12, 31));
    QCOMPARE(choice.fromText, QStringLiteral("01.01.98"));

    // The start date as the store holds it: the double 35796 in 8 bytes.
    const QVariant raw = TRegistrySettings::OpenStore()->value(
        TRegistrySettings::GroupOf(TDateFltFrm::RegistryKey()) + "/D11");
    // Accepting stores the start date as an 8-byte value, read back here as a little-endian
    // double.
    QCOMPARE(raw.toByteArray().size(), 8);
    QCOMPARE(qFromLittleEndian<double>(raw.toByteArray().constData()), 35796.0);
}

// Each box unticks the other, and the final state is restored on the next showing.
void TestJournalDialogs::filterBoxesExcludeAndAreRestored() {
    clearFilterStore();
    ScriptedInteractionScope ui;
    answerFilter(
        ui.service(), nullptr,
        [](TDateFltFrm& form) {
            // CB1 alone is ticked first, and then CBAll takes over from it.
            form.CB1->click();
            QVERIFY(form.CB1->isChecked());
            form.CBAll->click();
            QVERIFY(form.CBAll->isChecked());
            QVERIFY(!form.CB1->isChecked());
            // and back: "Дата поступления" unticks "Все"
            form.CB1->click();
            QVERIFY(!form.CBAll->isChecked());
            // Ends with CBAll ticked, so the accepted choice has `all` set.
            form.CBAll->click();
        },
        QDialog::Accepted);
    const DateFilterChoice first = AskDateFilter(nullptr);
    QVERIFY(first.accepted && first.all);

    FilterState seen;
    // The second showing opens untouched, so `seen` holds what the first showing saved.
    answerFilter(ui.service(), &seen, {}, QDialog::Accepted);
    AskDateFilter(nullptr);
    QVERIFY(seen.cbAll);
    QVERIFY(!seen.cb1);
}

// A cancelled filter still saves its boxes and dates.
void TestJournalDialogs::filterCancelStores() {
    clearFilterStore();
    ScriptedInteractionScope ui;
    answerFilter(
        ui.service(), nullptr,
        [](TDateFltFrm& form) {
            form.CB1->click();
            // Six digits typed into the date edit appear as 05.06.07 on the next showing.
            retype(form.D11, QStringLiteral("050607"));
        },
        QDialog::Rejected);
    const DateFilterChoice cancelled = AskDateFilter(nullptr);
    QVERIFY(!cancelled.accepted);

    FilterState seen;
    answerFilter(ui.service(), &seen, {}, QDialog::Rejected);
    AskDateFilter(nullptr);
    QVERIFY(seen.cb1);
    QCOMPARE(seen.d11, QStringLiteral("05.06.07"));
    // D12 was not touched, so it keeps its default.
    QCOMPARE(seen.d12, QStringLiteral("31.12.99"));
}

void TestJournalDialogs::filterDates_data() {
    QTest::addColumn<QString>("typed"); // into D11, digits only; empty clears it
    QTest::addColumn<QDate>("from");    // what the caller gets
    QTest::addColumn<QString>("shownNext");
    QTest::newRow("a date") << QStringLiteral("150305") << QDate(2005, 3, 15) << QStringLiteral("15.03.05");
    // An empty edit is no date: an open end now, an empty edit next time (not 30.12.1899).
    QTest::newRow("cleared") << QString() << QDate() << QString();
}

// The row "a date" traces as 150305, which gives a start of 15.03.2005 and then shows 15.03.05.
// The row "cleared" gives an invalid QDate and an edit with no digits. The end date stays at
// 31.12.1999 in both rows.
void TestJournalDialogs::filterDates() {
    QFETCH(QString, typed);
    QFETCH(QDate, from);
    QFETCH(QString, shownNext);
    clearFilterStore();
    ScriptedInteractionScope ui;
    answerFilter(
        ui.service(), nullptr, [&](TDateFltFrm& form) { retype(form.D11, typed); }, QDialog::Accepted);
    const DateFilterChoice choice = AskDateFilter(nullptr);
    QCOMPARE(choice.from, from);
    QCOMPARE(choice.to, QDate(1999, 12, 31));

    FilterState seen;
    answerFilter(ui.service(), &seen, {}, QDialog::Accepted);
    AskDateFilter(nullptr);
    // Only the digits are kept, so an edit left with separators but no digits counts as empty.
    const QString digits = QString(seen.d11).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // An edit with no digits is compared as an empty QString, which matches the "cleared" row.
    QCOMPARE(digits.isEmpty() ? QString() : seen.d11, shownNext);
}

// The closing-date edits follow CB2. Calling setChecked, with no click at all, is enough to switch
// them, so they follow the box's state rather than the user's clicks.
void TestJournalDialogs::filterClosingDatesFollowTheirBox() {
    TDateFltFrm form;
    QVERIFY(!form.CB2->isVisible() && !form.D21->isEnabled() && !form.D22->isEnabled());
    form.CB2->setChecked(true);
    QVERIFY(form.D21->isEnabled() && form.D22->isEnabled());
    form.CB2->setChecked(false);
    QVERIFY(!form.D21->isEnabled());
}

void TestJournalDialogs::yearPromptShowsTodaysYear() {
    // The clock is fixed at five seconds into 2027, so the prompt's default year does not depend
    // on the day the test runs.
    TClockScope clock(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
    TPeriodForm form;
    // The title ends in a space.
    QCOMPARE(form.windowTitle(), QStringLiteral("Документы "));
    QCOMPARE(form.Edit1->text(), QStringLiteral("2027"));
    QCOMPARE(form.Year(), std::optional<int>(2027));
}

void TestJournalDialogs::yearPromptTakesFourDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a year") << QStringLiteral("2024") << QStringLiteral("2024");
    // Letters, the minus sign and the space are dropped, so 2a0-2 4x keeps only 2, 0, 2 and 4.
    QTest::newRow("letters and signs refused") << QStringLiteral("2a0-2 4x") << QStringLiteral("2024");
    // Input stops after four digits, so the trailing 55 is lost.
    QTest::newRow("no fifth digit") << QStringLiteral("202455") << QStringLiteral("2024");
}

void TestJournalDialogs::yearPromptTakesFourDigits() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TPeriodForm form;
    form.show();
    retype(form.Edit1, typed);
    QCOMPARE(form.Edit1->text(), shown);
}

// AskYear gives a year only when the dialog is accepted and the edit holds text. A rejected dialog
// gives nullopt, and so does an empty accepted edit.
void TestJournalDialogs::yearPromptResult() {
    TClockScope clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    ScriptedInteractionScope ui;
    auto answer = [&](const QString& text, int result) {
        // The handler's return value, with no button clicked, is the outcome the prompt sees.
        ui->expectDialog([=](QDialog& dialog) {
            auto& form = dynamic_cast<TPeriodForm&>(dialog);
            form.Edit1->setText(text);
            return result;
        });
    };
    answer(QStringLiteral("2019"), QDialog::Accepted);
    QCOMPARE(AskYear(nullptr), std::optional<int>(2019));
    answer(QStringLiteral("2019"), QDialog::Rejected);
    QCOMPARE(AskYear(nullptr), std::nullopt);
    answer(QString(), QDialog::Accepted);
    QCOMPARE(AskYear(nullptr), std::nullopt);
}

// Quotes and an apostrophe in the mark come back unchanged. A rejected prompt gives nullopt.
void TestJournalDialogs::markPrompt() {
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TMarkaForm&>(dialog);
        form.MarkaEdit->setText(QStringLiteral("А'\"Б"));
        // The OK click sets the dialog's result, and the handler returns that result.
        form.OKBtn->click();
        return dialog.result();
    });
    QCOMPARE(AskMark(nullptr), std::optional<QString>(QStringLiteral("А'\"Б")));
    // This handler does not touch the form and simply rejects it.
    ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    QCOMPARE(AskMark(nullptr), std::nullopt);
}

// Runs against fixture archive and reference databases. The row with PARAM 0 is added here to show
// that the list leaves it out.
void TestJournalDialogs::parametersListIsReadOnly() {
    TempDatabase archive(QStringLiteral("archive.fdb"));
    QVERIFY2(archive.isValid(), qPrintable(archive.errorString()));
    archive.runScriptFile(QStringLiteral("archive.sql"));
    archive.exec(QStringLiteral("INSERT INTO DBPARAMS (PARAM, NAME) VALUES (0, 'служебный')"));
    TempDatabase sprav(QStringLiteral("sprav.fdb"));
    QVERIFY2(sprav.isValid(), qPrintable(sprav.errorString()));
    sprav.runScriptFile(QStringLiteral("sprav.sql"));
    TDM dm;
    QCOMPARE(dm.OpenDatabases(archive.path(), sprav.path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);

    TDBParamsForm form(dm);
    QCOMPARE(form.windowTitle(), QStringLiteral("Параметры Архива"));
    auto* grid = form.DBGrid1;
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->column(0).title, QStringLiteral("Код"));
    QCOMPARE(grid->column(1).title, QStringLiteral("Значение"));
    QCOMPARE(grid->column(2).title, QStringLiteral("Описание"));
    const int expected =
        archive.scalar(QStringLiteral("SELECT COUNT(*) FROM DBPARAMS WHERE PARAM > 0")).toInt();
    // Guards the comparison below: without fixture rows above 0, a count of 0 against 0 would
    // prove nothing.
    QVERIFY(expected > 0);
    auto* q = form.Query();
    int listed = 0;
    // Walks the form's own query, counting its rows and checking that every PARAM is above 0.
    for (q->first(); !q->eof(); q->next(), ++listed)
        QVERIFY(q->fieldByName(QStringLiteral("PARAM"))->asInteger() > 0);
    QCOMPARE(listed, expected);
    QVERIFY(grid->model()->rowCount() > 0);

    // Nothing can be typed into it.
    QVERIFY(grid->isReadOnly());
    // Column 1, the value column, is checked on the first row.
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!q->canModify());
}

// The title, product name and version are read while the box is open. The OK click then gives the
// result the handler returns.
void TestJournalDialogs::aboutBox() {
    ScriptedInteractionScope ui;
    QString title, product, version;
    ui->expectDialog([&](QDialog& dialog) {
        auto& box = dynamic_cast<TAboutBox&>(dialog);
        title = box.windowTitle();
        product = box.ProductName->text();
        version = box.Version->text();
        box.OKButton->click();
        return box.result();
    });
    ShowAbout(nullptr);
    // The title begins with two spaces.
    QCOMPARE(title, QStringLiteral("  О Программе"));
    QCOMPARE(product, QStringLiteral("Тессарон"));
    QCOMPARE(version, QStringLiteral("Версия 2.2.14"));
}

ARCHIVE_TEST_MAIN(TestJournalDialogs)
#include "tst_journaldialogs.moc"
