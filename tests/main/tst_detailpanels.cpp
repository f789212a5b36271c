// The main window's detail panels over the data module's shared datasets:
// what each panel shows of the current record, which of its items refuse
// typing, re-binding to another list, the state lists and the position
// fields of the equipment-drawing panel.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/PrikazPanel.h"
#include "ui/main/ProjectPanel.h"
#include "widgets/DBWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::DataSource;
using platform::db::Query;
using platform::widgets::DataAware;

namespace {

// Types text key by key (QTest::keyClicks knows only ASCII).
void typeText(QWidget* widget, const QString& text) {
    // Each character travels as the event's text with Qt::Key_unknown, so Cyrillic letters reach
    // the widget the way typed ones would.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Reduces a panel editor to the text it shows, so the data table can compare line edits, text
// edits and combos alike.
QString textOf(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // An empty date mask reads back as its separators.
        if (!edit->inputMask().isEmpty() && !edit->text().contains(QRegularExpression(QStringLiteral("\\d"))))
            return QString();
        return edit->text();
    }
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return text->toPlainText();
    if (auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    // Any other widget kind yields its class name in angle brackets, so a mismatch names the type
    // in the failure message.
    return QStringLiteral("<%1>").arg(QLatin1String(w->metaObject()->className()));
}

// A window around a panel, with one plain edit to take the focus away. The
// panel stays the test's own.
struct Host {
    // Declared first, so it is destroyed after the destructor body has taken the panel back out of
    // it.
    QWidget window;
    // Plain edit owned by the window, used only to take focus away from the panel's editors.
    QLineEdit* other;
    QWidget* panel;
    explicit Host(QWidget* panel)
        : panel(panel) {
        window.resize(1200, 500);
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        // Adding the panel to the layout reparents it into the window.
        layout->addWidget(panel);
    }
    // Detaches the panel before the window is destroyed, since the window would otherwise delete a
    // panel the test's unique_ptr still owns.
    ~Host() { panel->setParent(nullptr); }
    // Panels start hidden and disabled, so both are undone; waiting for activation ensures focus
    // and key events reach the editors, and a false result fails the caller's QVERIFY.
    bool show(QWidget* panel) {
        panel->show();
        panel->setEnabled(true);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // setFocus can take effect later, so this polls until the widget holds focus or the wait times
    // out.
    bool focus(QWidget* w) {
        w->setFocus();
        return QTest::qWaitFor([w] { return w->hasFocus(); });
    }
    // Tests read the stored field only after this call, once the editor has lost focus to the
    // plain edit.
    bool leave() {
        other->setFocus();
        return QTest::qWaitFor([this] { return other->hasFocus(); });
    }
};

} // namespace

// Covers the main window's detail panels: what each shows of its dataset's current record, which
// editors refuse typing, switching sources, state combos, the position fields of the
// equipment-drawing panel, key handling and the orders panel.
class TestDetailPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void panelShowsCurrentRecord_data();
    void panelShowsCurrentRecord();
    void rebindShowsTheOtherSource_data();
    void rebindShowsTheOtherSource();
    void stateListStoresValue_data();
    void stateListStoresValue();
    void positionFieldsFollowThePosition();
    void enterSavesAndEscapeCancels();
    void ordersPanelIsPlainAndShown();

private:
    // Opens build 1, project 1 and the datasets below them the way the window cascades them.
    void openHierarchy();
    // Builds the panel for a table kind and binds it to the given source; an unknown kind gives a
    // null pointer.
    std::unique_ptr<TDetailPanel> makePanel(const QString& kind, DataSource* source);
    // Maps a table kind to the shared dataset its panel edits; an unknown kind gives nullptr.
    DataSet* dataSetOf(const QString& kind);

    // Temporary archive and reference databases, opened together by the data module and released
    // after it.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<Query> m_lists; // the window's sheets of a drawing set
    // Source over qPos shared by every equipment-drawing panel; it is created after m_dm and
    // released before it.
    std::unique_ptr<DataSource> m_posSource;
    // Default locale before the test changed it, restored in cleanupTestCase.
    QLocale m_savedLocale;
};

// The Russian locale is made the default first; the date texts in the tables are written in its
// form.
void TestDetailPanels::initTestCase() {
    m_savedLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    // Build 1 with project 1 holds one record of each document kind; build 2 and project 2 supply
    // the second note and the second incoming letter used when a panel is re-bound to an "all"
    // list. The script ends in COMMIT so the data module's connection sees the rows.
    m_archive->runScript(QStringLiteral(
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12');\n"
        "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 15, 'Стройка 15');\n"
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, GIP, ISOLD) "
        "VALUES (1, 1, '3', 'Р', 'Проект 3', 'Иванов', 'F');\n"
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) "
        "VALUES (2, 2, '7', 'П', 'Проект 7', 'F');\n"
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, NACLAD, STAT, NEWINVNUM, OLDINVNUM, DATA, "
        "DATE_OTPR, DATE_VYD, LOC_FIO, PAGESCOUNT) VALUES (1, 1, 101, 'ПЗ', 'Записка один', 'Н-1', 1, 5, 4, "
        "'2024-03-05', '2024-04-06', '2024-05-07', 'Петров', 12);\n"
        "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, STAT) "
        "VALUES (2, 2, 102, 'ОП', 'Записка два', 2);\n"
        "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, ABCNOMER, INVNUM, SMETA, DATA, NACLAD, DATE_OTPR, NOTE, "
        "STAT) VALUES (1, 1, '7-1', 'A1', 201, 'Смета один', '2024-03-05', 'Н-2', '2024-04-06', 'прим', 0);\n"
        "INSERT INTO DRAFTS (DRAFTID, PROJID, MARKA, NOMER, NOMENCLATURA, SPEC, INVNUM, DRAFT, DATA, "
        "CUPBOARD, "
        "SHELF, FOLDER, FORMAT, NACLAD) VALUES (1, 1, 'АР', 3, 'ЧР', 'С', 301, 'Комплект АР', '2024-03-05', "
        "2, 3, 4, 'А1', 'Н-3');\n"
        "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT, STAT, INDICATION, NUMLISTS, MARK_TIF) "
        "VALUES (1, 1, 1, 'Лист один', 'А1', 1, 'АР-1', 2, 'Ц');\n"
        "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM, DATA, DATA_OTPR, NACLAD) "
        "VALUES (1, 1, '01', 'П-1', 'Позиция один', 401, '2024-03-05', '2024-04-06', 'Н-4');\n"
        "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM) "
        "VALUES (2, 1, '02', 'П-2', 'Позиция два', 402);\n"
        "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NAZNACH, POSIT, INVNUM, OBOZN1, OBOZN2, NAME, FORMAT, STAT, "
        "NUM, NUMLIST) VALUES (1, 1, '01', 'П-1', 501, 'ОБ1', 'а', 'Чертеж один', 'А3', 0, 1, 3);\n"
        "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NAZNACH, POSIT, INVNUM, OBOZN1, NAME, STAT, NUM) "
        "VALUES (2, 2, '02', 'П-2', 502, 'ОБ2', 'Чертеж два', 2, 1);\n"
        "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, ISPOLNIT, NAME, WHOM, VIDOTPR, "
        "DATA, DATE_SEND) VALUES (1, 1, 5, 12, 7, 'Сидоров', 'Письмо', 'Заказчику', 'Факс', '2024-03-05', "
        "'2024-03-06');\n"
        "INSERT INTO LETTERVH (LETVHID, BUILDID, DATE_RECIVE, SHIFRNOM_VH, INVNUM, INDEX_DOC, DATE_SEND, "
        "SENDER_VH, CONTENTS_VH, WHOM_VH, MARK_VH) VALUES (1, 1, '2024-03-05', 12, 8, 'И-1', 'вчера', "
        "'Заказчик', 'Входящее', 'В работу', 'Исполнено');\n"
        "INSERT INTO LETTERVH (LETVHID, BUILDID, DATE_RECIVE, SHIFRNOM_VH, INVNUM, CONTENTS_VH) "
        "VALUES (2, 2, '2024-03-07', 15, 9, 'Другое');\n"
        "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, BUILDID, INVNUM) "
        "VALUES (1, 1, '2024-03-05', '101', 'Протокол', 1, 9);\n"
        "COMMIT;\n"));
    m_dm = std::make_unique<TDM>();
    // Both databases are opened through the same call the application uses, and anything but
    // OpenOk stops the whole test.
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
    // Stands in for the window's sheet list; it has an :ID parameter and is opened under the
    // current drawing set by openHierarchy.
    m_lists = m_dm->CreateQuery(
        QStringLiteral("SELECT * FROM LISTS WHERE DRAFTID = :ID ORDER BY INDICATION,LKEY"), false);
    m_posSource = std::make_unique<DataSource>(m_dm->qPos());
}

// Released in reverse order of creation, so no source or query outlives the data module or the
// databases.
void TestDetailPanels::cleanupTestCase() {
    m_posSource.reset();
    m_lists.reset();
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
    QLocale::setDefault(m_savedLocale);
}

// Each test function starts from the same freshly opened hierarchy, with build 1 and project 1
// current.
void TestDetailPanels::init() {
    openHierarchy();
}

// Pending edits are cancelled before closing, and every set is closed so that the next init reads
// the database again, which matters after stateListStoresValue posts a new STAT.
void TestDetailPanels::cleanup() {
    for (DataSet* ds : std::initializer_list<DataSet*>{
             m_lists.get(), m_dm->qDraft2(), m_dm->qPos(), m_dm->qDrafts(), m_dm->qSmets(), m_dm->qNotes(),
             m_dm->qNotesAll(), m_dm->qPosAll(), m_dm->qLetterOutAll(), m_dm->qLetterIn(),
             m_dm->qLetterInAll(), m_dm->QProtocols(), m_dm->qProjects(), m_dm->qBuilds()}) {
        if (ds->isEditing())
            SafeCancel(ds);
        ds->close();
    }
}

// Build 1, project 1 and the documents under it, as the window opens them.
void TestDetailPanels::openHierarchy() {
    TDM* dm = m_dm.get();
    dm->qBuilds()->open();
    // Build 1 must be current before its projects are opened, since each detail is reopened for
    // its master's current row.
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 1));
    ReopenDetail(dm->qBuilds(), dm->qProjects(), QStringLiteral("BUILDID"));
    // Notes, estimates, drawing sets and positions all hang on the current project.
    for (Query* detail : {dm->qNotes(), dm->qSmets(), dm->qDrafts(), dm->qPos()})
        ReopenDetail(dm->qProjects(), detail, QStringLiteral("PROJID"));
    // Equipment drawings follow the current position, and sheets the current drawing set.
    ReopenDetail(dm->qPos(), dm->qDraft2(), QStringLiteral("POSITID"));
    ReopenDetail(dm->qDrafts(), m_lists.get(), QStringLiteral("DRAFTID"));
    for (Query* letters : {dm->qLetterOutAll(), dm->qLetterIn(), dm->qLetterInAll()}) {
        // Only the build's incoming list takes a build ID; all three letter lists get a date range
        // that covers every inserted letter.
        if (letters == dm->qLetterIn())
            letters->paramByName(QStringLiteral("ID")).setValue(1);
        letters->paramByName(QStringLiteral("data1")).setValue(QDate(2024, 1, 1));
        letters->paramByName(QStringLiteral("data2")).setValue(QDate(2024, 12, 31));
        letters->open();
    }
    // The protocol query is replaced by one for object 1 ordered by inventory number.
    dm->QProtocols()->setSql(QStringLiteral("SELECT * FROM PROTOCOLS WHERE OBJECT=1 ORDER BY INVNUM"));
    dm->QProtocols()->open();
}

DataSet* TestDetailPanels::dataSetOf(const QString& kind) {
    const QHash<QString, DataSet*> sets = {
        {QStringLiteral("project"), m_dm->qProjects()},  {QStringLiteral("notes"), m_dm->qNotes()},
        {QStringLiteral("smets"), m_dm->qSmets()},       {QStringLiteral("drafts"), m_dm->qDrafts()},
        {QStringLiteral("lists"), m_lists.get()},        {QStringLiteral("position"), m_dm->qPos()},
        {QStringLiteral("draft2"), m_dm->qDraft2()},     {QStringLiteral("letterOut"), m_dm->qLetterOutAll()},
        {QStringLiteral("letterIn"), m_dm->qLetterIn()}, {QStringLiteral("protocol"), m_dm->QProtocols()},
    };
    // QHash::value returns nullptr for a kind not in the map.
    return sets.value(kind);
}

std::unique_ptr<TDetailPanel> TestDetailPanels::makePanel(const QString& kind, DataSource* source) {
    std::unique_ptr<TDetailPanel> panel;
    // Only the equipment-drawing panel takes the shared position source at construction; the
    // others take their source through Rebind alone.
    if (kind == QLatin1String("project"))
        panel = std::make_unique<TProjectPanel>();
    else if (kind == QLatin1String("notes"))
        panel = std::make_unique<TNotePanel>();
    else if (kind == QLatin1String("smets"))
        panel = std::make_unique<TSmetPanel>();
    else if (kind == QLatin1String("drafts"))
        panel = std::make_unique<TDraftPanel>();
    else if (kind == QLatin1String("lists"))
        panel = std::make_unique<TListPanel>();
    else if (kind == QLatin1String("position"))
        panel = std::make_unique<TPositionPanel>();
    else if (kind == QLatin1String("draft2"))
        panel = std::make_unique<TDraft2Panel>(m_posSource.get());
    else if (kind == QLatin1String("letterOut"))
        panel = std::make_unique<TLetterOutPanel>();
    else if (kind == QLatin1String("letterIn"))
        panel = std::make_unique<TLetterInPanel>();
    else if (kind == QLatin1String("protocol"))
        panel = std::make_unique<TProtocolPanel>();
    if (panel)
        panel->Rebind(source);
    return panel;
}

// ---------------------------------------------------------------- the table

void TestDetailPanels::panelShowsCurrentRecord_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");    // editor=text
    QTest::addColumn<QStringList>("readOnly"); // refuse typing
    QTest::addColumn<QStringList>("unbound");  // editors whose field the dataset lacks
    // Object name expected from FirstEditor.
    QTest::addColumn<QString>("first");
    // Whether the panel owns save and cancel buttons.
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QString>("typedInto"); // an editor that takes typing
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the field's text afterwards

    const QStringList none;
    // kod combines build key 12 and project key 3 and refuses typing; typing 4 into Pkey stores
    // "4".
    QTest::newRow("project") << "project"
                             << "DetPanProj"
                             << QStringList{"Pkind=Р", "Pkey=3", "kod=12.3", "GIP=Иванов", "PNAME=Проект 3"}
                             << QStringList{"kod"} << none << "Pkind" << false << "Pkey"
                             << "4"
                             << "4";
    // STAT 1 shows "Изменен"; typing six digits into the DATA mask (day, month, two-digit year)
    // stores the date with a four-digit year.
    QTest::newRow("notes") << "notes"
                           << "PanelNotes"
                           << QStringList{"INVNUM=101",        "kod=12.3",       "Nkey=ПЗ",
                                          "NOTE=Записка один", "DATA=05.03.24",  "DATE_OTPR=06.04.24",
                                          "NACLAD=Н-1",        "STAT=Изменен",   "NEWINVNUM=5",
                                          "OLDINVNUM=4",       "LOC_FIO=Петров", "PAGESCOUNT=12",
                                          "DateVyd="}
                           << QStringList{"INVNUM", "kod", "DateVyd"} << none << "Nkey" << true << "DATA"
                           << "170425"
                           << "17.04.2025";
    // The state text for 0 ends in a space, and the table keeps it exactly; NEWINVNUM and
    // OLDINVNUM are unset, so they show empty.
    QTest::newRow("estimates") << "smets"
                               << "PanelSmets"
                               << QStringList{"kod=12.3",           "InvNum=201",       "SNomer=7-1",
                                              "ABCNomer=A1",        "Smeta=Смета один", "DATA=05.03.24",
                                              "DATE_OTPR=06.04.24", "NACLAD=Н-2",       "NOTE=прим",
                                              "STAT=Действующий ",  "NEWINVNUM=",       "OLDINVNUM="}
                               << QStringList{"kod", "InvNum"} << none << "SNomer" << false << "SNomer"
                               << "7-2"
                               << "7-2";
    // kod here starts with the project kind "Р"; DATE_OTPR is unset, shows empty, and takes a
    // typed date.
    QTest::newRow("drawing sets") << "drafts"
                                  << "PanelDrafts1"
                                  << QStringList{"kod=Р12.3",  "InvNum=301",        "NOMENCLATURA=ЧР",
                                                 "MARKA=АР",   "Draft=Комплект АР", "DATA=05.03.24",
                                                 "DATE_OTPR=", "NACLAD=Н-3",        "CUPBOARD=2",
                                                 "Shelf=3",    "Nomer=3",           "Spec=С",
                                                 "Folder=4"}
                                  << QStringList{"kod", "InvNum"} << none << "NOMENCLATURA" << true
                                  << "DATE_OTPR"
                                  << "010224"
                                  << "01.02.2024";
    // m_lists has no All or kod field, so those editors stay unbound, show empty and refuse
    // typing.
    QTest::newRow("sheets") << "lists"
                            << "PanelLists" << QStringList{"All=",       "kod=",         "LISTID=1",
                                                           "MARK_TIF=Ц", "LKEY=1",       "NAME=Лист один",
                                                           "FORMAT=А1",  "STAT=Изменен", "INDICATION=АР-1",
                                                           "NUMLISTS=2"}
                            << QStringList{"All", "kod", "LISTID", "MARK_TIF"} << QStringList{"All", "kod"}
                            << "LKEY" << false << "NUMLISTS"
                            << "5"
                            << "5";
    QTest::newRow("position") << "position"
                              << "PanelPos"
                              << QStringList{"kod=Р12.3",          "invnum=401",        "Naznach=01",
                                             "POSIT=П-1",          "Name=Позиция один", "DATA=05.03.24",
                                             "DATA_OTPR=06.04.24", "NACLAD=Н-4"}
                              << QStringList{"kod", "invnum"} << none << "Naznach" << false << "DATA"
                              << "070324"
                              << "07.03.2024";
    // The four Pos editors show the current position through the shared source and refuse typing.
    QTest::newRow("equipment drawing")
        << "draft2"
        << "PanelDrafts2" << QStringList{"PosKod=Р12.3",
                                         "PosNaznach=01",
                                         "PosPosit=П-1",
                                         "PosName=Позиция один",
                                         "OBOZN1=ОБ1",
                                         "OBOZN2=а",
                                         "NAME=Чертеж один",
                                         "FORMAT=А3",
                                         "STAT=Действующий ",
                                         "NUMLIST=3",
                                         "NUM=1",
                                         "InvNum=501"}
        << QStringList{"PosKod", "PosNaznach", "PosPosit", "PosName"} << none << "OBOZN1" << false << "OBOZN2"
        << "б"
        << "б";
    // This panel shows a four-digit year, unlike the notes panel.
    QTest::newRow("outgoing letter") << "letterOut"
                                     << "PanelISH" << QStringList{"DATA=05.03.2024",  "SHIFRPODR=5",
                                                                  "SHIFRNOM=12",      "INVNUM=7",
                                                                  "ISPOLNIT=Сидоров", "WHOM=Заказчику",
                                                                  "VIDOTPR=Факс",     "DATE_SEND=06.03.2024",
                                                                  "NAME=Письмо",      "LETID=1",
                                                                  "organization="}
                                     << QStringList{"INVNUM", "LETID", "organization"} << none << "ISPOLNIT"
                                     << true << "WHOM"
                                     << "Подрядчику"
                                     << "Подрядчику";
    // DATE_SEND is shown exactly as the text stored in the database.
    QTest::newRow("incoming letter")
        << "letterIn"
        << "PanelVH"
        << QStringList{"DATE_RECIVE=05.03.2024", "SHIFRNOM_VH=12",    "INVNUM=8",        "LETVHID=1",
                       "CONTENTS_VH=Входящее",   "INDEX_DOC=И-1",     "DATE_SEND=вчера", "SENDER_VH=Заказчик",
                       "WHOM_VH=В работу",       "MARK_VH=Исполнено", "organization="}
        << QStringList{"LETVHID", "organization"} << none << "INDEX_DOC" << false << "MARK_VH"
        << "Нет"
        << "Нет";
    // BKEY shows the build's key 12 and refuses typing.
    QTest::newRow("protocol") << "protocol"
                              << "PanelProt"
                              << QStringList{"invnum=9", "data=05.03.2024", "BKEY=12", "type=101",
                                             "contents=Протокол"}
                              << QStringList{"invnum", "BKEY"} << none << "data" << false << "type"
                              << "102"
                              << "102";
}

// For each panel: its name and source, the shown texts, the binding of every editor, the first
// editor and buttons, then typing into read-only editors and into one that takes typing.
void TestDetailPanels::panelShowsCurrentRecord() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, readOnly);
    QFETCH(QStringList, unbound);
    QFETCH(QString, first);
    QFETCH(bool, buttons);
    QFETCH(QString, typedInto);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    DataSet* ds = dataSetOf(kind);
    DataSource source(ds);
    std::unique_ptr<TDetailPanel> panel = makePanel(kind, &source);
    QCOMPARE(panel->objectName(), name);
    // The panel must keep the very source it was given, not a copy.
    QCOMPARE(panel->Source(), &source);
    // The window shows the panel.
    QVERIFY(panel->isHidden());
    QVERIFY(!panel->isEnabled());

    for (const QString& pair : shown) {
        // The split is at the first '=', so an empty text after it stands for an empty editor.
        const QString editorName = pair.section(u'=', 0, 0);
        const QString text = pair.section(u'=', 1);
        auto* editor = panel->findChild<QWidget*>(editorName);
        QVERIFY2(editor, qPrintable(editorName));
        QCOMPARE(textOf(editor), text);
    }
    // Every editor of the panel's own source finds its field (a misspelt one would show nothing).
    for (QWidget* editor : panel->Editors()) {
        // Every editor must be data-aware and be named after its field, which is what lets
        // findChild and EditorFor look editors up by field name.
        auto* aware = dynamic_cast<DataAware*>(editor);
        QVERIFY(aware);
        QCOMPARE(editor->objectName(), aware->dataField());
        // Only editors listed as unbound may have no field.
        QCOMPARE(aware->field() == nullptr, unbound.contains(aware->dataField()));
    }
    QVERIFY(panel->FirstEditor());
    QCOMPARE(panel->FirstEditor()->objectName(), first);
    QCOMPARE(panel->SaveButton() != nullptr, buttons);
    QCOMPARE(panel->CancelButton() != nullptr, buttons);

    // The window puts the record into editing before the panel takes typing.
    Host host(panel.get());
    QVERIFY(host.show(panel.get()));
    QVERIFY(SafeEdit(ds));
    // The equipment-drawing panel also holds editors over the position set, so that set is put
    // into editing too.
    if (kind == QLatin1String("draft2"))
        QVERIFY(SafeEdit(m_dm->qPos()));
    // Appends a 9 at the end of each read-only editor; both the text and, after focus leaves, the
    // field must stay unchanged. Unbound editors have no field, so only their text is checked.
    for (const QString& editorName : readOnly) {
        auto* edit = panel->findChild<QLineEdit*>(editorName);
        QVERIFY2(edit, qPrintable(editorName));
        auto* aware = dynamic_cast<DataAware*>(edit);
        const QString before = edit->text();
        const QString value = aware && aware->field() ? aware->field()->asString() : QString();
        QVERIFY(host.focus(edit));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral("9"));
        QCOMPARE(edit->text(), before);
        QVERIFY(host.leave());
        if (aware && aware->field())
            QCOMPARE(aware->field()->asString(), value);
    }

    // EditorFor finds editors by field name, the same names as the data column.
    auto* editor = panel->EditorFor(typedInto);
    QVERIFY2(editor, qPrintable(typedInto));
    QVERIFY(host.focus(editor));
    // Line edits are selected first so the typed text replaces the old value; combos take the
    // typing as it comes.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->selectAll();
    typeText(editor, typed);
    QVERIFY(host.leave());
    // The field is read only after focus has left the editor.
    QCOMPARE(ds->fieldByName(typedInto)->asString(), stored);
}

// ------------------------------------------------------------------ re-binding

void TestDetailPanels::rebindShowsTheOtherSource_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    // Key value passed to locate, not a row index.
    QTest::addColumn<int>("otherRow");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The notes panel first shows project 1's note, then after re-binding shows note 2 from the
    // list of all notes.
    QTest::newRow("notes: the project's, then all")
        << "notes"
        << "NOTEID" << 2 << QStringList{"NOTE=Записка один", "STAT=Изменен", "INVNUM=101"}
        << QStringList{"NOTE=Записка два", "STAT=Анулирован", "INVNUM=102"};
    QTest::newRow("incoming: the build's, then all")
        << "letterIn"
        << "LETVHID" << 2 << QStringList{"CONTENTS_VH=Входящее", "SHIFRNOM_VH=12", "LETVHID=1"}
        << QStringList{"CONTENTS_VH=Другое", "SHIFRNOM_VH=15", "LETVHID=2"};
}

void TestDetailPanels::rebindShowsTheOtherSource() {
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(int, otherRow);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // Warns with the first pair that differs and the text found, so a failed QVERIFY says which
    // editor is wrong.
    auto shows = [](TDetailPanel* panel, const QStringList& pairs) {
        for (const QString& pair : pairs) {
            const QString text = textOf(panel->findChild<QWidget*>(pair.section(u'=', 0, 0)));
            if (text != pair.section(u'=', 1)) {
                qWarning("%s shows \"%s\"", qPrintable(pair), qPrintable(text));
                return false;
            }
        }
        return true;
    };

    DataSet* own = dataSetOf(kind);
    // Each own list has an "all" counterpart: all notes, or all incoming letters.
    DataSet* all = kind == QLatin1String("notes") ? static_cast<DataSet*>(m_dm->qNotesAll())
                                                  : static_cast<DataSet*>(m_dm->qLetterInAll());
    all->open();
    // The all list is placed on the other record so that the switch is visible.
    QVERIFY(all->locate(key, otherRow));
    DataSource ownSource(own);
    DataSource allSource(all);
    std::unique_ptr<TDetailPanel> panel = makePanel(kind, &ownSource);
    QVERIFY(shows(panel.get(), before));

    // After re-binding, the editors follow the all list and no longer the own one.
    panel->Rebind(&allSource);
    QCOMPARE(panel->Source(), &allSource);
    QVERIFY(shows(panel.get(), after));
    // The list it left no longer reaches it.
    own->close();
    // Closing the own list must not blank the panel, since it no longer listens to that list.
    QVERIFY(shows(panel.get(), after));
    all->first(); // the first of all is the one the own list showed
    // The panel tracks the all list's cursor, so moving it back shows the first record again.
    QVERIFY(shows(panel.get(), before));

    // Re-binding while the own list is closed, then opening it, must show its current record.
    panel->Rebind(&ownSource);
    own->open();
    QVERIFY(shows(panel.get(), before));
}

// ---------------------------------------------------------------- state lists

void TestDetailPanels::stateListStoresValue_data() {
    // STAT stored beforehand, the text then shown, the key pressed and the STAT expected
    // afterwards.
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("chosen");
    QTest::newRow("0, then the next") << 0 << "Действующий " << int(Qt::Key_Down) << 1;
    QTest::newRow("1, then the next") << 1 << "Изменен" << int(Qt::Key_Down) << 2;
    // 2 is the last entry, so Home is pressed to get back to 0.
    QTest::newRow("2, then the first") << 2 << "Анулирован" << int(Qt::Key_Home) << 0;
}

void TestDetailPanels::stateListStoresValue() {
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, key);
    QFETCH(int, chosen);
    // The set is closed before the update and reopened after it, so it reads the new STAT.
    m_dm->qNotes()->close();
    m_archive->exec(QStringLiteral("UPDATE NOTES SET STAT = %1 WHERE NOTEID = 1").arg(stored));
    m_dm->qNotes()->open();
    DataSource source(m_dm->qNotes());
    TNotePanel panel;
    panel.Rebind(&source);
    QCOMPARE(panel.Stat->currentText(), shown);
    // Three entries, whose indexes 0 to 2 are the stored STAT values.
    QCOMPARE(panel.Stat->count(), 3);

    Host host(&panel);
    QVERIFY(host.show(&panel));
    QVERIFY(SafeEdit(m_dm->qNotes()));
    QVERIFY(host.focus(panel.Stat));
    // The key changes the combo's choice, and the field already holds it before anything is
    // posted.
    QTest::keyClick(panel.Stat, Qt::Key(key));
    QCOMPARE(m_dm->qNotes()->fieldByName(QStringLiteral("STAT"))->asInteger(), chosen);
    // After posting, the database holds the choice and the combo keeps it.
    QVERIFY(PostAndLocate(m_dm->qNotes(), QStringLiteral("NOTEID")));
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT STAT FROM NOTES WHERE NOTEID = 1")),
             QString::number(chosen));
    QCOMPARE(panel.Stat->currentIndex(), chosen);
}

// ------------------------------------------------ equipment drawings' position

void TestDetailPanels::positionFieldsFollowThePosition() {
    // Drawings come through this source and the position through the panel's shared m_posSource,
    // two separate bindings.
    DataSource drawings(m_dm->qDraft2());
    TDraft2Panel panel(m_posSource.get());
    panel.Rebind(&drawings);
    QCOMPARE(panel.PositionSource(), m_posSource.get());
    QCOMPARE(panel.PosName->text(), QStringLiteral("Позиция один"));
    QCOMPARE(panel.Name->text(), QStringLiteral("Чертеж один"));

    // The window's position cascade: the next position, its drawings.
    m_dm->qPos()->next();
    ReopenDetail(m_dm->qPos(), m_dm->qDraft2(), QStringLiteral("POSITID"));
    QCOMPARE(panel.PosNaznach->text(), QStringLiteral("02"));
    QCOMPARE(panel.PosPosit->text(), QStringLiteral("П-2"));
    QCOMPARE(panel.PosName->text(), QStringLiteral("Позиция два"));
    QCOMPARE(panel.Name->text(), QStringLiteral("Чертеж два"));
    QCOMPARE(panel.Stat->currentText(), QStringLiteral("Анулирован"));

    // Re-binding the drawings leaves the position where it is, and the other way round.
    m_dm->qPosAll()->open();
    QVERIFY(m_dm->qPosAll()->locate(QStringLiteral("POSITID"), 1));
    DataSource allPositions(m_dm->qPosAll());
    // Re-binding the position moves only the Pos editors; the drawing editors and Source stay as
    // they were.
    panel.RebindPosition(&allPositions);
    QCOMPARE(panel.PosName->text(), QStringLiteral("Позиция один"));
    QCOMPARE(panel.Name->text(), QStringLiteral("Чертеж два"));
    QCOMPARE(panel.Source(), &drawings);
}

// ----------------------------------------------------------- Enter and Escape

void TestDetailPanels::enterSavesAndEscapeCancels() {
    // No Host is needed for clicks to count, but it gives the note editor real focus for the key
    // events.
    DataSource source(m_dm->qNotes());
    TNotePanel panel;
    panel.Rebind(&source);
    QSignalSpy saved(panel.SaveBtn, &QPushButton::clicked);
    QSignalSpy cancelled(panel.CancelBtn, &QPushButton::clicked);
    Host host(&panel);
    QVERIFY(host.show(&panel));
    QVERIFY(host.focus(panel.Note));
    // Return in the editor clicks the save button once.
    QTest::keyClick(panel.Note, Qt::Key_Return);
    QCOMPARE(saved.size(), 1);
    // Without a pending change, Escape clicks the cancel button.
    QTest::keyClick(panel.Note, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);

    // Escape first takes back a change typed into the editor.
    QVERIFY(SafeEdit(m_dm->qNotes()));
    // A typed change makes the first Escape revert the editor instead of clicking cancel.
    QTest::keyClicks(panel.Note, QStringLiteral("!"));
    QTest::keyClick(panel.Note, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(panel.Note->text(), QStringLiteral("Записка один"));
    // The pending edit is cancelled by hand so the next keys start from a clean state.
    SafeCancel(m_dm->qNotes());

    // Hidden buttons take no keys.
    panel.SaveBtn->hide();
    panel.CancelBtn->hide();
    QTest::keyClick(panel.Note, Qt::Key_Return);
    QTest::keyClick(panel.Note, Qt::Key_Escape);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(cancelled.size(), 1);
}

// ----------------------------------------------------------------- the orders

void TestDetailPanels::ordersPanelIsPlainAndShown() {
    // The window owns the panel; unlike the detail panels it is neither re-bound nor enabled by a
    // host, and it is already visible and enabled once the window shows.
    QWidget window;
    auto* panel = new TPrikazPanel(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panel->objectName(), QStringLiteral("PrikazPanel"));
    QVERIFY(panel->isVisible());
    QVERIFY(panel->isEnabled());
    // Id refuses typing while Num takes it, and Date opens a calendar.
    QVERIFY(panel->Id->isReadOnly());
    QVERIFY(!panel->Num->isReadOnly());
    QVERIFY(panel->Date->calendarPopup());
    QCOMPARE(panel->AddBtn->text(), QStringLiteral("Добавить"));
    QCOMPARE(panel->OkBtn->text(), QStringLiteral("OK"));
    QCOMPARE(panel->CancelBtn->text(), QStringLiteral("Cancel"));
}

// The main provided by TestMain.h runs this test object.
ARCHIVE_TEST_MAIN(TestDetailPanels)
#include "tst_detailpanels.moc"
