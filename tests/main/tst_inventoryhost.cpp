// The inventory-number lists as the main window opens them: the list of the
// page shown, whose "Поиск стройки" puts the window's build, project and
// page list on the listed document (the cascades reading the projects and
// the page's list in between).

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/dialogs/InvNumb.h"
#include "ui/main/InventoryHostAdapter.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QSettings>
#include <QTest>

using platform::db::DataSet;

namespace {

// Returns -1 when the data set is null, inactive or has no current row, so a comparison fails on
// the value instead of reading a missing field.
int currentInt(const DataSet* ds, const QString& field) {
    return ds && ds->isActive() && ds->currentRow() >= 0 ? int(ds->fieldByName(field)->asInteger()) : -1;
}

} // namespace

// Each row opens the inventory list of one page and uses "Поиск стройки" on a document that
// belongs to a build other than the window's current one.
class TestInventoryHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void findBuildMovesTheWindow_data();
    void findBuildMovesTheWindow();

private:
    std::unique_ptr<TMainForm> start();

    ArchiveFixture m_fx;
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

// The window starts on the first build; every document listed belongs to
// the second build's project.
void TestInventoryHost::init() {
    // Build 2 has two projects, and each listed document is in the second one, project 3. The
    // window therefore has to land on that exact project, not just on the build's first project.
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
         "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 13, 'Стройка 13')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '1', 'Р', "
         "'Корпус', "
         "'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 2, '1', 'Р', 'Склад', "
         "'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (3, 2, '2', 'П', 'Гараж', "
         "'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (1, 1, 4, 'ПЗ', 'Корпус')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (2, 3, 5, 'ПЗ', 'Гараж')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (3, 3, 6, 'ОВ', 'Гараж, отопление')",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (1, 3, 3, '1', 'Смета')",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (2, 3, 7, '2', 'Смета 2')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) "
         "VALUES (1, 3, 2, 'Комплект', 'АР', 'АР')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) "
         "VALUES (2, 3, 8, 'Комплект 2', 'КЖ', 'КЖ')",
         "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 3, 9, 'ОВ', '1', "
         "'Бак')",
         "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (2, 3, 10, 'ОВ', '2', "
         "'Насос')"}));
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestInventoryHost::cleanup() {
    m_ui.reset();
    m_fx.reset();
}

// Startup interactions are cleared so the dialog script below is the first thing consumed.
std::unique_ptr<TMainForm> TestInventoryHost::start() {
    auto form = m_fx.startMainForm(m_ui->service());
    (*m_ui)->clear();
    return form;
}

void TestInventoryHost::findBuildMovesTheWindow_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("document");
    // Notes and estimates open the same InvNumb window; each row locates the second document of
    // its kind by that page's key field.
    QTest::newRow("notes") << int(pgNotes) << "InvNumb"
                           << "NOTEID" << 3;
    QTest::newRow("estimates") << int(pgSmets) << "InvNumb"
                               << "SMETID" << 2;
    QTest::newRow("drawing sets") << int(pgDrafts) << "InvDrafts"
                                  << "DRAFTID" << 2;
    QTest::newRow("equipment") << int(pgPositions) << "InvPosit"
                               << "POSITID" << 2;
}

void TestInventoryHost::findBuildMovesTheWindow() {
    QFETCH(int, page);
    QFETCH(QString, window);
    QFETCH(QString, key);
    QFETCH(int, document);
    auto form = start();
    QVERIFY(form);
    form->show();
    QVERIFY(form->SelectPage(page));
    TDM* dm = form->DM();
    // Precondition: the window starts on build 1, so ending on build 2 proves the move.
    QCOMPARE(currentInt(dm->qBuilds(), QStringLiteral("BUILDID")), 1);

    QString opened;
    (*m_ui)->expectDialog([&](QDialog& dialog) {
        auto* list = qobject_cast<TInvNumb*>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        opened = list->objectName();
        list->show();
        if (!list->DS->dataSet()->locate(key, document))
            return int(QDialog::Rejected);
        list->NFindBuild->trigger();
        return int(QDialog::Accepted);
    });
    // Opens the list that belongs to the page selected above, through the scripted dialog.
    ShowMainInventoryList(*form);
    QCOMPARE(opened, window);

    QCOMPARE(currentInt(dm->qBuilds(), QStringLiteral("BUILDID")), 2);
    // Project 3 rather than 2 shows the project cascade followed the document, not the build's
    // first project.
    QCOMPARE(currentInt(dm->qProjects(), QStringLiteral("PROJID")), 3);
    const TMainView& v = form->View();
    // Every page other than notes, estimates and drawing sets falls through to the equipment data
    // source DSPos.
    const platform::db::DataSource* list = page == pgNotes    ? v.DSNote
                                           : page == pgSmets  ? v.DSSmet
                                           : page == pgDrafts ? v.DSDraft
                                                              : v.DSPos;
    // The page's own list, reread by the cascade, must end up on the same document that was found.
    QCOMPARE(currentInt(list->dataSet(), key), document);
}

ARCHIVE_TEST_MAIN(TestInventoryHost)
#include "tst_inventoryhost.moc"
