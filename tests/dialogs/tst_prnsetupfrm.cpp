// The print setup dialog: each kind's statement, with the inventory and
// receipt-date ranges as parameters, run on a fixture archive and giving
// the inventory numbers expected (bounds inclusive, empty edits and unticked
// boxes set no bound); typed text reaches no statement but as digits or a
// date; the boxes switch their edits.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/Query.h"
#include "ui/controls/MyEdit.h"
#include "ui/dialogs/PrnSetupFrm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(TJournalKind)

namespace {

// The ranges of one case: a box left unticked when both its bounds are
// null; an empty text or an invalid date is an empty edit.
struct Ranges {
    bool inv = false;
    QString invFrom, invTo;
    bool dates = false;
    QDate dateFrom, dateTo;
};

QDate d(int year, int month, int day) {
    return QDate(year, month, day);
}

} // namespace

Q_DECLARE_METATYPE(Ranges)

class TestPrnSetupFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void statement_data();
    void statement();
    void typedTextIsNoStatement();
    void boxesSwitchTheirEdits();
    void chooseGivesTheStatementAfterOk();

private:
    // The inventory numbers the statement gives, in its order.
    QStringList run(const TPrintStatement& statement);
    void setRanges(TPrnSetupFrm& form, const Ranges& ranges);

    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
};

void TestPrnSetupFrm::initTestCase() {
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

    // Every kind has the same five documents: inventory number 0 (which
    // only the notes' list keeps) and 1 to 4, received on 01.01.05,
    // 10.01.05, 10.02.05, 10.03.05 and never; in two builds so that the
    // order by inventory number is seen to come first. The drawing set 2 has
    // two sheets and comes twice.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 20, 'Вторая')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 10, 'Первая')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (1, 1, 20, '1', 'Р', 'А')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (2, 2, 10, '2', 'Р', 'Б')",
          "INSERT INTO D2POSIT (POSITID, PROJID, POSIT) VALUES (1, 1, '1')",
          "INSERT INTO D2POSIT (POSITID, PROJID, POSIT) VALUES (2, 2, '2')"})
        m_archive->exec(QString::fromUtf8(sql));
    const char* dates[] = {"'2005-01-01'", "'2005-01-10'", "'2005-02-10'", "'2005-03-10'", "NULL"};
    for (int inv = 0; inv < 5; ++inv) {
        const int project = inv % 2 + 1;
        const QString values =
            QStringLiteral("%1, %2, %3, %4").arg(inv + 1).arg(project).arg(inv).arg(dates[inv]);
        m_archive->exec(
            QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, DATA) VALUES (%1)").arg(values));
        m_archive->exec(
            QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, DATA) VALUES (%1)").arg(values));
        m_archive->exec(
            QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DATA) VALUES (%1)").arg(values));
        m_archive->exec(
            QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, DATA) VALUES (%1)").arg(values));
    }
    m_archive->exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY) VALUES (1, 3, 2)"));
    m_archive->exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY) VALUES (2, 3, 1)"));
}

void TestPrnSetupFrm::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

QStringList TestPrnSetupFrm::run(const TPrintStatement& statement) {
    auto q = m_dm->NewArchiveQuery(QString());
    statement.ApplyTo(*q);
    q->open();
    QStringList numbers;
    for (q->first(); !q->eof(); q->next())
        numbers << q->fieldByName(QStringLiteral("INVNUM"))->asString();
    q->close();
    return numbers;
}

void TestPrnSetupFrm::setRanges(TPrnSetupFrm& form, const Ranges& ranges) {
    // Ticked as the user ticks them: the click switches the edits on.
    if (ranges.inv)
        form.CheckBox1->click();
    form.Edit1->setText(ranges.invFrom);
    form.Edit2->setText(ranges.invTo);
    if (ranges.dates)
        form.CheckBox2->click();
    form.DateEdit1->setValue(TDEdit::toValue(ranges.dateFrom));
    form.DateEdit2->setValue(TDEdit::toValue(ranges.dateTo));
}

void TestPrnSetupFrm::statement_data() {
    QTest::addColumn<TJournalKind>("kind");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<QStringList>("numbers");

    // The numbers as the notes' list gives them; the other lists have no
    // number 0, and the drawing sets' list gives set 2 once per sheet.
    struct Case {
        const char* name;
        Ranges ranges;
        QStringList numbers;
    };
    const QList<Case> cases{
        {"both boxes off", {}, {"0", "1", "2", "3", "4"}},
        {"numbers 2 to 3", {true, "2", "3"}, {"2", "3"}},
        {"numbers from 2", {true, "2", ""}, {"2", "3", "4"}},
        {"numbers to 2", {true, "", "2"}, {"0", "1", "2"}},
        {"numbers ticked, both empty", {true, "", ""}, {"0", "1", "2", "3", "4"}},
        {"numbers typed, box off", {false, "2", "3"}, {"0", "1", "2", "3", "4"}},
        {"dates 10.01.05 to 10.02.05", {false, "", "", true, d(2005, 1, 10), d(2005, 2, 10)}, {"1", "2"}},
        {"dates from 10.02.05", {false, "", "", true, d(2005, 2, 10), QDate()}, {"2", "3"}},
        {"dates to 10.01.05", {false, "", "", true, QDate(), d(2005, 1, 10)}, {"0", "1"}},
        {"dates ticked, both empty", {false, "", "", true}, {"0", "1", "2", "3", "4"}},
        {"dates typed, box off",
         {false, "", "", false, d(2005, 2, 10), d(2005, 2, 10)},
         {"0", "1", "2", "3", "4"}},
        {"numbers 1 to 3, dates to 10.02.05", {true, "1", "3", true, QDate(), d(2005, 2, 10)}, {"1", "2"}},
        {"nothing in range", {true, "3", "2"}, {}},
    };
    const QList<QPair<const char*, TJournalKind>> kinds{{"notes", TJournalKind::Notes},
                                                        {"estimates", TJournalKind::Smets},
                                                        {"drawing sets", TJournalKind::Drafts},
                                                        {"equipment drawings", TJournalKind::Drafts2}};
    for (const auto& [kindName, kind] : kinds) {
        for (const Case& c : cases) {
            QStringList numbers;
            for (const QString& n : c.numbers) {
                if (n == u"0" && kind != TJournalKind::Notes)
                    continue;
                numbers << n;
                if (n == u"2" && kind == TJournalKind::Drafts)
                    numbers << n;
            }
            QTest::addRow("%s: %s", kindName, c.name) << kind << c.ranges << numbers;
        }
    }
}

void TestPrnSetupFrm::statement() {
    QFETCH(TJournalKind, kind);
    QFETCH(Ranges, ranges);
    QFETCH(QStringList, numbers);
    TPrnSetupFrm form;
    setRanges(form, ranges);
    const TPrintStatement statement = form.Statement(kind);
    // Every bound is a parameter.
    for (const auto& [name, value] : statement.Params)
        QVERIFY2(statement.Sql.contains(u':' + name), qPrintable(statement.Sql));
    QVERIFY(!statement.Sql.contains(u'"'));
    QCOMPARE(run(statement), numbers);
}

void TestPrnSetupFrm::typedTextIsNoStatement() {
    TPrnSetupFrm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.CheckBox1->click();
    form.CheckBox2->click();
    // Only digits are taken, and no more than an INTEGER holds.
    retype(form.Edit1, QStringLiteral("1\" or \"1\"=\"1"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("111"));
    retype(form.Edit2, QStringLiteral("12345678901"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("123456789"));
    // An impossible date leaves the edit empty: no bound.
    retype(form.DateEdit1, QStringLiteral("310205"));
    form.DateEdit2->setFocus();
    QCOMPARE(form.DateEdit1->value(), 0.0);
    // A date typed is taken when the edit is left.
    retype(form.DateEdit2, QStringLiteral("100205"));
    form.Edit1->setFocus();
    QCOMPARE(TDEdit::toDateTime(form.DateEdit2->value()).date(), d(2005, 2, 10));

    const TPrintStatement statement = form.Statement(TJournalKind::Notes);
    QCOMPARE(statement.Params.size(), 3);
    QCOMPARE(statement.Params.at(0).first, QStringLiteral("INV_FROM"));
    QCOMPARE(statement.Params.at(0).second.toLongLong(), 111);
    QCOMPARE(statement.Params.at(1).second.toLongLong(), 123456789);
    QCOMPARE(statement.Params.at(2).first, QStringLiteral("DATE_TO"));
    QVERIFY(run(statement).isEmpty());
}

void TestPrnSetupFrm::boxesSwitchTheirEdits() {
    TPrnSetupFrm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Печать журнала чертежей"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (QWidget* edit : {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Edit2),
                          static_cast<QWidget*>(form.DateEdit1), static_cast<QWidget*>(form.DateEdit2)})
        QVERIFY(!edit->isEnabled());

    QTest::mouseClick(form.CheckBox1, Qt::LeftButton, {}, QPoint(5, form.CheckBox1->height() / 2));
    QVERIFY(form.CheckBox1->isChecked());
    QVERIFY(form.Edit1->isEnabled());
    QVERIFY(form.Edit2->isEnabled());
    QVERIFY(form.Edit1->hasFocus());
    QVERIFY(!form.DateEdit1->isEnabled());

    QTest::mouseClick(form.CheckBox2, Qt::LeftButton, {}, QPoint(5, form.CheckBox2->height() / 2));
    QVERIFY(form.DateEdit1->isEnabled());
    QVERIFY(form.DateEdit2->isEnabled());
    QVERIFY(form.DateEdit1->hasFocus());

    // Unticked again: the edits are off, the focus stays where it is.
    form.CheckBox1->click();
    QVERIFY(!form.Edit1->isEnabled());
    QVERIFY(!form.Edit2->isEnabled());

    // The other two boxes change no statement.
    const QString before = form.Statement(TJournalKind::Drafts).Sql;
    form.CheckBox3->click();
    form.CheckBox4->click();
    QVERIFY(form.ExcludeSheets());
    QVERIFY(form.BuildsOnNewPage());
    QCOMPARE(form.Statement(TJournalKind::Drafts).Sql, before);
}

void TestPrnSetupFrm::chooseGivesTheStatementAfterOk() {
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TPrnSetupFrm&>(dialog);
        form.CheckBox1->click();
        form.Edit1->setText(QStringLiteral("3"));
        form.BitBtn1->click();
        return form.result();
    });
    const auto chosen = ChoosePrintStatement(nullptr, TJournalKind::Drafts2);
    QVERIFY(chosen.has_value());
    QCOMPARE(run(*chosen), (QStringList{"3", "4"}));

    ui->expectDialog([](QDialog& dialog) {
        auto& form = dynamic_cast<TPrnSetupFrm&>(dialog);
        form.BitBtn2->click();
        return form.result();
    });
    QVERIFY(!ChoosePrintStatement(nullptr, TJournalKind::Notes).has_value());
}

ARCHIVE_TEST_MAIN(TestPrnSetupFrm)
#include "tst_prnsetupfrm.moc"
