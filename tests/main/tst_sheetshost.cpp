// The sheets and copies windows as the main window opens them: "Листы
// (экземпляры)" opens the window of the page on the window's current note,
// drawing set or equipment drawing (nothing for estimates), and the main
// window's sheets query, which the sheets window edits, takes a new sheet
// and keeps the saved sheet current, there and in the main window's own
// sheet editing.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/ListsForm.h"
#include "ui/dialogs/ListsForm2.h"
#include "ui/dialogs/NCopy.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QSettings>
#include <QTest>

using platform::db::DataSet;
using platform::db::DataSetState;

class TestSheetsHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandOpensTheWindowOfThePage_data();
    void commandOpensTheWindowOfThePage();
    void sheetsQueryKeepsTheSavedSheet();

private:
    std::unique_ptr<TMainForm> start();
    void trigger(TMainForm& form, const char* item);
    QString scalar(const QString& sql) { return m_fx.archive().scalar(sql); }

    ArchiveFixture m_fx;
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

// One project with two notes (the second with two copies), an estimate, a
// drawing set with two sheets numbered 1 and a position with two equipment
// drawings (the second with one sheet).
void TestSheetsHost::init() {
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
         "'Корпус', 'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (1, 1, 4, 'ОВ', 'Первая')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (2, 1, 5, 'ПЗ', 'Вторая')",
         "INSERT INTO COPIES (COPYID, NOTEID, COPY) VALUES (1, 2, 1)",
         "INSERT INTO COPIES (COPYID, NOTEID, COPY) VALUES (2, 2, 2)",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (1, 1, 3, '5', 'Смета')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) "
         "VALUES (1, 1, 2, 'Комплект', 'АР', 'АР')",
         "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, INDICATION) VALUES (1, 1, 1, 'План', 'А')",
         "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, INDICATION) VALUES (2, 1, 1, 'План', 'Б')",
         "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 1, 6, 'ОВ', '1', "
         "'Бак')",
         "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (1, 1, 1, 'А', 'Бак')",
         "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (2, 1, 2, 'Б', 'Крышка')",
         "INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY, NAME) VALUES (1, 2, 1, 'Разрез крышки')"}));
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestSheetsHost::cleanup() {
    m_ui.reset();
    m_fx.reset();
}

std::unique_ptr<TMainForm> TestSheetsHost::start() {
    auto form = m_fx.startMainForm(m_ui->service());
    (*m_ui)->clear();
    return form;
}

void TestSheetsHost::trigger(TMainForm& form, const char* item) {
    QAction* action = form.MenuItem(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

// ------------------------------------------------------------------ command

void TestSheetsHost::commandOpensTheWindowOfThePage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("window"); // empty: none opens
    QTest::addColumn<qint64>("parent");  // the key the window's rows belong to
    QTest::addColumn<int>("rows");
    QTest::newRow("notes: the current note's copies") << int(pgNotes) << "NCopy" << qint64(2) << 2;
    QTest::newRow("drawing sets: the current set's sheets") << int(pgDrafts) << "ListsForm" << qint64(1) << 2;
    QTest::newRow("equipment: the current drawing's sheets")
        << int(pgPositions) << "ListsForm2" << qint64(2) << 1;
    QTest::newRow("estimates: nothing") << int(pgSmets) << "" << qint64(0) << 0;
}

void TestSheetsHost::commandOpensTheWindowOfThePage() {
    QFETCH(int, page);
    QFETCH(QString, window);
    QFETCH(qint64, parent);
    QFETCH(int, rows);
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    QVERIFY(form->SelectPage(page));
    // The second note, the second equipment drawing are current.
    if (page == pgNotes)
        QVERIFY(dm->qNotes()->locate(QStringLiteral("NOTEID"), 2));
    if (page == pgPositions)
        QVERIFY(dm->qDraft2()->locate(QStringLiteral("DRAFT2ID"), 2));

    bool shown = false;
    if (!window.isEmpty()) {
        (*m_ui)->expectDialog([&](QDialog& dialog) {
            shown = true;
            auto* list = qobject_cast<TChildListForm*>(&dialog);
            if (!list || dialog.objectName() != window) {
                QTest::qFail("another window than expected", __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            dialog.show();
            if (list->ParentKey() != parent || list->DS->dataSet()->recordCount() != rows)
                QTest::qFail("the window shows other rows", __FILE__, __LINE__);
            if (auto* sheets = qobject_cast<TListsForm*>(list);
                sheets && sheets->DS->dataSet() != form->View().qListsOfDraft.get())
                QTest::qFail("the sheets window edits another query", __FILE__, __LINE__);
            dialog.close();
            return int(QDialog::Rejected);
        });
    }
    trigger(*form, "Листы (экземпляры)");
    QCOMPARE(shown, !window.isEmpty());
}

// ----------------------------------------------------------- sheets query

void TestSheetsHost::sheetsQueryKeepsTheSavedSheet() {
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->SelectPage(pgDrafts));
    DataSet* sheets = form->View().qListsOfDraft.get();
    QCOMPARE(sheets->recordCount(), 2);

    // A sheet added in the sheets window, like the others numbered 1 and
    // named "План": stored for the set, current in the main window after.
    (*m_ui)->expectDialog([](QDialog& dialog) {
        auto& window = dynamic_cast<TListsForm&>(dialog);
        window.show();
        window.NAddClick();
        DataSet* ds = window.DS->dataSet();
        ds->fieldByName(QStringLiteral("LKEY"))->setAsInteger(1);
        ds->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("План"));
        ds->fieldByName(QStringLiteral("INDICATION"))->setAsString(QStringLiteral("В"));
        window.NPostClick();
        if (window.IsEditing())
            QTest::qFail("the new sheet was not saved", __FILE__, __LINE__);
        window.close();
        return window.result();
    });
    trigger(*form, "Листы (экземпляры)");
    const QString added = scalar(QStringLiteral("SELECT MAX(LISTID) FROM LISTS"));
    QCOMPARE(scalar(QStringLiteral("SELECT DRAFTID || '|' || STAT FROM LISTS WHERE LISTID = ") + added),
             QStringLiteral("1|0"));
    QCOMPARE(sheets->state(), DataSetState::Browse);
    QCOMPARE(sheets->recordCount(), 3);
    QCOMPARE(sheets->fieldByName(QStringLiteral("LISTID"))->asString(), added);
    QCOMPARE(form->View().GridLists->currentIndex().row(), sheets->currentRow());

    // The window's own sheet editing keeps the second "1" current too.
    QVERIFY(sheets->locate(QStringLiteral("LISTID"), 2));
    form->SetCurrentKind(ekList);
    trigger(*form, "Изменить");
    QCOMPARE(sheets->state(), DataSetState::Edit);
    sheets->fieldByName(QStringLiteral("NUMLISTS"))->setAsInteger(3);
    trigger(*form, "Сохранить изменения");
    QCOMPARE(sheets->state(), DataSetState::Browse);
    QCOMPARE(sheets->fieldByName(QStringLiteral("LISTID"))->asInteger(), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT NUMLISTS FROM LISTS WHERE LISTID = 2")), QStringLiteral("3"));
    QCOMPARE((*m_ui)->calls().size(), 1);
}

ARCHIVE_TEST_MAIN(TestSheetsHost)
#include "tst_sheetshost.moc"
