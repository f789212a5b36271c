// The procedure journals: the parameter list and its rules (each operator on
// each kind, whole numbers as numbers, two-digit years, rules that cannot be
// read), the parameter form (an empty period keeps it open with its
// message), the statements of the five journals run against the archive
// database's procedures, and the whole command down to the file handed to
// the desktop.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "app/Clock.h"
#include "data/DataMod.h"
#include "reports/ArchiveReports.h"
#include "reports/InPrmFrm.h"
#include "reports/ProcJournalBook.h"
#include "reports/URepCall.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedInteraction::Kind;

// Registers TProcJournal so that statements_data can use it as a data column.
Q_DECLARE_METATYPE(TProcJournal)

class TestProcJournals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void rules_data();
    void rules();
    void itemsAndDefaults();
    void emptyPeriodKeepsTheFormOpen();
    void formWritesBackAndRefusesBadValues();
    void statements_data();
    void statements();
    void wholeCommand();
    void journalBook();

private:
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    // A member rather than a local, so the journal folder under it stays valid for the whole run.
    QTemporaryDir m_folder;
};

void TestProcJournals::initTestCase() {
    // The folder is set before anything is written. wholeCommand later checks that files land
    // under JournalFolder().
    SetJournalFolder(m_folder.filePath(QStringLiteral("Журналы")));
    m_db = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScriptFile(QStringLiteral("archive.sql"));
    // Build 1 has projects 1 and 2. Notes 9 and 10 are in project 1 (January and February 2005)
    // and note 11 is in project 2 (2006). Estimates 20 (STAT 0) and 21 (STAT 2) are in project 1
    // and estimate 22 is in project 2. Set 30 has two sheets. Position 40 has drawing 41.
    // statements_data expects these INVNUMs.
    for (const char* sql : {
             "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 7, 'Цех')",
             "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME) VALUES (1, 1, '12', 'Р', 7, "
             "'Корпус')",
             "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME) VALUES (2, 1, '13', 'П', 7, "
             "'Склад')",
             "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, DATA) VALUES (1, 1, 9, 'ПЗ', '2005-01-05')",
             "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, DATA) VALUES (2, 1, 10, 'ПЗ', '2005-02-05')",
             "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, DATA) VALUES (3, 2, 11, 'ПЗ', '2006-01-05')",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, INVNUM, STAT, DATA) VALUES (1, 1, '1', 20, 0, "
             "'2005-01-10')",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, INVNUM, STAT, DATA) VALUES (2, 1, '2', 21, 2, "
             "'2005-01-11')",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, INVNUM, STAT, DATA) VALUES (3, 2, '3', 22, 0, "
             "'2005-01-12')",
             "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, MARKA, DATA) VALUES (1, 1, 30, 'АС', "
             "'2005-01-05')",
             "INSERT INTO LISTS (LISTID, DRAFTID, LKEY) VALUES (1, 1, 1)",
             "INSERT INTO LISTS (LISTID, DRAFTID, LKEY) VALUES (2, 1, 2)",
             "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM) VALUES (1, 1, 40)",
             "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, OBOZN1, OBOZN2, DATA) VALUES (1, 1, 41, 'Н1', "
             "'-01', "
             "'2005-01-05')",
         })
        m_db->exec(QString::fromUtf8(sql));
    // The data module is connected by setting parameters on Base() and opening it directly. Only
    // the archive database is used here.
    m_dm = std::make_unique<TDM>();
    m_dm->Base()->setParams(
        {QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=ARCHOP")});
    m_dm->Base()->open();
}

void TestProcJournals::cleanupTestCase() {
    // Drops any writer installed by wholeCommand or journalBook before the data module is
    // destroyed.
    SetJournalWriter({});
    m_dm.reset();
    m_db.reset();
}

void TestProcJournals::rules_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("right"); // "[B]" for the second item (same kind), else a literal
    QTest::addColumn<QString>("rightValue");
    QTest::addColumn<int>("holds"); // 1 holds, 0 fails, -1 cannot be read

    // Equal dates satisfy <=.
    QTest::newRow("date <=, equal") << int(ikDate) << "01.01.05"
                                    << "<="
                                    << "[B]"
                                    << "01.01.05" << 1;
    QTest::newRow("date <=, later first") << int(ikDate) << "10.01.05"
                                          << "<="
                                          << "[B]"
                                          << "01.01.05" << 0;
    // Two-digit years: 49 is 2049, 50 is 1950.
    QTest::newRow("date <, 49 after 50") << int(ikDate) << "01.01.50"
                                         << "< "
                                         << "[B]"
                                         << "01.01.49" << 1;
    // 00 reads as 2000, which is after 31.12.99 (1999).
    QTest::newRow("date >, across years") << int(ikDate) << "01.01.00"
                                          << "> "
                                          << "[B]"
                                          << "31.12.99" << 1;
    // A right side without brackets is a literal, read in the left item's kind.
    QTest::newRow("date = literal") << int(ikDate) << "05.03.24"
                                    << "= "
                                    << "05.03.24"
                                    << "" << 1;
    QTest::newRow("float <") << int(ikFloat) << "2.5"
                             << "< "
                             << "[B]"
                             << "10" << 1;
    // A comma in the item and a point in the literal still give a rule that holds.
    QTest::newRow("float >= literal") << int(ikFloat) << "1,5"
                                      << ">="
                                      << "1.50"
                                      << "" << 1;
    // Integers compare as numbers. As text, "9" < "10" would be false.
    QTest::newRow("integer <: 9 before 10") << int(ikInteger) << "9"
                                            << "< "
                                            << "[B]"
                                            << "10" << 1;
    QTest::newRow("integer >: 10 after 9") << int(ikInteger) << "10"
                                           << "> "
                                           << "[B]"
                                           << "9" << 1;
    // " 7" <> "7 " fails, so the blanks are dropped and both read as 7.
    QTest::newRow("integer <> blanks") << int(ikInteger) << " 7"
                                       << "<>"
                                       << "7 "
                                       << "" << 0;
    // Masked items compare as text: "АБ" sorts before "АВ".
    QTest::newRow("text <") << int(ikMasked) << "АБ"
                            << "< "
                            << "[B]"
                            << "АВ" << 1;
    QTest::newRow("text =") << int(ikMasked) << "10"
                            << "= "
                            << "10"
                            << "" << 1;
    QTest::newRow("yes/no state = 1") << int(ikYesNo) << "1"
                                      << "= "
                                      << "1"
                                      << "" << 1;
    QTest::newRow("choice state > 0") << int(ikChoice) << "0"
                                      << "> "
                                      << "0"
                                      << "" << 0;
    // "=>" is not an operator, so the rule cannot be read.
    QTest::newRow("unknown operator") << int(ikInteger) << "1"
                                      << "=>"
                                      << "1"
                                      << "" << -1;
    // [Z] names no item, so the rule cannot be read.
    QTest::newRow("unknown name") << int(ikInteger) << "1"
                                  << "= "
                                  << "[Z]"
                                  << "" << -1;
    // With no operator the rule becomes "A = 1;Нет", which has no bracketed name and cannot be
    // read.
    QTest::newRow("no brackets") << int(ikInteger) << "1"
                                 << ""
                                 << ""
                                 << "" << -1;
}

void TestProcJournals::rules() {
    QFETCH(int, kind);
    QFETCH(QString, left);
    QFETCH(QString, op);
    QFETCH(QString, right);
    QFETCH(QString, rightValue);
    QFETCH(int, holds);

    TInputParams params;
    // For kinds at or after ikPicker, the value is given as a state through toInt rather than as
    // text.
    const bool stated = kind >= ikPicker;
    TInputParam* a = params.Add(kind, QStringLiteral("A"), false, stated ? left.toInt() : 0, 10, QString(),
                                stated ? QString() : left, QStringLiteral("Первый;x;y;"));
    // B is added second, under the name the rules refer to as [B], and with the other boolean
    // argument from A.
    TInputParam* b = params.Add(kind, QStringLiteral("B"), true, stated ? rightValue.toInt() : 0, 10,
                                QString(), stated ? QString() : rightValue, QStringLiteral("Второй;x;y;"));
    QVERIFY(a && b);
    // A rule is a condition, a semicolon, and the message returned when it fails. The row "date
    // <=, later first" gives "[A]<=[B];Сообщение".
    const QString rule = op.isEmpty() ? QStringLiteral("A = 1;Нет") : u"[A]" + op + right + u";Сообщение";
    params.Rules() << rule;
    const TInputParams::Check check = params.CheckRules();
    // A rule that cannot be read is flagged but still counts as passed, so it never blocks. A
    // readable rule that fails returns its own message.
    if (holds < 0) {
        QVERIFY(check.unparsable);
        QVERIFY(check.passed);
    } else {
        QCOMPARE(check.passed, holds == 1);
        QCOMPARE(check.message, holds == 1 ? QString() : QStringLiteral("Сообщение"));
    }
}

void TestProcJournals::itemsAndDefaults() {
    TInputParams params;
    // A second item named P1, even of another kind, returns nullptr and leaves the count at 1.
    QVERIFY(
        params.Add(ikInteger, QStringLiteral("P1"), false, 0, 10, QString(), QString(), QStringLiteral("a")));
    QCOMPARE(
        params.Add(ikYesNo, QStringLiteral("P1"), false, 0, 10, QString(), QString(), QStringLiteral("b")),
        nullptr);
    QCOMPARE(params.Count(), 1);
    // An integer item with no default shows "0" and gets the mask "!#########;0; ".
    QCOMPARE(params.Item(0)->Text(), QStringLiteral("0"));
    QCOMPARE(params.Item(0)->Mask(), QStringLiteral("!#########;0; "));
    QCOMPARE(params.IndexOf(QStringLiteral("P9")), -1);
    // A default that is not of the kind adds nothing.
    QCOMPARE(params.Add(ikDate, QStringLiteral("D"), false, 0, 6, QString(), QStringLiteral("31.02.24"),
                        QString()),
             nullptr);
    // One "from;to" string fills both dates. The second item shares the first's row, has no label,
    // and comes with the single rule [P5]<=[P6] carrying the given message.
    QVERIFY(params.AddDatePair(QStringLiteral("P5"), QStringLiteral("P6"), 6,
                               QStringLiteral("01.01.05;31.12.05"), QStringLiteral("период "),
                               QStringLiteral("Пусто!")));
    QCOMPARE(params.ItemByName(QStringLiteral("P5"))->Text(), QStringLiteral("01.01.05"));
    QCOMPARE(params.ItemByName(QStringLiteral("P6"))->Text(), QStringLiteral("31.12.05"));
    QVERIFY(params.ItemByName(QStringLiteral("P6"))->SameRow());
    QCOMPARE(params.ItemByName(QStringLiteral("P6"))->Label(), QString());
    QCOMPARE(params.ItemByName(QStringLiteral("P5"))->Mask(), QStringLiteral("##.##.##;1; "));
    QCOMPARE(params.Rules(), QStringList{QStringLiteral("[P5]<=[P6];Пусто!")});
    // Setting a value that does not read keeps the old one.
    QVERIFY(!params.ItemByName(QStringLiteral("P5"))->SetText(QStringLiteral("32.01.05")));
    QCOMPARE(params.ItemByName(QStringLiteral("P5"))->DateValue(), QDate(2005, 1, 1));
    // The label splits at semicolons: the first part is the caption and the rest are the options,
    // with the empty part after the last semicolon dropped.
    TInputParam choice(ikChoice, QStringLiteral("C"), false, 0, 25, QString(),
                       QStringLiteral("Печать;Все сметы;Действующие;"));
    QCOMPARE(choice.ChoiceCaption(), QStringLiteral("Печать"));
    QCOMPARE(choice.ChoiceOptions(), (QStringList{"Все сметы", "Действующие"}));
}

void TestProcJournals::emptyPeriodKeepsTheFormOpen() {
    TInputParams params;
    FillJournalParams(TProcJournal::Notes, params);
    TInParamsFrm form(params, JournalCaption(TProcJournal::Notes));
    QVERIFY(form.IsBuilt());
    // P5 and P6 are adjacent items, so the period's end is the control at index p5 + 1.
    const int p5 = params.IndexOf(QStringLiteral("P5"));
    auto* from = qobject_cast<QLineEdit*>(form.Control(p5));
    auto* to = qobject_cast<QLineEdit*>(form.Control(p5 + 1));
    QVERIFY(from && to);
    // From 10.01.05 to 01.01.05 breaks the pair's rule, so OkClick shows the rule's message
    // without details and the form stays Rejected. Setting the end equal to the start is then
    // accepted.
    from->setText(QStringLiteral("10.01.05"));
    to->setText(QStringLiteral("01.01.05"));
    ScriptedInteractionScope ui;
    ui->expectError();
    form.OkClick();
    QCOMPARE(ui->last().text, QStringLiteral("Период должен быть непустым!"));
    QCOMPARE(ui->last().details, QString());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    to->setText(QStringLiteral("10.01.05"));
    form.OkClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestProcJournals::formWritesBackAndRefusesBadValues() {
    TInputParams params;
    FillJournalParams(TProcJournal::Drafts, params);
    TInParamsFrm form(params, JournalCaption(TProcJournal::Drafts));
    QVERIFY(form.IsBuilt());
    QVERIFY(form.width() >= 171);
    // Controls write back into params at once: ticking P7 sets its state to 1 and typing in P2
    // sets its integer value, both before OkClick.
    qobject_cast<QCheckBox*>(form.Control(params.IndexOf(QStringLiteral("P7"))))->setChecked(true);
    QCOMPARE(params.ItemByName(QStringLiteral("P7"))->State(), 1);
    auto* p2 = qobject_cast<QLineEdit*>(form.Control(params.IndexOf(QStringLiteral("P2"))));
    p2->setText(QStringLiteral("15"));
    QCOMPARE(params.ItemByName(QStringLiteral("P2"))->IntegerValue(), qint64(15));
    // A date left incomplete is refused by name before the rules.
    auto* p5 = qobject_cast<QLineEdit*>(form.Control(params.IndexOf(QStringLiteral("P5"))));
    // 31.02.05 does not read as a date. The error names the item's label, "период", instead of a
    // rule message.
    p5->setText(QStringLiteral("31.02.05"));
    ScriptedInteractionScope ui;
    ui->expectError();
    form.OkClick();
    QCOMPARE(ui->last().text, QStringLiteral("Неверное значение: \"период\"!"));
    QCOMPARE(form.result(), int(QDialog::Rejected));

    // An unknown kind: no form.
    TInputParams bad;
    // Kind 9 is not a known kind, so no form is built and ShowInputParams returns false.
    bad.Add(9, QStringLiteral("X"), false, 0, 10, QString(), QString(), QStringLiteral("x"));
    TInParamsFrm none(bad, QStringLiteral("x"));
    QVERIFY(!none.IsBuilt());
    QVERIFY(!ShowInputParams(nullptr, bad, QStringLiteral("x")));

    // The estimates' choice: the first option preselected, the other taken.
    TInputParams byProject;
    FillJournalParams(TProcJournal::SmetsByProject, byProject);
    TInParamsFrm choice(byProject, JournalCaption(TProcJournal::SmetsByProject));
    // The choice is control 0, a container of radio buttons. Selecting the second option sets the
    // state to 1, that option's index.
    const QList<QRadioButton*> options = choice.Control(0)->findChildren<QRadioButton*>();
    QCOMPARE(options.size(), 2);
    QVERIFY(options.at(0)->isChecked());
    options.at(1)->setChecked(true);
    QCOMPARE(byProject.Item(0)->State(), 1);
}

void TestProcJournals::statements_data() {
    QTest::addColumn<TProcJournal>("journal");
    QTest::addColumn<QStringList>("values"); // P1, P2, P3, P4, P5, P6, P7 (or the choice)
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("invnums"); // INVNUM of the rows, in order

    using J = TProcJournal;
    // The values given as dd.mm.yy appear in the SQL as 'yyyy-mm-dd'. With P1 and P4 at 0, notes
    // 9, 10 and 11 come back whatever the numbers and dates.
    QTest::newRow("notes, all") << J::Notes << QStringList{"0", "0", "0", "0", "01.01.05", "01.01.05"}
                                << "select * from PRN_NOTES_J ( 0, 0, 0, 0, '2005-01-01', '2005-01-01') "
                                << "9,10,11";
    // P1 = 1 limits to INVNUM 9 through 10, which drops note 11.
    QTest::newRow("notes, 9 to 10") << J::Notes << QStringList{"1", "9", "10", "0", "01.01.05", "01.01.05"}
                                    << "select * from PRN_NOTES_J ( 1, 9, 10, 0, '2005-01-01', '2005-01-01') "
                                    << "9,10";
    // P4 = 1 limits by the period 01.01.05 to 31.01.05, which leaves only note 9.
    QTest::newRow("notes, January 2005")
        << J::Notes << QStringList{"0", "0", "0", "1", "01.01.05", "31.01.05"}
        << "select * from PRN_NOTES_J ( 0, 0, 0, 1, '2005-01-01', '2005-01-31') "
        << "9";
    // The number range crosses projects, so estimate 22 of project 2 is included alongside 21.
    QTest::newRow("estimates") << J::Smets << QStringList{"1", "21", "22", "0", "01.01.05", "01.01.05"}
                               << "select * from PRN_SMETS_J ( 1, 21, 22, 0, '2005-01-01', '2005-01-01') "
                               << "21,22";
    // P7 = 0 yields set 30 once per sheet (twice). P7 = 1 yields it once.
    QTest::newRow("drawing sets with sheets")
        << J::Drafts << QStringList{"0", "0", "0", "0", "01.01.05", "01.01.05", "0"}
        << "select * from PRN_DRAFTS_J ( 0, 0, 0, 0, 0, '2005-01-01', '2005-01-01') "
        << "30,30";
    QTest::newRow("drawing sets without sheets")
        << J::Drafts << QStringList{"0", "0", "0", "1", "01.01.05", "31.12.05", "1"}
        << "select * from PRN_DRAFTS_J ( 0, 0, 0, 1, 1, '2005-01-01', '2005-12-31') "
        << "30";
    QTest::newRow("equipment drawings")
        << J::Drafts2 << QStringList{"0", "0", "0", "0", "01.01.05", "01.01.05"}
        << "select * from PRN_DRAFTS2_J ( 0, 0, 0, 0, '2005-01-01', '2005-01-01') "
        << "41";
    // The choice is the second argument and the project key passed to JournalStatement is the
    // first. State 0 gives both estimates of project 1 (20, 21), state 1 gives only 20, the one
    // with STAT 0.
    QTest::newRow("estimates of a project, all")
        << J::SmetsByProject << QStringList{"0"} << "select * from PRN_SMET_BY_PROJ ( 1, 0 ) "
        << "20,21";
    QTest::newRow("estimates of a project, in force")
        << J::SmetsByProject << QStringList{"1"} << "select * from PRN_SMET_BY_PROJ ( 1, 1 ) "
        << "20";
}

void TestProcJournals::statements() {
    QFETCH(TProcJournal, journal);
    QFETCH(QStringList, values);
    QFETCH(QString, statement);
    QFETCH(QString, invnums);

    TInputParams params;
    FillJournalParams(journal, params);
    // The choice journal has one item, set by index. For the others, values are applied to P1
    // onward by name: a state where the item has one, otherwise text that must read.
    if (journal == TProcJournal::SmetsByProject) {
        params.Item(0)->SetState(values.at(0).toInt());
    } else {
        const QStringList names{"P1", "P2", "P3", "P4", "P5", "P6", "P7"};
        for (int i = 0; i < values.size(); ++i) {
            TInputParam* item = params.ItemByName(names.at(i));
            QVERIFY(item);
            if (item->HasState())
                item->SetState(values.at(i).toInt());
            else
                QVERIFY(item->SetText(values.at(i)));
        }
    }
    QCOMPARE(JournalStatement(journal, params, 1), statement);
    // The project's key is PROJID: the project of the estimates above.
    const TJournalTable table = FetchJournal(*m_dm, statement, JournalCaption(journal));
    QStringList got;
    // INVNUM is found by column name, so the check does not depend on column order.
    const int invnum = int(table.columns.indexOf(QStringLiteral("INVNUM")));
    QVERIFY(invnum >= 0);
    for (const QVariantList& row : table.rows)
        got << row.at(invnum).toString();
    QCOMPARE(got.join(u','), invnums);
}

void TestProcJournals::wholeCommand() {
    TJournalTable written;
    QString writtenPath;
    // The writer records the table and path and creates an empty file. The command then sees a
    // successful write without a workbook being built.
    SetJournalWriter([&](const TJournalTable& table, const QString& path, QString*) {
        written = table;
        writtenPath = path;
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    });
    {
        ScriptedInteractionScope ui;
        // Ticks control 0 (P1) and enters 10 and 11 as the range, so notes 10 and 11 give the two
        // rows checked below.
        ui->expectDialog([](QDialog& dialog) {
              auto& form = dynamic_cast<TInParamsFrm&>(dialog);
              qobject_cast<QCheckBox*>(form.Control(0))->setChecked(true);
              qobject_cast<QLineEdit*>(form.Control(1))->setText(QStringLiteral("10"));
              qobject_cast<QLineEdit*>(form.Control(2))->setText(QStringLiteral("11"));
              form.OkClick();
              return form.result();
          }).expectOpenPath();
        // The returned path must be the written file, be an .xlsx under JournalFolder(), and be
        // the one handed to the desktop.
        const QString path = RunProcJournal(nullptr, *m_dm, TProcJournal::Notes);
        QCOMPARE(path, writtenPath);
        QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
        QVERIFY(path.startsWith(JournalFolder()));
        QCOMPARE(ui->last().path, path);
        QCOMPARE(ui->calls().at(0).caption, QStringLiteral("Печать журнала записок"));
        QCOMPARE(written.caption, QStringLiteral("Печать журнала записок"));
        // The table's date comes from CurrentDate() of the app clock, not from the system date
        // directly.
        QCOMPARE(written.date, CurrentDate());
        QVERIFY(written.columns.contains(QStringLiteral("DESIGNATION")));
        QCOMPARE(written.rows.size(), 2);
        QFile::remove(path);
    }
    {
        // Cancelled: nothing is written.
        ScriptedInteractionScope ui;
        ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
        // Cleared so that any write during the cancelled run would show up.
        writtenPath.clear();
        QCOMPARE(RunProcJournal(nullptr, *m_dm, TProcJournal::Drafts), QString());
        QVERIFY(writtenPath.isEmpty());
    }
    {
        // The estimates of a project need a project.
        ScriptedInteractionScope ui;
        ui->expectMessage();
        // A project key of 0 gets the message before any dialog, and no path is returned.
        QCOMPARE(RunProcJournal(nullptr, *m_dm, TProcJournal::SmetsByProject, 0), QString());
        QCOMPARE(ui->last().text, QStringLiteral("Выберите стройку и проект!"));
    }
    {
        // A writer that fails: the error window, nothing opened.
        SetJournalWriter([](const TJournalTable&, const QString&, QString* error) {
            *error = QStringLiteral("диск полон");
            // The writer's error text must appear as the details of the error window, with no file
            // opened and an empty path returned.
            return false;
        });
        ScriptedInteractionScope ui;
        ui->expectDialog([](QDialog& dialog) {
              dynamic_cast<TInParamsFrm&>(dialog).OkClick();
              return dialog.result();
          }).expectError();
        QCOMPARE(RunProcJournal(nullptr, *m_dm, TProcJournal::SmetsByProject, 1), QString());
        QCOMPARE(ui->last().details, QStringLiteral("диск полон"));
    }
}

void TestProcJournals::journalBook() {
    // The program's own writer: the command's table as the clerk opens it.
    SetJournalWriter(WriteProcJournalBook);
    QTemporaryDir dir;
    TJournalTable table;
    table.caption = QStringLiteral("Печать журнала записок");
    table.date = QDate(2026, 3, 5);
    table.columns = QStringList{QStringLiteral("INVNUM"), QStringLiteral("NAME"), QStringLiteral("DATEIN")};
    table.rows << QVariantList{12, QStringLiteral("Котельная «Север»"), QDate(2007, 3, 5)}
               << QVariantList{13, QVariant(), QVariant()};
    const QString path = dir.filePath(QStringLiteral("journal.xlsx"));
    QString error;
    QVERIFY2(JournalWriter()(table, path, &error), qPrintable(error));
    XlsxReader book;
    QVERIFY2(book.load(path), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Лист1")});
    // A1 holds the caption, two spaces, and the date as dd.MM.yyyy, in bold italic. Row 2 holds
    // the column names and data starts at row 3.
    QCOMPARE(book.value(1, 1), QStringLiteral("Печать журнала записок  05.03.2026"));
    QVERIFY(book.cell(1, 1).bold && book.cell(1, 1).italic);
    QCOMPARE(book.rowValues(2), table.columns);
    QCOMPARE(book.rowValues(3), (QStringList{QStringLiteral("12"), QStringLiteral("Котельная «Север»"),
                                             QStringLiteral("05.03.2007")}));
    // Numbers and dates are stored as typed cells, not as text.
    QVERIFY(book.cell(3, 1).isNumber);
    QVERIFY(book.cell(3, 3).isDate());
    // Null values leave their cells empty, so row 4 reads as just "13".
    QCOMPARE(book.rowValues(4), QStringList{QStringLiteral("13")});
    QCOMPARE(book.lastRow(), 4);
    QVERIFY(book.landscape);
    QVERIFY(book.printGridlines);
    // The printed layout is landscape with gridlines, and row 2 repeats as the title row on every
    // page.
    QVERIFY(book.printTitles.endsWith(QStringLiteral("$2:$2")));

    // A folder that is not there: refused with a reason, no file.
    const QString nowhere = dir.filePath(QStringLiteral("нет/journal.xlsx"));
    // A missing folder is not created: the call returns false, sets an error and leaves no file.
    QVERIFY(!WriteProcJournalBook(table, nowhere, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(nowhere));
}

// main for the class, plus the moc output for the Q_OBJECT declared in this file.
ARCHIVE_TEST_MAIN(TestProcJournals)
#include "tst_procjournals.moc"
