/*
 * Sets up the program's data layer: two database connections (the archive base and the reference
 * base), the queries over their tables, the columns and calculated fields those queries show, and
 * the handlers that fill keys, inventory numbers and marks. The constructor must run
 * CreateDataSets, DeclareFields and ConnectEvents in that order, because the later two work on the
 * query objects the first one makes. The current row of m_qProjects is the master for notes,
 * estimates, drafts and positions. The current row of m_qPos feeds m_qDraft2, whose current row in
 * turn feeds m_qLists2. After a post, the inventory lists are read again. Reconnection, opening
 * both databases and reading a user's table privileges are also handled here, with errors reported
 * through ShowErrorWindow and the interaction service.
 */
#include "data/DataMod.h"

#include "data/ArchiveDBStructure.h"
#include "desktop/Interaction.h"

#include <QGuiApplication>

#include <initializer_list>

using platform::db::DataSet;
using platform::db::FieldDef;
using platform::db::FieldKind;
using platform::db::FieldType;
using platform::db::Query;

namespace {

// Both databases get the same user and password. The path goes under SERVER NAME, which
// OfferReconnect later reads back with param() to name the failing database in its error text.
QStringList connectionParams(const QString& path, const QString& user, const QString& password) {
    return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user,
            QStringLiteral("PASSWORD=") + password, QStringLiteral("LANGDRIVER=ANCYRR")};
}

// Masks of the date editors.
const QString kDateMask = QStringLiteral("90/90/00;1;_");
// Given to the columns that take this mask rather than kDateMask, such as DATE_VYD of notes, DATA
// of estimates and both date columns of positions.
const QString kStrictDateMask = QStringLiteral("!99/99/00;1;_");

// Display settings of one column of a dataset.
struct ColumnSettings {
    // The defaults let a row in DeclareFields give only a name and a label: the column is then
    // visible, unmasked, of size 0 and not required. For example, {"STAT", QString(), false} only
    // hides STAT.
    ColumnSettings(const char* name, const QString& label = QString(), bool visible = true,
                   const QString& editMask = QString(), int size = 0, bool required = false)
        : name(name)
        , label(label)
        , visible(visible)
        , editMask(editMask)
        , size(size)
        , required(required) {}
    // A raw pointer to a string literal from DeclareFields. declareColumns converts it with
    // QLatin1String, so column names must be Latin-1.
    const char* name;
    QString label;
    bool visible;
    QString editMask;
    int size;
    // In this file only the protocol columns set this to true.
    bool required;
};

// Adds one data field per setting, in list order. The field's kind and type are left as FieldDef
// sets them by default; only calculated and lookup fields below set these explicitly.
void declareColumns(DataSet* ds, std::initializer_list<ColumnSettings> columns) {
    for (const ColumnSettings& c : columns) {
        FieldDef def;
        def.name = QLatin1String(c.name);
        def.displayLabel = c.label;
        def.visible = c.visible;
        def.editMask = c.editMask;
        def.size = c.size;
        def.required = c.required;
        ds->addField(def);
    }
}

// The value of a calculated field is written by the onCalcFields handlers wired in ConnectEvents,
// through setCalc.
void declareCalculated(DataSet* ds, const QString& name, FieldType type, int size = 0,
                       const QString& label = QString()) {
    FieldDef def;
    def.name = name;
    def.kind = FieldKind::Calculated;
    def.type = type;
    def.size = size;
    def.displayLabel = label;
    ds->addField(def);
}

// The value of a column in the current row of another dataset; null when
// that dataset is closed or has no current row (a calculation or a copied
// key then sees "nothing", instead of failing the whole operation).
QVariant currentValue(const DataSet* ds, const QString& name) {
    // A row being edited counts as current even when currentRow is negative, so a master row that
    // is still being inserted can supply its values.
    if (!ds || !ds->isActive() || (ds->currentRow() < 0 && !ds->isEditing()))
        return QVariant();
    // qLists2AfterInsert converts this value with toLongLong. A closed m_qDraft2 gives QVariant(),
    // which converts to 0.
    return ds->fieldByName(name)->value();
}

// With m_qBuilds closed this returns an empty string, so qProjectsCalcFields builds ".3" for PKEY
// 3 on a project whose ISOLD is "F".
QString currentText(const DataSet* ds, const QString& name) {
    if (!ds || !ds->isActive() || (ds->currentRow() < 0 && !ds->isEditing()))
        return QString();
    return ds->fieldByName(name)->asString();
}

// Writes text into a calculated field of the row being calculated. Every handler in this file sets
// its marks and codes through this.
void setCalc(DataSet& ds, const QString& name, const QString& value) {
    ds.fieldByName(name)->setValue(value);
}

// Gives the file mark when the condition holds, and an empty string otherwise. The mark columns
// are declared with size 1 or 2 to hold it.
QString markWhen(bool set) {
    return set ? TDM::FileMark() : QString();
}

// Reads a dataset that lists rows of another dataset again, keeping its
// current row. A closed list is left closed: it reads fresh rows when it
// opens.
void refreshIfOpen(DataSet* ds, const QString& keyName) {
    // The list is re-read with RefreshAndLocate and keeps the row whose keyName value was current.
    if (ds && ds->isActive())
        RefreshAndLocate(ds, keyName);
}

} // namespace

// A one-character string built from a fixed code point. It is placed in the MARK-style calculated
// columns whenever a row has the file or flag being tested.
QString TDM::FileMark() {
    return QString(QChar(0x221A));
}

// Both Database objects are owned here, and so are all queries through their own members, so every
// dataset dies with this object.
TDM::TDM(QObject* parent)
    : QObject(parent)
    , m_base(std::make_unique<platform::db::Database>())
    , m_sprBase(std::make_unique<platform::db::Database>()) {
    // The object names tell the two connections apart.
    m_base->setObjectName(QStringLiteral("Base"));
    m_sprBase->setObjectName(QStringLiteral("SprBase"));
    // These three steps must stay in this order: fields and handlers are attached to the query
    // objects that CreateDataSets makes.
    CreateDataSets();
    DeclareFields();
    ConnectEvents();
    // Either database asks OfferReconnect when its connection is lost. The m_offeringReconnect
    // flag keeps a second loss from raising a second question.
    for (platform::db::Database* db : {m_base.get(), m_sprBase.get()})
        db->setReconnectHandler([this](platform::db::Database&) { return OfferReconnect(); });
    // Both databases live on one server as a rule: when one connection is
    // found lost, the other is asked at once, so that one question restores both.
    auto askOther = [](platform::db::Database* lost, platform::db::Database* other) {
        // The returned handler acts only when the connection drops and the dropping database
        // reports isConnectionLost. Any other change to false leaves the other database untouched.
        return [lost, other](bool connected) {
            if (!connected && lost->isConnectionLost())
                other->ping();
        };
    };
    // The context object is this, so the connection stops when the data module is destroyed.
    connect(m_base.get(), &platform::db::Database::connectedChanged, this,
            askOther(m_base.get(), m_sprBase.get()));
    connect(m_sprBase.get(), &platform::db::Database::connectedChanged, this,
            askOther(m_sprBase.get(), m_base.get()));
    // These six queries number new rows through NUMLOCKS on INVNUM with the default year column of
    // the declaration.
    for (Query* q : {static_cast<Query*>(m_qNotes.get()), static_cast<Query*>(m_qSmets.get()),
                     static_cast<Query*>(m_qDrafts.get()), static_cast<Query*>(m_qDraftsAll.get()),
                     static_cast<Query*>(m_qPos.get()), m_QProtocols.get()})
        NumberNewRows(q);
    // Incoming letters pass their receipt date column as the yearColumn.
    NumberNewRows(m_qLetterIn.get(), QStringLiteral("DATE_RECIVE"));
    NumberNewRows(m_qLetterInAll.get(), QStringLiteral("DATE_RECIVE"));
    // Outgoing letters pass the DATA column as their yearColumn.
    NumberNewRows(m_qLetterOutAll.get(), QStringLiteral("DATA"));
}

TDM::~TDM() = default;

// Only the data sets are made here; fields and handlers come later. Every query runs on m_base
// except qGIP, which runs on the reference base.
void TDM::CreateDataSets() {
    // A live keyed query finds a row the server gave its key by the largest key.
    auto live = [](platform::db::Database* db, const QString& name, const QString& sql,
                   const QString& uniqueField, const QString& uniqueTable) {
        // A live TRQuery that can be edited. After a post, AfterPostMetod = apmMaxUniqueValue lets
        // it find the server-keyed row by the largest UniqueField value in UniqueFieldTable.
        auto q = std::make_unique<TRQuery>(db);
        q->setObjectName(name);
        q->setSql(sql);
        q->setRequestLive(true);
        q->UniqueField = uniqueField;
        q->UniqueFieldTable = uniqueTable;
        q->AfterPostMetod = apmMaxUniqueValue;
        return q;
    };
    // A TRQuery with RequestLive left unset and no after-post method. It is used for the joined
    // and inventory lists.
    auto readOnly = [](platform::db::Database* db, const QString& name, const QString& sql) {
        auto q = std::make_unique<TRQuery>(db);
        q->setObjectName(name);
        q->setSql(sql);
        return q;
    };
    // A plain Query, live but without unique-field settings. Keys for its rows come from
    // elsewhere; protocols, for example, get theirs in QProtocolsAfterInsert.
    auto plain = [](platform::db::Database* db, const QString& name, const QString& sql) {
        auto q = std::make_unique<Query>(db);
        q->setObjectName(name);
        q->setSql(sql);
        q->setRequestLive(true);
        return q;
    };
    auto* base = m_base.get();

    // The top master: all builds, ordered by BKEY.
    m_qBuilds = live(base, QStringLiteral("qBuilds"), QStringLiteral("SELECT * FROM BUILDS ORDER BY BKEY"),
                     QStringLiteral("BUILDID"), QStringLiteral("BUILDS"));
    // The projects of one build, picked by the :ID parameter against BUILDID.
    m_qProjects = live(base, QStringLiteral("qProjects"),
                       QStringLiteral("SELECT * FROM PROJECTS WHERE BUILDID= :ID ORDER BY PKEY"),
                       QStringLiteral("PROJID"), QStringLiteral("PROJECTS"));
    // Notes, estimates, drafts and positions all filter on PROJID=:ID and take the current project
    // as their master in their AfterInsert handlers.
    m_qNotes = live(base, QStringLiteral("qNotes"),
                    QStringLiteral("SELECT * FROM NOTES WHERE PROJID=:ID ORDER BY INVNUM"),
                    QStringLiteral("NOTEID"), QStringLiteral("NOTES"));
    m_qSmets = live(base, QStringLiteral("qSmets"),
                    QStringLiteral("SELECT * FROM SMETS2 WHERE PROJID=:ID ORDER BY INVNUM"),
                    QStringLiteral("SMETID"), QStringLiteral("SMETS2"));
    m_qDrafts = live(base, QStringLiteral("qDrafts"),
                     QStringLiteral("SELECT * FROM DRAFTS WHERE PROJID=:ID ORDER BY INVNUM"),
                     QStringLiteral("DRAFTID"), QStringLiteral("DRAFTS"));
    m_qPos = live(base, QStringLiteral("qPos"),
                  QStringLiteral("SELECT * FROM D2POSIT WHERE PROJID=:ID ORDER BY INVNUM"),
                  QStringLiteral("POSITID"), QStringLiteral("D2POSIT"));
    // Drawings of one position, filtered on POSITID and ordered by NUM, then OBOZN1.
    m_qDraft2 = live(base, QStringLiteral("qDraft2"),
                     QStringLiteral("SELECT * FROM DRAFTS2 WHERE POSITID=:ID ORDER BY NUM, OBOZN1"),
                     QStringLiteral("DRAFT2ID"), QStringLiteral("DRAFTS2"));
    // Sheets filtered on DRAFTID. qLists2AfterInsert fills that column from the current qDraft2
    // row's Draft2ID.
    m_qLists2 = live(base, QStringLiteral("qLists2"),
                     QStringLiteral("SELECT * FROM LISTS2 WHERE DRAFTID = :ID ORDER BY LKEY"),
                     QStringLiteral("LISTID"), QStringLiteral("LISTS2"));
    // All drafts without a project filter. It shares the DRAFTS table with m_qDrafts, which is why
    // qDraftsAllAfterPost refreshes both.
    m_qDraftsAll =
        live(base, QStringLiteral("qDraftsAll"), QStringLiteral("SELECT * FROM DRAFTS ORDER BY INVNUM"),
             QStringLiteral("DRAFTID"), QStringLiteral("DRAFTS"));

    // Notes joined to their project and build. The join brings BUILDID twice, from b and from c.
    m_qNotesAll =
        readOnly(base, QStringLiteral("qNotesAll"),
                 QStringLiteral("SELECT a.*, b.PROJID, b.BUILDID, b.PKEY, b.PKIND, c.BUILDID, c.BKEY\n"
                                "FROM NOTES a, PROJECTS b, BUILDS c\n"
                                "WHERE (a.PROJID = b.PROJID) and (b.BUILDID = c.BUILDID)\n"
                                "ORDER BY a.INVNUM"));
    // UniqueField and UniqueFieldTable are set on this list, but no AfterPostMetod is.
    m_qNotesAll->UniqueField = QStringLiteral("NOTEID");
    m_qNotesAll->UniqueFieldTable = QStringLiteral("NOTES");
    // The inventory lists hold only the number, key, name and owner key of each table. The
    // AfterPost handlers refresh them after a post by key.
    m_qInvNotes = readOnly(base, QStringLiteral("qInvNotes"),
                           QStringLiteral("SELECT INVNUM,NOTEID,NOTE,PROJID FROM NOTES ORDER BY INVNUM"));
    m_qInvSmets = readOnly(base, QStringLiteral("qInvSmets"),
                           QStringLiteral("SELECT INVNUM,SMETID,SMETA,PROJID FROM SMETS2 ORDER BY INVNUM"));
    m_qInvDrafts = readOnly(base, QStringLiteral("qInvDrafts"),
                            QStringLiteral("SELECT INVNUM,DRAFTID,DRAFT,PROJID FROM DRAFTS ORDER BY INVNUM"));
    m_qInvDrafts2 =
        readOnly(base, QStringLiteral("qInvDrafts2"),
                 QStringLiteral("SELECT INVNUM,Draft2ID,Name,POSITID from Drafts2 order by invnum"));
    m_qInvPosit = readOnly(base, QStringLiteral("qInvPosit"),
                           QStringLiteral("SELECT POSITID,projid, InvNum,Name FROM d2Posit ORDER BY invnum"));
    // All positions, with no filter or order.
    m_qPosAll = readOnly(base, QStringLiteral("qPosAll"), QStringLiteral("SELECT * FROM D2POSIT"));

    // The only query on the reference base.
    m_qGIP = live(m_sprBase.get(), QStringLiteral("qGIP"), QStringLiteral("SELECT * FROM GIP ORDER BY NAME"),
                  QStringLiteral("GIPID"), QStringLiteral("GIP"));

    // Protocol rows take INVNUM and ID in QProtocolsAfterInsert, since this query has no
    // unique-field settings.
    m_QProtocols = plain(base, QStringLiteral("QProtocols"), QStringLiteral("SELECT * FROM PROTOCOLS"));
    // The incoming letters of the current build and period.
    m_qLetterIn = plain(base, QStringLiteral("qLetterIn"),
                        QStringLiteral("SELECT * FROM LETTERVH WHERE BUILDID=:ID AND (DATE_RECIVE >= :data1) "
                                       "AND (DATE_RECIVE <= :data2) ORDER BY INVNUM"));
    // The period is given by the :Data1 and :Data2 parameters, and both bounds are included.
    m_qLetterOutAll = plain(base, QStringLiteral("qLetterOutAll"),
                            QStringLiteral("SELECT * FROM LETTERISH WHERE (DATA>=:Data1) AND (DATA<=:Data2) "
                                           "ORDER BY INVNUM"));
    // Like m_qLetterIn, but across all builds.
    m_qLetterInAll = plain(base, QStringLiteral("qLetterInAll"),
                           QStringLiteral("SELECT * FROM LETTERVH WHERE (DATE_RECIVE >= :data1) AND "
                                          "(DATE_RECIVE <= :data2) ORDER BY INVNUM"));
}

// Sets the labels, visibility, masks and sizes the grids show, and adds the calculated and lookup
// fields that the handlers fill.
void TDM::DeclareFields() {
    // kod is the calculated code column shared by several data sets. The strings after it are
    // labels reused across tables.
    const QString kod = QStringLiteral("kod");
    const QString order = QStringLiteral("Заказ");
    const QString hash = QStringLiteral("#");
    const QString newInv = QStringLiteral("Новый инв. №");
    const QString oldInv = QStringLiteral("Старый инв. №");

    // ISOLD has size 1 and holds "T" or "F", written by qProjectsBeforePost.
    declareColumns(m_qProjects.get(), {{"PKEY", QStringLiteral("№")},
                                       {"PKIND", QStringLiteral("Стадия")},
                                       {"PNAME", QStringLiteral("Наименование")},
                                       {"GIP", QStringLiteral("ГИП")},
                                       {"ISOLD", QString(), true, QString(), 1}});
    // A project's kod is 20 characters wide. It holds either PKEY alone or BKEY.PKEY, as chosen in
    // qProjectsCalcFields.
    declareCalculated(m_qProjects.get(), kod, FieldType::String, 20, order);

    // Notes: the per-project list and the list of all notes look alike.
    for (DataSet* notes : {static_cast<DataSet*>(m_qNotes.get()), static_cast<DataSet*>(m_qNotesAll.get())}) {
        // Both lists get the same columns, so they look alike. STAT is hidden.
        declareColumns(notes, {{"INVNUM", QStringLiteral("Инв.№")},
                               {"NKEY", QStringLiteral("Вид")},
                               {"NOTE", QStringLiteral("Наименование")},
                               {"NACLAD", QStringLiteral("Накладная")},
                               {"STAT", QString(), false},
                               {"NEWINVNUM", newInv},
                               {"OLDINVNUM", oldInv},
                               {"DATA", QStringLiteral("Дата"), true, kDateMask},
                               {"DATE_OTPR", QStringLiteral("Дата отправки"), true, kDateMask},
                               {"DATE_VYD", QStringLiteral("Дата выдачи"), true, kStrictDateMask},
                               {"LOC_FIO", QStringLiteral("Кому выдан")},
                               {"PAGESCOUNT", QStringLiteral("Кол-во страниц")}});
        // Notes copy the project's kod, so this field has the same width, 20.
        declareCalculated(notes, kod, FieldType::String, 20, order);
        // MARK, MARK_PDF and MARK2 receive the file mark for the DIRECTORY, F_PDF and W_FILE
        // tests.
        declareCalculated(notes, QStringLiteral("MARK"), FieldType::String, 2, hash);
        declareCalculated(notes, QStringLiteral("MARK_PDF"), FieldType::String, 1);
        declareCalculated(notes, QStringLiteral("MARK2"), FieldType::String, 1);
    }

    // Estimates hide NOTE and STAT. Their dates keep their field labels and take the two masks.
    declareColumns(m_qSmets.get(), {{"SNOMER", QStringLiteral("№ сметы")},
                                    {"ABCNOMER", QStringLiteral("№ по АВС")},
                                    {"SMETA", QStringLiteral("Наименование")},
                                    {"NOTE", QStringLiteral("Примечание"), false},
                                    {"STAT", QString(), false},
                                    {"NEWINVNUM", newInv},
                                    {"OLDINVNUM", oldInv},
                                    {"DATA", QString(), true, kStrictDateMask},
                                    {"DATE_OTPR", QString(), true, kDateMask}});
    // Filled by qSmetsCalcFields.
    declareCalculated(m_qSmets.get(), kod, FieldType::String, 20, order);
    declareCalculated(m_qSmets.get(), QStringLiteral("MARK"), FieldType::String, 2, hash);
    declareCalculated(m_qSmets.get(), QStringLiteral("MARK2"), FieldType::String, 2, hash);

    // The per-project and all-drafts lists share their columns.
    for (DataSet* drafts :
         {static_cast<DataSet*>(m_qDrafts.get()), static_cast<DataSet*>(m_qDraftsAll.get())}) {
        declareColumns(drafts, {{"MARKA", QStringLiteral("Марка")},
                                {"NOMER", QStringLiteral("Номер")},
                                {"NOMENCLATURA", QStringLiteral("Вид")},
                                {"SPEC", QStringLiteral("Спец.")},
                                {"DATA", QStringLiteral("Поступил"), true, kDateMask},
                                {"CUPBOARD", QStringLiteral("Шкаф")},
                                {"SHELF", QStringLiteral("Полка")},
                                {"FOLDER", QStringLiteral("Папка")},
                                {"FORMAT", QStringLiteral("Формат")},
                                {"DATE_OTPR", QStringLiteral("Отправлен"), true, kDateMask}});
        // 30 wide, because qDraftsCalcFields puts PKIND in front of the project's 20-wide kod.
        declareCalculated(drafts, kod, FieldType::String, 30, order);
    }

    // The position columns are declared under these lower-case names.
    declareColumns(m_qPos.get(), {{"NAZNACH", QStringLiteral("Назн")},
                                  {"POSIT", QStringLiteral("Поз")},
                                  {"data", QString(), true, kStrictDateMask},
                                  {"data_otpr", QString(), true, kStrictDateMask}});
    // Positions use qDraftsCalcFields too, so they get the same 30-wide kod.
    declareCalculated(m_qPos.get(), kod, FieldType::String, 30, order);

    // Drawings get no calculated fields. Posit and Naznach are copied from the position in
    // qDraft2BeforePost.
    declareColumns(m_qDraft2.get(), {{"OBOZN1", QStringLiteral("Обозн")},
                                     {"NUM", QStringLiteral("№п/п")},
                                     {"NUMLIST", QStringLiteral("Кол-во листов")},
                                     {"DATA", QString(), true, kDateMask},
                                     {"DATA_OTPR", QString(), true, kDateMask},
                                     {"STAT", QString(), false}});

    // Declared for the sheet panel; nothing calculates them.
    declareCalculated(m_qLists2.get(), kod, FieldType::String, 30, order);
    // An integer calculated field that no handler here writes.
    declareCalculated(m_qLists2.get(), QStringLiteral("All"), FieldType::Integer);

    // All protocol columns except invnum are required.
    declareColumns(m_QProtocols.get(), {{"id", QString(), true, QString(), 0, true},
                                        {"object", QStringLiteral("Объект"), true, QString(), 0, true},
                                        {"data", QStringLiteral("Дата"), true, QString(), 0, true},
                                        {"type", QStringLiteral("Инв.№ ПЗ"), true, QString(), 0, true},
                                        {"contents", QStringLiteral("Содержание"), true, QString(), 0, true},
                                        {"invnum", QStringLiteral("№№ п/п")}});
    // A one-character mark, set when W_FILE is not empty.
    declareCalculated(m_QProtocols.get(), QStringLiteral("mark"), FieldType::String, 1, hash);
    // A lookup field: its OBJECT value is matched against BUILDID in m_qBuilds, and that build's
    // BKEY is shown. OBJECT therefore holds a build key.
    FieldDef bkey;
    bkey.name = QStringLiteral("BKEY");
    bkey.kind = FieldKind::Lookup;
    bkey.type = FieldType::Integer;
    bkey.displayLabel = QStringLiteral("Объект");
    bkey.lookupDataSet = m_qBuilds.get();
    bkey.lookupKeyFields = QStringLiteral("BUILDID");
    bkey.lookupResultField = QStringLiteral("BKEY");
    bkey.keyFields = QStringLiteral("OBJECT");
    m_QProtocols->addField(bkey);
}

// Attaches the handlers below to the data set callbacks. Each handler takes the data set that
// raised the event.
void TDM::ConnectEvents() {
    // The handlers capture this. The data sets are held by this object's own members, so the
    // handlers cannot be called after it is destroyed.
    auto bind = [this](void (TDM::*handler)(DataSet&)) {
        return [this, handler](DataSet& ds) {
            (this->*handler)(ds);
        };
    };
    m_qProjects->beforePost = bind(&TDM::qProjectsBeforePost);
    m_qProjects->onCalcFields = bind(&TDM::qProjectsCalcFields);
    m_qNotes->afterInsert = bind(&TDM::qNotesAfterInsert);
    m_qNotes->afterPost = bind(&TDM::qNotesAfterPost);
    m_qNotes->onCalcFields = bind(&TDM::qNotesCalcFields);
    m_qSmets->afterInsert = bind(&TDM::qSmetsAfterInsert);
    m_qSmets->onCalcFields = bind(&TDM::qSmetsCalcFields);
    m_qDrafts->afterInsert = bind(&TDM::qDraftsAfterInsert);
    m_qDrafts->afterPost = bind(&TDM::qDraftsAfterPost);
    m_qDrafts->onCalcFields = bind(&TDM::qDraftsCalcFields);
    m_qPos->afterInsert = bind(&TDM::qPosAfterInsert);
    // Positions share the drafts' calculation, which writes KOD.
    m_qPos->onCalcFields = bind(&TDM::qDraftsCalcFields);
    m_qDraft2->afterInsert = bind(&TDM::qDraft2AfterInsert);
    m_qDraft2->beforePost = bind(&TDM::qDraft2BeforePost);
    m_qDraft2->afterPost = bind(&TDM::qDraft2AfterPost);
    m_qLists2->afterInsert = bind(&TDM::qLists2AfterInsert);
    m_qLists2->afterPost = bind(&TDM::qLists2AfterPost);
    m_qDraftsAll->afterInsert = bind(&TDM::qDraftsAllAfterInsert);
    m_qDraftsAll->beforePost = bind(&TDM::qDraftsAllBeforePost);
    m_qDraftsAll->afterPost = bind(&TDM::qDraftsAllAfterPost);
    m_qNotesAll->onCalcFields = bind(&TDM::qNotesAllCalcFields);
    m_QProtocols->afterInsert = bind(&TDM::QProtocolsAfterInsert);
    m_QProtocols->afterPost = bind(&TDM::QProtocolsAfterPost);
    m_QProtocols->onCalcFields = bind(&TDM::QProtocolsCalcFields);
}

// False while no window state is attached.
bool TDM::OldProjectChecked() const {
    return m_windowState && m_windowState->OldProjectChecked();
}

// Browse mode while no window state is attached.
TEditMode TDM::EditMode() const {
    return m_windowState ? m_windowState->EditMode() : emBrowse;
}

// ------------------------------------------------------------ event handlers

void TDM::qProjectsBeforePost(DataSet& ds) {
    // Written on every post, so the window's current checkbox state replaces what the row held
    // before.
    ds.fieldByName(QStringLiteral("ISOLD"))
        ->setValue(OldProjectChecked() ? QStringLiteral("T") : QStringLiteral("F"));
}

// With ISOLD "F", current BKEY 7 and PKEY 3, kod becomes "7.3". Any other ISOLD, empty included,
// gives just "3".
void TDM::qProjectsCalcFields(DataSet& ds) {
    const QString pkey = ds.fieldByName(QStringLiteral("PKEY"))->asString();
    if (ds.fieldByName(QStringLiteral("ISOLD"))->asString() != QLatin1String("F"))
        setCalc(ds, QStringLiteral("kod"), pkey);
    else
        setCalc(ds, QStringLiteral("kod"),
                currentText(m_qBuilds.get(), QStringLiteral("BKEY")) + u'.' + pkey);
}

// The new note takes the current project's PROJID and the next INVNUM of the NOTES table.
void TDM::qNotesAfterInsert(DataSet& ds) {
    CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
    ds.fieldByName(QStringLiteral("INVNUM"))
        ->setAsInteger(NextNumber(QStringLiteral("NOTES"), QStringLiteral("INVNUM")));
}

// Re-reads the note inventory so that the posted note appears there.
void TDM::qNotesAfterPost(DataSet&) {
    refreshIfOpen(m_qInvNotes.get(), QStringLiteral("NOTEID"));
}

// kod repeats the project's code. MARK and MARK2 are set when DIRECTORY or W_FILE is not empty,
// and MARK_PDF only when F_PDF is exactly "+".
void TDM::qNotesCalcFields(DataSet& ds) {
    setCalc(ds, QStringLiteral("kod"), currentText(m_qProjects.get(), QStringLiteral("kod")));
    setCalc(ds, QStringLiteral("MARK"),
            markWhen(!ds.fieldByName(QStringLiteral("DIRECTORY"))->asString().isEmpty()));
    setCalc(ds, QStringLiteral("MARK_PDF"),
            markWhen(ds.fieldByName(QStringLiteral("F_PDF"))->asString() == u'+'));
    setCalc(ds, QStringLiteral("MARK2"),
            markWhen(!ds.fieldByName(QStringLiteral("W_FILE"))->asString().isEmpty()));
}

// Same as for notes, on SMETS2.
void TDM::qSmetsAfterInsert(DataSet& ds) {
    CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
    ds.fieldByName(QStringLiteral("InvNum"))
        ->setAsInteger(NextNumber(QStringLiteral("SMETS2"), QStringLiteral("InvNum")));
}

// The same marks as notes, without a PDF mark.
void TDM::qSmetsCalcFields(DataSet& ds) {
    setCalc(ds, QStringLiteral("Kod"), currentText(m_qProjects.get(), QStringLiteral("kod")));
    setCalc(ds, QStringLiteral("Mark"),
            markWhen(!ds.fieldByName(QStringLiteral("Directory"))->asString().isEmpty()));
    setCalc(ds, QStringLiteral("Mark2"),
            markWhen(!ds.fieldByName(QStringLiteral("W_File"))->asString().isEmpty()));
}

// Same as for notes, on DRAFTS.
void TDM::qDraftsAfterInsert(DataSet& ds) {
    CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
    ds.fieldByName(QStringLiteral("INVNUM"))
        ->setAsInteger(NextNumber(QStringLiteral("DRAFTS"), QStringLiteral("INVNUM")));
}

// Re-reads the draft inventory so that the posted draft appears there.
void TDM::qDraftsAfterPost(DataSet&) {
    refreshIfOpen(m_qInvDrafts.get(), QStringLiteral("DRAFTID"));
}

// The stage is put directly in front of the project's code: PKIND "R" with kod "7.3" gives "R7.3".
void TDM::qDraftsCalcFields(DataSet& ds) {
    setCalc(ds, QStringLiteral("KOD"),
            currentText(m_qProjects.get(), QStringLiteral("PKIND")) +
                currentText(m_qProjects.get(), QStringLiteral("kod")));
}

// Same as for notes, on D2POSIT.
void TDM::qPosAfterInsert(DataSet& ds) {
    CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
    ds.fieldByName(QStringLiteral("InvNum"))
        ->setAsInteger(NextNumber(QStringLiteral("D2POSIT"), QStringLiteral("InvNum")));
}

// The new drawing takes the PositID of the current position.
void TDM::qDraft2AfterInsert(DataSet& ds) {
    CopyMasterKey(m_qPos.get(), &ds, QStringLiteral("PositID"));
}

// Runs on every post, so Posit and Naznach always match the current position and overwrite any
// typed values.
void TDM::qDraft2BeforePost(DataSet& ds) {
    // Without a current position there is nothing to copy.
    if (!m_qPos->isActive() || m_qPos->currentRow() < 0)
        return;
    ds.fieldByName(QStringLiteral("Posit"))->setValue(m_qPos->fieldByName(QStringLiteral("Posit"))->value());
    ds.fieldByName(QStringLiteral("Naznach"))
        ->setValue(m_qPos->fieldByName(QStringLiteral("Naznach"))->value());
}

// Re-reads the drawing inventory so that the posted drawing appears there.
void TDM::qDraft2AfterPost(DataSet&) {
    refreshIfOpen(m_qInvDrafts2.get(), QStringLiteral("Draft2ID"));
}

// A closed m_qDraft2 or one with no current row gives a null value, which becomes 0 here.
void TDM::qLists2AfterInsert(DataSet& ds) {
    ds.fieldByName(QStringLiteral("DRAFTID"))
        ->setAsInteger(currentValue(m_qDraft2.get(), QStringLiteral("Draft2ID")).toLongLong());
}

// Re-reads the sheet list itself, to show the row as the server stored it, and stays on its
// LISTID.
void TDM::qLists2AfterPost(DataSet& ds) {
    refreshIfOpen(&ds, QStringLiteral("LISTID"));
}

// Like qDraftsAfterInsert, so a draft added from the full list also belongs to the current
// project.
void TDM::qDraftsAllAfterInsert(DataSet& ds) {
    CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
    ds.fieldByName(QStringLiteral("INVNUM"))
        ->setAsInteger(NextNumber(QStringLiteral("DRAFTS"), QStringLiteral("INVNUM")));
}

void TDM::qDraftsAllBeforePost(DataSet& ds) {
    // A changed row keeps its project; a new one belongs to the current project.
    if (EditMode() != emChange)
        CopyMasterKey(m_qProjects.get(), &ds, QStringLiteral("PROJID"));
}

// m_qDrafts is refreshed too, because it shows the same DRAFTS rows.
void TDM::qDraftsAllAfterPost(DataSet&) {
    refreshIfOpen(m_qInvDrafts.get(), QStringLiteral("DRAFTID"));
    refreshIfOpen(m_qDrafts.get(), QStringLiteral("DRAFTID"));
}

// Unlike the per-project notes, no kod is set, and MARK2 requires W_FILE to be exactly "+" rather
// than just non-empty.
void TDM::qNotesAllCalcFields(DataSet& ds) {
    setCalc(ds, QStringLiteral("MARK"),
            markWhen(!ds.fieldByName(QStringLiteral("DIRECTORY"))->asString().isEmpty()));
    setCalc(ds, QStringLiteral("MARK_PDF"),
            markWhen(ds.fieldByName(QStringLiteral("F_PDF"))->asString() == u'+'));
    setCalc(ds, QStringLiteral("MARK2"),
            markWhen(ds.fieldByName(QStringLiteral("W_FILE"))->asString() == u'+'));
}

// A new protocol takes the next INVNUM, and an ID from the database generator when it has none
// yet. A nonzero ID that is already set is kept.
void TDM::QProtocolsAfterInsert(DataSet& ds) {
    ds.fieldByName(QStringLiteral("INVNUM"))
        ->setAsInteger(NextNumber(QStringLiteral("PROTOCOLS"), QStringLiteral("INVNUM")));
    platform::db::Field* id = ds.fieldByName(QStringLiteral("ID"));
    if (id->isNull() || id->asInteger() == 0) {
        // A short-lived query reads one value from the generator, moving it forward by 1.
        Query gen(m_base.get());
        gen.setSql(QStringLiteral("SELECT GEN_ID(protocols_id_gen, 1) as id1 FROM RDB$DATABASE"));
        gen.open();
        id->setAsInteger(gen.fieldByName(QStringLiteral("id1"))->asInteger());
        gen.close();
    }
}

// Re-reads the protocols and keeps the posted ID current.
void TDM::QProtocolsAfterPost(DataSet& ds) {
    refreshIfOpen(&ds, QStringLiteral("ID"));
}

// The mark is set when W_FILE is not empty.
void TDM::QProtocolsCalcFields(DataSet& ds) {
    setCalc(ds, QStringLiteral("mark"),
            markWhen(!ds.fieldByName(QStringLiteral("W_FILE"))->asString().isEmpty()));
}

// ------------------------------------------------------------- connections

int TDM::OpenDatabases(const QString& archivePath, const QString& referencePath, const QString& userName,
                       const QString& password) {
    // The archive base is opened first. If it fails, the reference base is not touched and
    // ArchiveFailed is returned.
    m_base->close();
    m_base->setParams(connectionParams(archivePath, userName, password));
    try {
        m_base->open();
    } catch (const platform::db::Error& e) {
        ShowErrorWindow(QStringLiteral("Archive"),
                        QStringLiteral("Ошибка подключения к базе данных приложения!"),
                        e.message() + QStringLiteral("\r\nArchiveDBName=") + archivePath);
        // The error text ends with the path that failed.
        return ArchiveFailed;
    }
    // Checks the opened archive against its structure description before the reference base is
    // opened.
    archive::CheckDatabaseStructure(*m_base, archive::archiveDatabaseDescription());

    m_sprBase->close();
    m_sprBase->setParams(connectionParams(referencePath, userName, password));
    try {
        m_sprBase->open();
    } catch (const platform::db::Error& e) {
        ShowErrorWindow(QStringLiteral("Archive"),
                        QStringLiteral("Ошибка подключения к базе данных справочников!"),
                        e.message() + QStringLiteral("\r\nSpravDBName=") + referencePath);
        // The archive base stays open when only the reference base fails.
        return ReferenceFailed;
    }
    archive::CheckDatabaseStructure(*m_sprBase, archive::referenceDatabaseDescription());
    return OpenOk;
}

// The table that NumberNewRows hands to setNumbering for every numbered query.
QString TDM::NumberLockTable() {
    return QStringLiteral("NUMLOCKS");
}

// When a requested number is already taken, the query takes another and the user is told both
// numbers: asked 15 and given 16 shows both in one message.
void TDM::NumberNewRows(Query* query, const QString& yearColumn) {
    query->setNumbering({NumberLockTable(), QStringLiteral("INVNUM"), yearColumn});
    query->onNumberTaken = [](Query&, qint64 asked, qint64 given) {
        platform::interaction().message(
            nullptr, QGuiApplication::applicationDisplayName(),
            QStringLiteral("Номер %1 уже занят, присвоен номер %2").arg(asked).arg(given),
            platform::MessageIcon::Information);
    };
}

// Returns true only when the user agrees and every base attaches again.
bool TDM::OfferReconnect() {
    // One offer at a time: the question itself lets other events run.
    if (m_offeringReconnect)
        return false;
    m_offeringReconnect = true;
    // Clears the flag on every return path, including the early returns below.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_offeringReconnect};
    if (!platform::interaction().confirm(
            nullptr, QGuiApplication::applicationDisplayName(),
            QStringLiteral("Соединение с базой данных потеряно. Подключиться заново?"), true))
        return false;
    // Each base is paired with the message and path label used in its error text.
    const struct {
        platform::db::Database* db;
        const char* failure;
        const char* pathName;
    } bases[] = {{m_base.get(), "Ошибка подключения к базе данных приложения!", "ArchiveDBName="},
                 {m_sprBase.get(), "Ошибка подключения к базе данных справочников!", "SpravDBName="}};
    // The archive base is tried first. If it cannot attach, the loop stops with false and the
    // reference base is not tried.
    for (const auto& b : bases) {
        try {
            b.db->reconnect();
        } catch (const platform::db::Error& e) {
            // An error while the base is still connected is only shown, and the loop goes on.
            if (!b.db->isConnected()) {
                ShowErrorWindow(QStringLiteral("Archive"), QString::fromUtf8(b.failure),
                                e.message() + QStringLiteral("\r\n") + QLatin1String(b.pathName) +
                                    b.db->param(QStringLiteral("SERVER NAME")));
                return false;
            }
            // Attached again, but a dataset did not open: the connection is back all the same.
            ShowDataError(QStringLiteral("Ошибка открытия таблицы!"), e.message());
        }
    }
    // Both bases are connected again, even if some data set reported an error.
    return true;
}

// Returns the privilege codes the user holds on the table, as one string.
QString TDM::ReadTablePrivileges(const QString& userName, const QString& tableName) {
    // The server's user names hold 31 characters: a longer name has no rows
    // (and would not even fit the parameter).
    constexpr int maxNameLength = 31;
    // Returns an empty string, the same result as a user with no privileges.
    if (userName.size() > maxNameLength)
        return QString();
    platform::db::Query q(m_base.get());
    q.setSql(QStringLiteral("select * from RDB$User_Privileges t where t.RDB$USER = :USER_NAME "
                            "and RDB$Relation_Name = :TABLE_NAME"));
    q.paramByName(QStringLiteral("USER_NAME")).setValue(userName);
    q.paramByName(QStringLiteral("TABLE_NAME")).setValue(tableName);
    q.open();
    QString privileges;
    for (q.first(); !q.eof(); q.next())
        privileges += q.fieldByName(QStringLiteral("RDB$PRIVILEGE"))->asString();
    q.close();
    return privileges;
}
