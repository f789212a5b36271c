// The data module's database operations: ad-hoc queries, next numbers,
// lookups by key, statistics, uniqueness tests, file marks and orders.

#include "data/DataMod.h"

#include "desktop/Interaction.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>

#include <utility>

using platform::db::Database;
using platform::db::DataSet;
using platform::db::DataSetError;
using platform::db::Query;

namespace {

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// A read-only query on `db` with its parameters set, opened.
std::unique_ptr<Query> openQuery(Database* db, const QString& sql, Params params) {
    // The statement is set before the parameters, because the :NAME parameters that paramByName
    // finds are the ones the statement declares; the query is opened here and the caller owns and
    // closes it.
    auto q = std::make_unique<Query>(db);
    q->setSql(sql);
    for (const auto& p : params)
        q->paramByName(QLatin1String(p.first)).setValue(p.second);
    q->open();
    return q;
}

// The first row's value of `column` (the first column when empty); null
// when there is no row. `found` tells whether there was one.
QVariant scalar(Database* db, const QString& sql, Params params, const QString& column = QString(),
                bool* found = nullptr) {
    // The query lives only for this call, and the value is taken out before close, so the caller
    // holds a QVariant and no open query.
    auto q = openQuery(db, sql, params);
    const bool any = !q->isEmpty();
    if (found)
        *found = any;
    // An empty `column` takes the first column by position, which suits single-aggregate
    // statements such as SELECT MAX(...); NotePages and SmetNumberExists instead name the column
    // they need, since it is not the first or is an alias.
    const QVariant value =
        any ? (column.isEmpty() ? q->field(0)->value() : q->fieldByName(column)->value()) : QVariant();
    q->close();
    return value;
}

int toInt(const QVariant& value) {
    // Null (no row, or a null aggregate such as MAX or SUM over no rows) reads as 0; other values
    // are read as 64-bit and narrowed to int.
    return value.isNull() ? 0 : int(value.toLongLong());
}

QString toText(const QVariant& value) {
    // Null reads as an empty string, so a missing row and a row whose column is null look the same
    // to callers.
    return value.isNull() ? QString() : value.toString();
}

// A name that may stand in a statement as an unquoted identifier.
void checkIdentifier(const QString& name, const char* what) {
    // Static so the pattern is built once; it is anchored at both ends, so "DRAFTS" passes while
    // "X Y", "DRAFTS;" or "1ST" fail, as do names that start with "_" or "$".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // The check throws before any statement is built, because these names are concatenated into
    // the SQL text and cannot be bound parameters.
    if (!plain.match(name).hasMatch())
        throw DataSetError(QStringLiteral("Недопустимое имя %1: \"%2\"").arg(QLatin1String(what), name));
}

// Whether a row of `table` could hold `text` in `column`. Text the column
// cannot hold (a character outside its character set, or longer than the
// column) is in no row, so a test for equality with it finds nothing; the
// server would refuse such a parameter with an error instead of answering.
bool mayHold(Database* db, const QString& table, const QString& column, const QString& text) {
    // Reads the character set and length the database reports for the column; textRefusal gives a
    // message when the text does not fit, and an empty string when it does.
    const platform::db::ColumnStorage storage = db->columnStorage(table).value(column);
    return platform::db::textRefusal(text, storage.charSet, storage.charLength, column).isEmpty();
}

// Refuses, before the statement runs, text a column of `table` cannot hold,
// with the message naming the field as the clerk knows it.
void checkText(Database* db, const QString& table, const QString& column, const QString& label,
               const QString& text) {
    // This is the same test as mayHold, but the message names the field by `label`, and it is
    // thrown rather than turned into false, so an order with unfit text never reaches its INSERT
    // or UPDATE.
    const platform::db::ColumnStorage storage = db->columnStorage(table).value(column);
    const QString refusal = platform::db::textRefusal(text, storage.charSet, storage.charLength, label);
    if (!refusal.isEmpty())
        throw DataSetError(refusal);
}

} // namespace

// ------------------------------------------------------------ ad-hoc queries

std::unique_ptr<Query> TDM::NewArchiveQuery(const QString& sql) {
    // Returned unopened and without parameters: the caller sets parameters, opens the query and
    // owns it.
    auto q = std::make_unique<Query>(m_base.get());
    q->setSql(sql);
    return q;
}

std::unique_ptr<Query> TDM::NewReferenceQuery(const QString& sql) {
    // The same as NewArchiveQuery, but on the reference database, the one GipName and
    // DepartmentName read.
    auto q = std::make_unique<Query>(m_sprBase.get());
    q->setSql(sql);
    return q;
}

std::unique_ptr<Query> TDM::CreateQuery(const QString& sql, bool readOnly) {
    // Liveness is set after the statement; readOnly true gives setRequestLive(false).
    auto q = NewArchiveQuery(sql);
    q->setRequestLive(!readOnly);
    return q;
}

int TDM::ExecArchiveSQL(const QString& sql, const QVector<QVariant>& params) {
    // Values bind to the "?" marks in order; the changed-row count it returns is what the
    // file-mark setters below compare with 0.
    return m_base->execute(sql, params);
}

// ----------------------------------------------------------- numbers, keys

int TDM::NextNumber(const QString& table, const QString& column) {
    // Both names are checked before they are concatenated; a refusal throws, so the server never
    // sees the statement.
    checkIdentifier(table, "таблицы");
    checkIdentifier(column, "столбца");
    const QVariant largest =
        scalar(m_base.get(), QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table, {});
    // MAX over an empty table is null, so an empty table gives 1, and a largest value of 41 gives
    // 42.
    return largest.isNull() ? 1 : toInt(largest) + 1;
}

int TDM::NextLetterNumber(TLetterBook book, int year) {
    // The bounds keep the year four digits long; 2023, for example, becomes the range from 1
    // January to 31 December 2023.
    if (year < 1000 || year > 9999)
        throw DataSetError(QStringLiteral("Недопустимый год письма: %1").arg(year));
    return NextLetterNumber(book, QDate(year, 1, 1), QDate(year, 12, 31));
}

int TDM::NextLetterNumber(TLetterBook book, const QDate& first, const QDate& last) {
    // Only validity is checked: with `first` after `last` the range holds no letter, so the answer
    // is 1.
    if (!first.isValid() || !last.isValid())
        throw DataSetError(QStringLiteral("Не задан период нумерации писем"));
    // "Before the day after the last" also takes a last day that carries a time.
    const QString sql =
        book == TLetterBook::Outgoing
            ? QStringLiteral("SELECT MAX(INVNUM) FROM LETTERISH WHERE DATA >= :D1 AND DATA < :D2")
            : QStringLiteral("SELECT MAX(INVNUM) FROM LETTERVH "
                             "WHERE DATE_RECIVE >= :D1 AND DATE_RECIVE < :D2");
    // D2 is the day after `last`, and the statement compares with a strict "<"; a letter dated 31
    // December with a time of day still counts, while 1 January of the next year does not.
    const QVariant largest = scalar(m_base.get(), sql, {{"D1", first}, {"D2", last.addDays(1)}});
    // A largest INVNUM of 17 gives 18; a year with no letters gives 1.
    return largest.isNull() ? 1 : toInt(largest) + 1;
}

void TDM::CopyMasterKey(DataSet* master, DataSet* detail, const QString& column,
                        const QString& detailColumn) {
    // The key stays 0 when there is no master, the master is closed, or it has neither a current
    // row nor an edit in progress; isEditing lets an inserted, unposted master row supply its key.
    qint64 key = 0;
    if (master && master->isActive() && (master->currentRow() >= 0 || master->isEditing()))
        key = master->fieldByName(column)->asInteger();
    // The detail field is written even when the key is 0, so a key left there from an earlier
    // master is overwritten.
    detail->fieldByName(detailColumn.isEmpty() ? column : detailColumn)->setAsInteger(key);
    // The warning comes after the write; a master whose column really holds 0 also triggers it.
    if (key == 0)
        platform::interaction().message(nullptr, QGuiApplication::applicationDisplayName(),
                                        QStringLiteral("Неверно установлена связь!"),
                                        platform::MessageIcon::Warning);
}

// ------------------------------------------------------------------ lookups

int TDM::BuildIdByKey(const QString& bkeyText) {
    bool ok = false;
    // Blanks around the number are dropped first, so " 12 " looks up BKEY 12, while "12a" or an
    // empty string fails toInt and gives 0 without any query.
    const int bkey = bkeyText.trimmed().toInt(&ok);
    // Text that is no number names no build.
    return ok ? BuildIdByKey(bkey) : 0;
}

int TDM::BuildIdByKey(int bkey) {
    // When several builds share a BKEY, the answer is the first row the server returns, since
    // scalar reads one row only.
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT BUILDID FROM BUILDS WHERE BKEY = :BKEY"),
                        {{"BKEY", bkey}}));
}

int TDM::BuildKey(int buildId) {
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT BKEY FROM BUILDS WHERE BUILDID = :ID"),
                        {{"ID", buildId}}));
}

QString TDM::BuildName(int buildId) {
    return toText(scalar(m_base.get(), QStringLiteral("SELECT BNAME FROM BUILDS WHERE BUILDID = :ID"),
                         {{"ID", buildId}}));
}

QString TDM::ProjectName(int projId) {
    return toText(scalar(m_base.get(), QStringLiteral("SELECT PNAME FROM PROJECTS WHERE PROJID = :ID"),
                         {{"ID", projId}}));
}

TArchiveProjectRec TDM::ReadProject(int projId) {
    auto q = openQuery(m_base.get(),
                       QStringLiteral("SELECT BUILDID, PROJID, PKEY, PKIND FROM PROJECTS WHERE PROJID = :ID"),
                       {{"ID", projId}});
    // With no row, the record keeps its zero and empty defaults, so BuildId 0 marks a missing
    // project.
    TArchiveProjectRec rec;
    if (!q->isEmpty()) {
        rec.BuildId = int(q->fieldByName(QStringLiteral("BUILDID"))->asInteger());
        rec.ProjId = int(q->fieldByName(QStringLiteral("PROJID"))->asInteger());
        rec.PKey = q->fieldByName(QStringLiteral("PKEY"))->asString();
        rec.PKind = q->fieldByName(QStringLiteral("PKIND"))->asString();
    }
    q->close();
    return rec;
}

int TDM::ProjectBuild(int projId) {
    // Reads the whole project row for one field; a missing project gives 0.
    return ReadProject(projId).BuildId;
}

int TDM::SheetDraft(int listId) {
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT DRAFTID FROM LISTS WHERE LISTID = :ID"),
                        {{"ID", listId}}));
}

int TDM::DraftInvNum(int draftId) {
    // A null INVNUM reads as 0, the same as a missing draft.
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT INVNUM FROM DRAFTS WHERE DRAFTID = :ID"),
                        {{"ID", draftId}}));
}

int TDM::DraftProject(int draftId) {
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT PROJID FROM DRAFTS WHERE DRAFTID = :ID"),
                        {{"ID", draftId}}));
}

int TDM::SmetProject(int smetId) {
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT ProjID FROM SMETS2 WHERE SmetID = :ID"),
                        {{"ID", smetId}}));
}

QString TDM::GipName(int gipId, const QString& valueWhenMissing) {
    // `found` tells a missing Gip row, which gives `valueWhenMissing`, apart from a row whose Name
    // is null, which gives an empty string.
    bool found = false;
    const QVariant name = scalar(m_sprBase.get(), QStringLiteral("SELECT Name FROM Gip WHERE GipID = :ID"),
                                 {{"ID", gipId}}, QString(), &found);
    return found ? toText(name) : valueWhenMissing;
}

QString TDM::DepartmentName(int otdelId) {
    return toText(scalar(m_sprBase.get(), QStringLiteral("SELECT OTDEL FROM Otdel WHERE OTDELID = :ID"),
                         {{"ID", otdelId}}));
}

QString TDM::OrganizationName(int id) {
    // The organizations are read from the archive database, not from the reference one.
    return toText(
        scalar(m_base.get(), QStringLiteral("SELECT NAME FROM ORGANIZATION WHERE ID = :ID"), {{"ID", id}}));
}

int TDM::LastDrawingNum(int positId) {
    // MAX over a position with no drawings is null, so the answer is 0, and the next drawing
    // number is this plus 1.
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT MAX(Num) FROM DRAFTS2 WHERE PositID = :ID"),
                        {{"ID", positId}}));
}

int TDM::PositionLabel(int positId, QString* label) {
    // Read by key: a missing position gives nothing instead of the last one.
    auto q =
        openQuery(m_base.get(), QStringLiteral("SELECT PROJID, POSIT, NAME FROM D2POSIT WHERE POSITID = :ID"),
                  {{"ID", positId}});
    // The defaults stand for a missing position: projId 0 and empty text.
    int projId = 0;
    QString text;
    if (!q->isEmpty()) {
        projId = int(q->fieldByName(QStringLiteral("PROJID"))->asInteger());
        text = q->fieldByName(QStringLiteral("POSIT"))->asString() + QStringLiteral("  ") +
               q->fieldByName(QStringLiteral("NAME"))->asString();
    }
    q->close();
    // `label` may be null; when it is given, it is always overwritten, even with an empty string,
    // so no earlier text survives.
    if (label)
        *label = text;
    return projId;
}

int TDM::NotePages(int noteId) {
    bool found = false;
    const QVariant pages =
        scalar(m_base.get(), QStringLiteral("SELECT NOTEID, PAGESCOUNT FROM NOTES WHERE NOTEID = :ID"),
               {{"ID", noteId}}, QStringLiteral("PAGESCOUNT"), &found);
    return found ? toInt(pages) : -1;
}

int TDM::ProjectPages(int projId) {
    // SUM over a project with no notes, or with only null counts, is null and reads as 0.
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT SUM(PAGESCOUNT) FROM NOTES WHERE PROJID = :ID"),
                        {{"ID", projId}}));
}

int TDM::NoteCount(int projId) {
    // Only platform::db::Error is caught; since there is a single statement, a failure gives 0.
    try {
        return toInt(scalar(m_base.get(), QStringLiteral("SELECT COUNT(*) FROM NOTES WHERE PROJID = :ID"),
                            {{"ID", projId}}));
    } catch (const platform::db::Error&) {
        return 0;
    }
}

int TDM::SmetCount(int projId) {
    // Unlike NoteCount, a database error here reaches the caller.
    return toInt(scalar(m_base.get(), QStringLiteral("SELECT COUNT(*) FROM SMETS2 WHERE ProjID = :ID"),
                        {{"ID", projId}}));
}

// --------------------------------------------------------------- statistics

bool TDM::DraftStatistics(int projId, TDraftStatistics& counts, QStringList* formats) {
    // The counts are reset first, so a struct the caller reuses does not carry over totals from an
    // earlier project.
    counts = TDraftStatistics();
    // (format, physical sheets) in order of first appearance.
    QList<std::pair<QString, int>> tally;
    // The LEFT JOIN keeps a drawing set with no sheets as one row with a null LISTID, so it still
    // counts as a set; ORDER BY DRAFTID keeps each set's rows together, which the change test
    // below depends on.
    auto q = openQuery(m_base.get(),
                       QStringLiteral("SELECT d.DRAFTID, l.LISTID, l.FORMAT, l.NUMLISTS FROM DRAFTS d "
                                      "LEFT JOIN LISTS l ON l.DRAFTID = d.DRAFTID "
                                      "WHERE d.PROJID = :ID ORDER BY d.DRAFTID, l.LISTID"),
                       {{"ID", projId}});
    // Starts null, so the first row's DRAFTID differs from it and counts the first set.
    QVariant lastDraft;
    for (q->first(); !q->eof(); q->next()) {
        const QVariant draft = q->fieldByName(QStringLiteral("DRAFTID"))->value();
        if (draft != lastDraft) {
            ++counts.Sets;
            lastDraft = draft;
        }
        // A null LISTID is a set without sheets: it is counted as a set and adds to no sheet total
        // and no format.
        if (q->fieldByName(QStringLiteral("LISTID"))->isNull())
            continue;
        const qint64 numLists = q->fieldByName(QStringLiteral("NUMLISTS"))->asInteger();
        // NUMLISTS 3 adds 3 sheets, while 0 or -2 adds 1.
        const int n = numLists <= 0 ? 1 : int(numLists);
        ++counts.SheetRows;
        counts.Sheets += n;
        const QString format = q->fieldByName(QStringLiteral("FORMAT"))->asString();
        // A linear search over the list keeps formats in order of first appearance; sheet rows A4
        // with 2, A3 with 0 and A4 with 1 give "A4=3" and "A3=1", with SheetRows 3 and Sheets 4.
        auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& p) { return p.first == format; });
        if (it != tally.end())
            it->second += n;
        else
            tally.append({format, n});
    }
    q->close();
    if (formats) {
        // The list is cleared only when a list is given, and it is filled only after the walk has
        // succeeded.
        formats->clear();
        for (const auto& [format, total] : tally)
            formats->append(format + u'=' + QString::number(total));
    }
    // True whenever at least one set was seen, even if none has sheets.
    return counts.Sets > 0;
}

TPositionStatistics TDM::PositionStatistics(int projId) {
    TPositionStatistics counts;
    try {
        // Follows the same pattern as DraftStatistics, over positions and their DRAFTS2 drawings,
        // with no format tally.
        auto q = openQuery(m_base.get(),
                           QStringLiteral("SELECT p.POSITID, d.DRAFT2ID, d.NUMLIST FROM D2POSIT p "
                                          "LEFT JOIN DRAFTS2 d ON d.POSITID = p.POSITID "
                                          "WHERE p.PROJID = :ID ORDER BY p.POSITID, d.DRAFT2ID"),
                           {{"ID", projId}});
        QVariant lastPosition;
        for (q->first(); !q->eof(); q->next()) {
            const QVariant position = q->fieldByName(QStringLiteral("POSITID"))->value();
            if (position != lastPosition) {
                ++counts.Positions;
                lastPosition = position;
            }
            if (q->fieldByName(QStringLiteral("DRAFT2ID"))->isNull())
                continue;
            const qint64 numList = q->fieldByName(QStringLiteral("NUMLIST"))->asInteger();
            ++counts.Drawings;
            // NUMLIST 0 or below counts as one sheet, so a position with drawings of NUMLIST 2 and
            // 0 gives 2 drawings and 3 sheets.
            counts.Sheets += numList <= 0 ? 1 : int(numList);
        }
        q->close();
    } catch (const platform::db::Error&) {
        // The counts reached so far.
    }
    return counts;
}

QString TDM::SmetFileMask(int smetId) {
    auto q = openQuery(m_base.get(), QStringLiteral("SELECT SNOMER, ABCNOMER FROM SMETS2 WHERE SmetID = :ID"),
                       {{"ID", smetId}});
    QString mask;
    if (!q->isEmpty()) {
        // The emptiness test runs on the trimmed text; ABCNOMER "12-3" gives "(12-3).doc", and an
        // empty ABCNOMER with SNOMER "7" gives "7.*".
        const QString abc = TrimTrailingBlanks(q->fieldByName(QStringLiteral("ABCNOMER"))->asString());
        if (abc.isEmpty())
            mask = TrimTrailingBlanks(q->fieldByName(QStringLiteral("SNOMER"))->asString()) +
                   QStringLiteral(".*");
        else
            mask = u'(' + abc + QStringLiteral(").doc");
    }
    q->close();
    return mask;
}

// --------------------------------------------------------- uniqueness tests

bool TDM::DraftSetExists(int projId, const QString& nomenclatura, const QString& marka,
                         std::optional<int> excludeDraftId) {
    // Text the column cannot hold is in no row, so the answer is false before any statement runs
    // and before the server can refuse the parameter.
    if (!mayHold(m_base.get(), QStringLiteral("DRAFTS"), QStringLiteral("NOMENCLATURA"), nomenclatura) ||
        !mayHold(m_base.get(), QStringLiteral("DRAFTS"), QStringLiteral("MARKA"), marka))
        return false;
    // FIRST 1 stops at the first match, since only existence matters.
    QString sql = QStringLiteral("SELECT FIRST 1 DRAFTID FROM DRAFTS WHERE PROJID = :PROJID "
                                 "AND NOMENCLATURA = :NOMENCLATURA AND MARKA = :MARKA");
    // The clause and its parameter are added together; an edited set passes its own DRAFTID so
    // that it does not find itself, and a new set passes nothing.
    if (excludeDraftId)
        sql += QStringLiteral(" AND DRAFTID <> :DRAFTID");
    auto q = std::make_unique<Query>(m_base.get());
    q->setSql(sql);
    q->paramByName(QStringLiteral("PROJID")).setValue(projId);
    q->paramByName(QStringLiteral("NOMENCLATURA")).setValue(nomenclatura);
    q->paramByName(QStringLiteral("MARKA")).setValue(marka);
    if (excludeDraftId)
        q->paramByName(QStringLiteral("DRAFTID")).setValue(*excludeDraftId);
    q->open();
    const bool exists = !q->isEmpty();
    q->close();
    return exists;
}

bool TDM::PositionExists(int projId, const QString& naznach, const QString& posit,
                         std::optional<int> excludePositId, QStringList* report) {
    if (!mayHold(m_base.get(), QStringLiteral("D2POSIT"), QStringLiteral("NAZNACH"), naznach) ||
        !mayHold(m_base.get(), QStringLiteral("D2POSIT"), QStringLiteral("POSIT"), posit))
        return false;
    // SELECT * because the report reads Name, PositID, ProjID and InvNum from the found rows.
    QString sql = QStringLiteral("SELECT * FROM D2POSIT WHERE NAZNACH = :NAZNACH AND POSIT = :POSIT "
                                 "AND PROJID = :PROJID");
    if (excludePositId)
        sql += QStringLiteral(" AND POSITID <> :POSITID");
    auto q = std::make_unique<Query>(m_base.get());
    q->setSql(sql);
    q->paramByName(QStringLiteral("NAZNACH")).setValue(naznach);
    q->paramByName(QStringLiteral("POSIT")).setValue(posit);
    q->paramByName(QStringLiteral("PROJID")).setValue(projId);
    if (excludePositId)
        q->paramByName(QStringLiteral("POSITID")).setValue(*excludePositId);
    q->open();
    const bool exists = !q->isEmpty();
    // The report is appended to, never cleared, and lists every matching row from the first
    // onward.
    if (exists && report) {
        report->append(QStringLiteral("Комплект чертежей Н.О. с таки параметрами уже существует."));
        report->append(QStringLiteral("Naznach=\"") + naznach + QStringLiteral("\"; Posit=\"") + posit +
                       u'"');
        for (q->first(); !q->eof(); q->next()) {
            report->append(QStringLiteral("--------"));
            report->append(q->fieldByName(QStringLiteral("Name"))->asString());
            report->append(QStringLiteral("ID=") + q->fieldByName(QStringLiteral("PositID"))->asString());
            report->append(QStringLiteral("ProjID=") + q->fieldByName(QStringLiteral("ProjID"))->asString());
            report->append(QStringLiteral("InvNum=") + q->fieldByName(QStringLiteral("InvNum"))->asString());
        }
    }
    q->close();
    return exists;
}

bool TDM::SmetNumberExists(const QString& snomer, int projId, int smetId) {
    if (!mayHold(m_base.get(), QStringLiteral("SMETS2"), QStringLiteral("SNOMER"), snomer))
        return false;
    // A new estimate passes 0, so only a row whose SMETID is 0 would be left out of the count.
    const QVariant m =
        scalar(m_base.get(),
               QStringLiteral("SELECT COUNT(*) AS M FROM SMETS2 WHERE SMETID <> :SMETID "
                              "AND PROJID = :PROJID AND SNOMER = :SNOMER"),
               {{"SMETID", smetId}, {"PROJID", projId}, {"SNOMER", snomer}}, QStringLiteral("M"));
    return toInt(m) > 0;
}

// --------------------------------------------------------------- file marks

bool TDM::SetSheetScanMark(int listId) {
    // A missing LISTID changes no row, so the answer is false.
    return m_base->execute(QStringLiteral("UPDATE LISTS SET MARK_TIF = 'Ц' WHERE LISTID = ?"), {listId}) > 0;
}

bool TDM::ClearSheetScanMark(int listId) {
    // Clearing writes an empty string, not null.
    return m_base->execute(QStringLiteral("UPDATE LISTS SET MARK_TIF = '' WHERE LISTID = ?"), {listId}) > 0;
}

bool TDM::SetNoteFileMark(int noteId) {
    return m_base->execute(QStringLiteral("UPDATE NOTES SET W_FILE = '+' WHERE NOTEID = ?"), {noteId}) > 0;
}

bool TDM::ClearNoteFileMark(int noteId) {
    return m_base->execute(QStringLiteral("UPDATE NOTES SET W_FILE = '' WHERE NOTEID = ?"), {noteId}) > 0;
}

bool TDM::SetSmetFileMark(int smetId) {
    return m_base->execute(QStringLiteral("UPDATE SMETS2 SET W_File = '+' WHERE SmetID = ?"), {smetId}) > 0;
}

bool TDM::ClearSmetFileMark(int smetId) {
    return m_base->execute(QStringLiteral("UPDATE SMETS2 SET W_File = '' WHERE SmetID = ?"), {smetId}) > 0;
}

// ------------------------------------------------------------------- orders

int TDM::InsertOrder(int num, const QString& name, const QString& content, const QDate& date) {
    // Both fields are checked before the insert; the first that fails throws, and no row is
    // written.
    checkText(m_base.get(), QStringLiteral("PRIKAZ"), QStringLiteral("NAME"), QStringLiteral("Название"),
              name);
    checkText(m_base.get(), QStringLiteral("PRIKAZ"), QStringLiteral("CONTENT"), QStringLiteral("Содержание"),
              content);
    QVector<QVariant> id;
    // RETURNING ID puts the new key into `id`.
    m_base->execute(
        QStringLiteral(
            "INSERT INTO PRIKAZ (Num, DATE_CREATE, Name, Content) VALUES (?, ?, ?, ?) RETURNING ID"),
        {num, date, name, content}, &id);
    // When no value came back, the answer is 0.
    return id.isEmpty() ? 0 : id.first().toInt();
}

void TDM::UpdateOrder(int id, int num, const QString& name, const QString& content, const QDate& date) {
    checkText(m_base.get(), QStringLiteral("PRIKAZ"), QStringLiteral("NAME"), QStringLiteral("Название"),
              name);
    checkText(m_base.get(), QStringLiteral("PRIKAZ"), QStringLiteral("CONTENT"), QStringLiteral("Содержание"),
              content);
    // Unlike the file marks, the changed-row count is dropped here: an ID with no row changes
    // nothing and returns normally.
    m_base->execute(
        QStringLiteral("UPDATE PRIKAZ SET Num = ?, DATE_CREATE = ?, Name = ?, Content = ? WHERE ID = ?"),
        {num, date, name, content, id});
}
