// What the archiving command packs for each kind of document: the folder or
// file that the document's own view finds in a small store in a temporary
// folder (over a real archive database), the archive's name, and the
// message when there is nothing to pack.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "mail/ArchiveSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registers the enum as a metatype so that QTest::addColumn and QFETCH can carry it through the
// data table.
Q_DECLARE_METATYPE(TArchiveDocument)

using Kind = ScriptedInteraction::Kind;

// Data-driven test: each table row names a document kind and a database key, and the test checks
// what FindArchiveSource reports for it against the files laid out in initTestCase.
class TestArchiveSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void sourceOfEachKind_data();
    void sourceOfEachKind();

private:
    // Temporary archive database, owned here and released only after the data module that reads
    // it.
    std::unique_ptr<TempDatabase> m_db;
    // Data module opened on m_db and handed to the archive core singleton, so it has to outlive
    // the core's use of it.
    std::unique_ptr<TDM> m_dm;
    // Temporary folder whose path is given to the archive core before the document root is read;
    // it is removed when the test object is destroyed.
    QTemporaryDir m_store;
    // Document root as the core reports it once its parameters are set; every path in the data
    // table is relative to it.
    QString m_root;
};

// Order matters: schema and rows first, then the data module, then the core's parameters, and only
// then the root and the files under it.
void TestArchiveSources::initTestCase() {
    m_db = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScriptFile(QStringLiteral("archive.sql"));
    // Each row pairs with a table case, e.g. build 2 gets no folder on disk, note 2's number 999
    // has no folder, estimate 2 has no letter number, letter 2's number 5 sits beside 15, and
    // protocol 3's number 6 has no scan.
    for (const char* sql : {
             "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 7, 'Цех')",
             "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 8, 'Без папки')",
             "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME) VALUES (1, 1, '12', 'Р', 7, "
             "'Корпус')",
             "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME) VALUES (2, 2, '1', 'П', 8, "
             "'Склад')",
             "INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (1, 1, 5678)",
             "INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (2, 1, 999)",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, ABCNOMER, INVNUM) VALUES (1, 1, '3', 'А-1', 44)",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, ABCNOMER, INVNUM) VALUES (2, 1, '7', NULL, 45)",
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, ABCNOMER, INVNUM) VALUES (3, 1, '9', 'В.3', 46)",
             "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (1, 1, 123)",
             "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (2, 2, 124)",
             "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, INVNUM) VALUES (1, 1, 'ТХ', '1/2', 900)",
             "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, INVNUM) VALUES (2, 1, 'ТХ', '5', 901)",
             "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA) VALUES (1, 1, 3, 7, "
             "15, "
             "'2024-03-01')",
             "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA) VALUES (2, 1, 3, 7, "
             "5, "
             "'2024-03-01')",
             "INSERT INTO LETTERVH (LETVHID, BUILDID, SHIFRNOM_VH, INVNUM, DATE_RECIVE) VALUES (1, 1, 7, 31, "
             "'2024-05-02')",
             "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (1, 1, '2024-01-01', "
             "'1', "
             "'п', 5)",
             "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (2, 1, '2024-01-01', "
             "'1', "
             "'п', 50)",
             "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (3, 1, '2024-01-01', "
             "'1', "
             "'п', 6)",
             "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, DIRECTORY) VALUES (4, 1, "
             "'2024-01-01', '1', 'п', 7, '\\Старые\\7-07 скан.pdf')",
         })
        m_db->exec(QString::fromUtf8(sql));

    // The data module connects through connection parameters naming the temporary database file
    // and the user.
    m_dm = std::make_unique<TDM>();
    m_dm->Base()->setParams(
        {QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=ARCHOP")});
    m_dm->Base()->open();
    // The core is a process-wide singleton; FindArchiveSource reaches the database through the
    // data module set here.
    TArchiveCore& core = TArchiveCore::Instance();
    core.SetDataModule(m_dm.get());
    // The store must exist before its path is handed to the core as a parameter.
    QVERIFY(m_store.isValid());
    // Parameters are set by number; GetDocumentRoot is read after all of them so that m_root
    // reflects them.
    core.SetArchiveParam(1, m_store.path());
    core.SetArchiveParam(2, QStringLiteral("хранилище"));
    core.SetArchiveParam(3, QStringLiteral("ПЗ"));
    core.SetArchiveParam(4, QStringLiteral("Сметы"));
    core.SetArchiveParam(5, QStringLiteral("Чертежи"));
    core.SetArchiveParam(6, QStringLiteral("НО"));
    core.SetArchiveParam(13, QStringLiteral("Исходящие"));
    core.SetArchiveParam(14, QStringLiteral("Входящие"));
    core.SetArchiveParam(15, QStringLiteral("Протоколы"));
    m_root = core.GetDocumentRoot();

    // Every entry becomes an empty file with its folders; decoys sit beside the expected files,
    // such as 3-7-150 next to 3-7-15 and 7-50 next to 7-05.
    for (const char* entry : {
             "007_Цех/12-Р_Корпус/ПЗ/5678_Записка/Пояснительная_5678.pdf",
             "007_Цех/12-Р_Корпус/Сметы/Смета (А-1).doc",
             "007_Цех/12-Р_Корпус/Сметы/Смета 7.doc",
             "007_Цех/12-Р_Корпус/Сметы/Смета (В.3).doc",
             "007_Цех/12-Р_Корпус/Чертежи/АС_123 Архитектура/лист 1.dwg",
             "007_Цех/12-Р_Корпус/НО/ТХ_1_2_900/Н1.dwg",
             "007_Цех/12-Р_Корпус/НО/ТХ_5_901 старое/Н2.dwg",
             "007_Цех/Исходящие/Документы_2024/Письмо_3-7-15_Кому.doc",
             "007_Цех/Исходящие/Документы_2024/Письмо_3-7-150_Другому.doc",
             "007_Цех/Входящие/Документы_2024/7-31_Скан.pdf",
             "007_Цех/Протоколы/7-05.pdf",
             "007_Цех/Протоколы/7-50.pdf",
             "Протоколы/Старые/7-07 скан.pdf",
         }) {
        // Joined to m_root with no separator, the same way sourceOfEachKind builds the expected
        // source, so both sides agree.
        const QString path = m_root + QString::fromUtf8(entry);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Opening for writing creates the empty file; it is closed when the QFile goes out of
        // scope.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Detaches the data module from the singleton before destroying it, so the core keeps no pointer
// to a freed module; the module then goes before the database it uses.
void TestArchiveSources::cleanupTestCase() {
    TArchiveCore::Instance().SetDataModule(nullptr);
    m_dm.reset();
    m_db.reset();
}

void TestArchiveSources::sourceOfEachKind_data() {
    QTest::addColumn<TArchiveDocument>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("source"); // under the store root; empty: not found
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("messages"); // messages shown when not found

    using D = TArchiveDocument;
    // Note 1 has number 5678, so the folder starting with "5678_" is chosen and the archive is
    // named 5678.
    QTest::newRow("note folder") << D::Note << 1 << "007_Цех/12-Р_Корпус/ПЗ/5678_Записка"
                                 << "5678" << 0;
    // The note lookup says where it stopped, then the command its own word.
    QTest::newRow("note without folder") << D::Note << 2 << ""
                                         << "" << 2;
    // No row with this key: the lookup stops with a single message.
    QTest::newRow("note not in the database") << D::Note << 77 << ""
                                              << "" << 1;
    // With the letter number А-1 present, the estimate file is the one carrying "(А-1)" and the
    // archive takes that number as its name.
    QTest::newRow("estimate by its letter number")
        << D::Smeta << 1 << "007_Цех/12-Р_Корпус/Сметы/Смета (А-1).doc"
        << "А-1" << 0;
    // With no letter number the file still matches by SNOMER 7, but the name falls back to the
    // inventory number 45.
    QTest::newRow("estimate without letter number: inventory number")
        << D::Smeta << 2 << "007_Цех/12-Р_Корпус/Сметы/Смета 7.doc"
        << "45" << 0;
    // The file carries "В.3" as stored, while the name has its dot turned into an underscore.
    QTest::newRow("estimate name made safe") << D::Smeta << 3 << "007_Цех/12-Р_Корпус/Сметы/Смета (В.3).doc"
                                             << "В_3" << 0;
    // Drawing set 1 has inventory number 123; its folder "АС_123 Архитектура" is found and the
    // name is "_123".
    QTest::newRow("drawing set folder")
        << D::DraftSet << 1 << "007_Цех/12-Р_Корпус/Чертежи/АС_123 Архитектура"
        << "_123" << 0;
    // Draft 2 belongs to project 2 of build 2, which has no folder in the store, so one message is
    // shown.
    QTest::newRow("drawing set of a build without folder") << D::DraftSet << 2 << ""
                                                           << "" << 1;
    // Position POSIT "1/2" with number 900 matches folder ТХ_1_2_900, the slash being replaced by
    // an underscore.
    QTest::newRow("position folder") << D::Position << 1 << "007_Цех/12-Р_Корпус/НО/ТХ_1_2_900"
                                     << "_900" << 0;
    // The folder carries extra text after "ТХ_5_901" and is still matched by its number.
    QTest::newRow("position folder by its number")
        << D::Position << 2 << "007_Цех/12-Р_Корпус/НО/ТХ_5_901 старое"
        << "_901" << 0;
    // Code 3, number 7, inventory 15 pick Письмо_3-7-15_Кому.doc and not the 3-7-150 file beside
    // it.
    QTest::newRow("outgoing letter by -INVNUM_")
        << D::LetterOut << 1 << "007_Цех/Исходящие/Документы_2024/Письмо_3-7-15_Кому.doc"
        << "15" << 0;
    // Inventory 5 must not match the file for 15, so nothing is found.
    QTest::newRow("outgoing letter 5 is not 15") << D::LetterOut << 2 << ""
                                                 << "" << 1;
    // Number 7 and inventory 31 match 7-31_Скан.pdf.
    QTest::newRow("incoming letter") << D::LetterIn << 1 << "007_Цех/Входящие/Документы_2024/7-31_Скан.pdf"
                                     << "31" << 0;
    // Inventory 5 matches 7-05.pdf, not 7-50.pdf.
    QTest::newRow("protocol 5") << D::Protocol << 1 << "007_Цех/Протоколы/7-05.pdf"
                                << "5" << 0;
    QTest::newRow("protocol 50") << D::Protocol << 2 << "007_Цех/Протоколы/7-50.pdf"
                                 << "50" << 0;
    // No 7-06 file exists for inventory 6.
    QTest::newRow("protocol without scan") << D::Protocol << 3 << ""
                                           << "" << 1;
    // DIRECTORY is used instead of the usual search, so the file is found under "Протоколы/Старые"
    // outside the build's folder.
    QTest::newRow("protocol by its stored name") << D::Protocol << 4 << "Протоколы/Старые/7-07 скан.pdf"
                                                 << "7" << 0;
}

// Queues as many expected messages as the row names, then checks that success means a non-empty
// source, the exact path and name, and no UI calls, while failure means the given number of
// messages ending with the not-found text.
void TestArchiveSources::sourceOfEachKind() {
    QFETCH(TArchiveDocument, kind);
    QFETCH(int, key);
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(int, messages);

    // The scope holds the scripted interaction only for this row, so expectations do not leak into
    // the next one.
    ScriptedInteractionScope ui;
    for (int i = 0; i < messages; ++i)
        ui->expectMessage();
    TArchiveSource found;
    const bool ok = FindArchiveSource(kind, key, &found);
    QCOMPARE(ok, !source.isEmpty());
    if (ok) {
        // The core reports native separators, so the expected path is converted the same way.
        QCOMPARE(found.Source, QDir::toNativeSeparators(m_root + source));
        QCOMPARE(found.Name, name);
        // A found source must not have shown any message.
        QVERIFY(ui->calls().isEmpty());
    } else {
        QCOMPARE(ui->calls().size(), messages);
        // Whatever the lookup reported before, the last message is always the command's own
        // not-found text.
        QCOMPARE(ui->last().text, QStringLiteral("Директория с документами не найдена!"));
    }
}

ARCHIVE_TEST_MAIN(TestArchiveSources)
#include "tst_archivesources.moc"
