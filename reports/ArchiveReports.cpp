/*
 * Writes archive journals of notes, estimates and drawing sets from an open query into an xlsx
 * workbook. Each public function passes runJournal a body that first calls Journal::begin (file,
 * formats, column widths, title in row 1), then writes headers in row 2 and one or more lines per
 * query row. After each query row the body calls rowDone, which shows progress and stops the loop
 * on cancel or a write failure. runJournal then either calls finish, which renames the temporary
 * file to its final name and opens it, or passes any exception to fail. The folder and the
 * progress timing are process-wide settings.
 */
#include "reports/ArchiveReports.h"

#include "app/Clock.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/FbClient.h"
#include "db/FbStatement.h"
#include "db/Field.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "office/XlsxWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <functional>
#include <memory>
#include <optional>

using platform::db::Field;
using platform::db::FieldType;
using platform::db::Query;
using platform::office::CellFormat;
using platform::office::HAlign;
using platform::office::VAlign;
using platform::office::XlsxWriter;

namespace {

// A function-local static; while it is empty, JournalFolder uses the default folder.
QString& folderOverride() {
    static QString folder;
    return folder;
}

// Milliseconds: no progress window appears before g_progressDelay has passed, and after that the
// window is updated at most once per g_progressInterval.
int g_progressDelay = 500;
int g_progressInterval = 100;

// Rethrows the exception to pick its message by type: a database error gives its own message, a
// std::exception its what() text decoded as local 8-bit, and anything else a fixed text.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::db::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

// The text of a field as a designation uses it; empty for null.
QString str(const Field* field) {
    return field && !field->isNull() ? field->asString() : QString();
}

// One journal being written: the workbook, its formats (made once), the
// progress window and the file's way from its temporary name to the desktop.
// Rows and columns count from 1 here, as in the journals' tables.
class Journal {
public:
    using Format = XlsxWriter::Format;

    // Handles made in begin and zero until then, so a body must call begin before it writes
    // anything.
    Format plain = 0, bold = 0, headerCentred = 0, headerWrapped = 0, centred = 0, left = 0, wrapped = 0,
           date = 0, title = 0;

    Journal(const QString& name, QWidget* parent)
        : m_name(name)
        , m_parent(parent) {}

    // The file, the page setup, the column widths and the title.
    void begin(const QVector<double>& widths, int titleColumn, const QString& titlePrefix) {
        const QString folder = JournalFolder();
        // A folder that cannot be created throws, and runJournal reports the exception through
        // fail.
        if (!QDir().mkpath(folder))
            throw std::runtime_error(QStringLiteral("не удалось создать папку %1").arg(folder).toStdString());
        const QString stamp = CurrentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
        QString base = QDir(folder).filePath(m_name + u' ' + stamp);
        m_path = base + QStringLiteral(".xlsx");
        // Finds a free name: if the plain name exists, " (2)" is tried, then " (3)", and so on.
        for (int n = 2; QFileInfo::exists(m_path); ++n)
            m_path = base + QStringLiteral(" (%1).xlsx").arg(n);
        // The workbook is written under a hidden ".part" name and renamed only in finish, so an
        // unfinished journal never carries the final name.
        m_temp = QDir(folder).filePath(QStringLiteral(".") + QFileInfo(m_path).completeBaseName() +
                                       QStringLiteral(".part"));
        // Clears a temporary file left over from an earlier attempt with the same name.
        QFile::remove(m_temp);
        if (!m_book.open(m_temp, QStringLiteral("Лист1")))
            throw std::runtime_error(m_book.errorText().toStdString());

        plain = format({});
        CellFormat spec;
        spec.bold = true;
        // The spec is reused: headerCentred keeps bold and adds centring, and left below keeps
        // only the changed alignment.
        bold = format(spec);
        spec.hAlign = HAlign::Center;
        headerCentred = format(spec);
        spec = CellFormat();
        spec.bold = true;
        spec.vAlign = VAlign::Justify;
        spec.wrap = true;
        headerWrapped = format(spec);
        spec = CellFormat();
        spec.hAlign = HAlign::Center;
        centred = format(spec);
        spec.hAlign = HAlign::Left;
        left = format(spec);
        spec = CellFormat();
        spec.vAlign = VAlign::Justify; // a long text wraps inside its cell
        spec.wrap = true;
        wrapped = format(spec);
        spec = CellFormat();
        spec.numFormatIndex = 14; // the reader's short date
        date = format(spec);
        spec = CellFormat();
        spec.fontSize = 12;
        spec.bold = true;
        spec.italic = true;
        // Made with addFormat directly, bypassing format(), so that the title keeps its 12-point
        // size.
        title = m_book.addFormat(spec);

        platform::office::PageSetup page;
        page.leftMargin = 30;
        page.rightMargin = 30;
        page.topMargin = 40;
        page.bottomMargin = 30;
        page.landscape = true;
        page.printGridlines = true;
        page.repeatFirstRow = 1;
        page.repeatLastRow = 1;
        m_book.setPageSetup(page);
        // widths index the columns from 0, while the text helpers count columns from 1.
        for (int i = 0; i < widths.size(); ++i)
            m_book.setColumn(i, widths.at(i), plain);
        // The title goes in row 1 at titleColumn and ends with today's date in the locale's short
        // format followed by " г.".
        text(1, titleColumn,
             titlePrefix + QLocale().toString(CurrentDate(), QLocale::ShortFormat) + QStringLiteral(" г."),
             title);
        // The clock starts only after setup, so the progress delay is measured from the first data
        // rows.
        m_clock.start();
    }

    void text(int row, int col, const QString& value, Format format) {
        // Converts the 1-based row and column to the writer's 0-based ones: row 3, column 1
        // becomes (2, 0).
        m_book.writeText(row - 1, col - 1, value, format);
    }

    // A field's value: integers as numbers, dates as dates, the rest as text; null writes nothing.
    void field(int row, int col, const Field* f, Format format) {
        if (!f || f->isNull())
            return;
        switch (f->dataType()) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            m_book.writeNumber(row - 1, col - 1, double(f->asInteger()), format);
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            // Dates always get the date format, whatever format the caller passed.
            m_book.writeDate(row - 1, col - 1, f->asDate(), date);
            break;
        default:
            m_book.writeText(row - 1, col - 1, f->asString(), format);
            break;
        }
    }

    void number(int row, int col, double value, Format format) {
        m_book.writeNumber(row - 1, col - 1, value, format);
    }

    // Headers of row 2 from column 1 on, in one format or each its own.
    void headers(const QStringList& captions, Format format) {
        for (int i = 0; i < captions.size(); ++i)
            text(2, i + 1, captions.at(i), format);
    }

    // After each row of the query: false once the journal must stop
    // (the user pressed "Отмена", or the file failed).
    bool rowDone() {
        // Counts every query row, including the one after which the loop stops.
        ++m_rows;
        // A failure inside the writer stops the loop, and finish then deals with the workbook
        // through close.
        if (m_book.failed())
            return false;
        const qint64 now = m_clock.elapsed();
        // With the defaults of 500 and 100, calls before 500 ms return at once; once the window is
        // shown, a call 40 ms after the last update returns without touching it.
        if (now < g_progressDelay || (m_progress && now - m_lastUpdate < g_progressInterval))
            return true;
        const QString text = QStringLiteral("Записано строк: %1").arg(m_rows);
        // The window is created only on the first update that is due, so short journals never show
        // one.
        if (!m_progress)
            m_progress = platform::interaction().beginProgress(m_parent, m_name, text);
        m_lastUpdate = now;
        // update returning false means the user pressed the cancel button.
        if (!m_progress->update(text)) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    TJournalResult finish() {
        // Closes the progress window before any message or opened file appears.
        m_progress.reset();
        // After a cancel the temporary file is deleted, and the result carries a path that was
        // never written.
        if (m_cancelled) {
            drop();
            return {TJournalOutcome::Cancelled, m_path};
        }
        if (!m_book.close()) {
            QFile::remove(m_temp);
            return fail(m_book.errorText());
        }
        QFile target(m_temp);
        // The name was checked as free in begin; if the rename still fails, the temporary file is
        // removed and the error is shown.
        if (!target.rename(m_path)) {
            const QString message = target.errorString();
            QFile::remove(m_temp);
            return fail(message);
        }
        // A file that cannot be opened only brings a warning; the result still reports Written.
        if (!platform::interaction().openPath(m_path))
            platform::interaction().message(
                m_parent, QStringLiteral("Archive"),
                QStringLiteral("Журнал записан в файл %1, но открыть его не удалось.").arg(m_path),
                platform::MessageIcon::Warning);
        return {TJournalOutcome::Written, m_path};
    }

    // Called by runJournal for an exception and by finish for a failed close or rename. The path
    // line is left out when begin threw before any path was chosen.
    TJournalResult fail(const QString& message) {
        m_progress.reset();
        drop();
        platform::ErrorReport report;
        report.caption = QStringLiteral("Archive");
        report.text = QStringLiteral("Ошибка формирования журнала");
        report.details = (m_path.isEmpty() ? QString() : m_path + u'\n') + message;
        platform::interaction().showError(m_parent, report);
        return {TJournalOutcome::Failed, m_path};
    }

private:
    Format format(CellFormat spec) {
        // Every cell format is forced to 10 points because a cell's format replaces its column's
        // format.
        spec.fontSize = 10; // a cell's format replaces its column's
        return m_book.addFormat(spec);
    }

    void drop() {
        // The workbook is discarded before the temporary file is removed.
        m_book.discard();
        if (!m_temp.isEmpty())
            QFile::remove(m_temp);
    }

    QString m_name;
    QWidget* m_parent;
    XlsxWriter m_book;
    QString m_path;
    QString m_temp;
    QElapsedTimer m_clock;
    qint64 m_lastUpdate = 0;
    int m_rows = 0;
    bool m_cancelled = false;
    std::unique_ptr<platform::IProgress> m_progress;
};

// Runs a journal's body and takes whatever it throws to the error window.
TJournalResult runJournal(const QString& name, QWidget* parent, const std::function<void(Journal&)>& body) {
    Journal journal(name, parent);
    try {
        // A body may return early after rowDone says false; finish then decides by the cancel flag
        // and the result of close.
        body(journal);
    } catch (...) {
        // Anything thrown by begin, by the writer or by the query ends up here.
        return journal.fail(errorText(std::current_exception()));
    }
    return journal.finish();
}

// The build's two group lines (its name, the project's name below it), both bold.
void groupLines(Journal& j, int& row, const Field* bname, const Field* pname) {
    // The row is advanced by two, so the data lines follow the two group lines.
    j.text(row, 2, str(bname), j.bold);
    j.text(row + 1, 2, str(pname), j.bold);
    row += 2;
}

// The text placed between a journal's name and the date in its title.
const QString kInstitute = QStringLiteral(" института КВАРЦЕЛИТ за ");

// The page count of a note by its key, from one statement prepared for the whole journal.
class PagesLookup {
public:
    // Opens one read-only transaction and prepares one statement, both kept and reused for every
    // lookup during the journal.
    explicit PagesLookup(platform::db::Database* database)
        : m_database(database) {
        if (!m_database)
            throw platform::db::DataSetError(QStringLiteral("Набору данных не назначена база данных"));
        m_database->run([&] {
            m_transaction = std::make_unique<platform::db::FbTransaction>(
                m_database->handle(), platform::db::TransactionKind::ReadOnly, 0);
            m_statement = std::make_unique<platform::db::FbStatement>(
                m_database->handle(), m_transaction->handle(),
                QStringLiteral("SELECT PAGESCOUNT FROM NOTES WHERE NOTEID = ?"));
        });
    }
    // Commits the transaction when the lookup is destroyed; any error there is swallowed.
    ~PagesLookup() {
        try {
            if (m_transaction)
                m_database->watch([&] { m_transaction->commit(); });
        } catch (...) {
            // a read-only transaction: nothing is lost
        }
    }
    // The stored count, 0 when null, -1 when there is no such note.
    qint64 pages(const QVariant& noteId) {
        // Each call opens a cursor for the key, reads at most one row and closes the cursor. No
        // row gives -1, and a null PAGESCOUNT gives 0.
        return m_database->run([&]() -> qint64 {
            m_statement->openCursor(m_transaction->handle(), {noteId});
            QByteArray row;
            qint64 result = -1;
            if (m_statement->fetch(&row)) {
                const QVariant value = m_statement->codec().value(row, 0);
                result = value.isNull() ? 0 : value.toLongLong();
            }
            m_statement->closeCursor();
            return result;
        });
    }

private:
    platform::db::Database* m_database;
    std::unique_ptr<platform::db::FbTransaction> m_transaction;
    std::unique_ptr<platform::db::FbStatement> m_statement;
};

} // namespace

// The override wins; otherwise "Журналы" under Documents, or under the home folder when Documents
// is unknown.
QString JournalFolder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Журналы"));
}

void SetJournalFolder(const QString& folder) {
    folderOverride() = folder;
}

// With 0 and 0, the window appears on the first row and is updated after every row.
void SetJournalProgressTiming(int delayMs, int intervalMs) {
    g_progressDelay = delayMs;
    g_progressInterval = intervalMs;
}

TJournalResult ExcelJournalNotes(Query& query, int options, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал пояснительных записок"), parent, [&](Journal& j) {
        // The page-count option adds an eighth column with its own width and caption.
        const bool pages = (options & JournalPageCountBit) != 0;
        QVector<double> widths{5.57, 18, 71, 11.86, 10, 10, 10};
        QStringList captions{QStringLiteral("Инв.№"),    QStringLiteral("Обозначение"),
                             QStringLiteral("Проект"),   QStringLiteral("Вид докум-та"),
                             QStringLiteral("Дата"),     QStringLiteral("Дата отпраки"),
                             QStringLiteral("Накладная")};
        if (pages) {
            widths << 10;
            captions << QStringLiteral("Кол-во страниц");
        }
        j.begin(widths, 3, QStringLiteral(" Журнал пояснительных записок") + kInstitute);
        j.headers(captions, j.headerCentred);

        const Field* noteId = query.fieldByName(QStringLiteral("NOTEID"));
        const Field* bkey = query.fieldByName(QStringLiteral("BKEY"));
        const Field* bname = query.fieldByName(QStringLiteral("BNAME"));
        const Field* pname = query.fieldByName(QStringLiteral("PNAME"));
        const Field* invnum = query.fieldByName(QStringLiteral("INVNUM"));
        const Field* pkind = query.fieldByName(QStringLiteral("PKIND"));
        const Field* pkey = query.fieldByName(QStringLiteral("PKEY"));
        const Field* nkey = query.fieldByName(QStringLiteral("NKEY"));
        const Field* note = query.fieldByName(QStringLiteral("NOTE"));
        const Field* data = query.fieldByName(QStringLiteral("DATA"));
        const Field* sent = query.fieldByName(QStringLiteral("DATE_OTPR"));
        const Field* naclad = query.fieldByName(QStringLiteral("NACLAD"));
        // When the query carries PAGESCOUNT, that column is read; otherwise each note's count is
        // looked up by NOTEID through PagesLookup.
        const Field* pagesField = pages ? query.findField(QStringLiteral("PAGESCOUNT")) : nullptr;
        std::unique_ptr<PagesLookup> lookup;
        if (pages && !pagesField)
            lookup = std::make_unique<PagesLookup>(query.database());

        int row = 3;
        // Starting at -1 makes the first row open a group, unless its key is -1.
        qint64 previousBuild = -1;
        for (query.first(); !query.eof(); query.next()) {
            const qint64 build = bkey->asInteger();
            if (build != previousBuild)
                groupLines(j, row, bname, pname);
            previousBuild = build;
            j.field(row, 1, invnum, j.plain);
            // The designation joins the kind, the keys and '.' and '-': kind "P", build 12, PKEY 3
            // and NKEY 7 give "P12.3-7".
            j.text(row, 2, str(pkind) + str(bkey) + u'.' + str(pkey) + u'-' + str(nkey), j.plain);
            j.field(row, 3, note, j.wrapped);
            j.field(row, 4, pkind, j.centred);
            j.field(row, 5, data, j.plain);
            j.field(row, 6, sent, j.plain);
            j.field(row, 7, naclad, j.plain);
            if (pages) {
                const qint64 count = pagesField ? (pagesField->isNull() ? 0 : pagesField->asInteger())
                                                : lookup->pages(noteId->value());
                j.number(row, 8, double(count), j.plain);
            }
            ++row;
            // Stops on cancel or on a write failure, and the remaining query rows are not written.
            if (!j.rowDone())
                return;
        }
    });
}

TJournalResult ExcelJournalSmets(Query& query, bool showDate, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал смет"), parent, [&](Journal& j) {
        QVector<double> widths{6, 14, 11, 84, 11, 11};
        if (showDate)
            widths << 10;
        j.begin(widths, 3, QStringLiteral(" Журнал смет") + kInstitute);
        // The headers are written one by one because they use different formats.
        j.text(2, 1, QStringLiteral("Инв.№"), j.bold);
        j.text(2, 2, QStringLiteral("№сметы (СНО)"), j.headerCentred);
        j.text(2, 3, QStringLiteral("Регистр.№ сметы АВС"), j.headerWrapped);
        j.text(2, 4, QStringLiteral("Наименование сметы"), j.bold);
        j.text(2, 5, QStringLiteral("Дата отпр."), j.bold);
        j.text(2, 6, QStringLiteral("Накладная"), j.bold);
        if (showDate)
            j.text(2, 7, QStringLiteral("Дата"), j.bold);

        const Field* invnum = query.fieldByName(QStringLiteral("INVNUM"));
        const Field* pkey = query.fieldByName(QStringLiteral("PKEY"));
        const Field* snomer = query.fieldByName(QStringLiteral("SNOMER"));
        const Field* abc = query.fieldByName(QStringLiteral("ABCNOMER"));
        const Field* smeta = query.fieldByName(QStringLiteral("SMETA"));
        const Field* sent = query.fieldByName(QStringLiteral("DATE_OTPR"));
        const Field* naclad = query.fieldByName(QStringLiteral("NACLAD"));
        const Field* data = showDate ? query.fieldByName(QStringLiteral("DATA")) : nullptr;

        int row = 3;
        for (query.first(); !query.eof(); query.next()) {
            j.field(row, 1, invnum, j.plain);
            // The estimate number is PKEY and SNOMER joined by '-': 3 and 15 give "3-15".
            j.text(row, 2, str(pkey) + u'-' + str(snomer), j.centred);
            j.field(row, 3, abc, j.left);
            j.field(row, 4, smeta, j.wrapped);
            j.field(row, 5, sent, j.plain);
            j.field(row, 6, naclad, j.plain);
            if (showDate)
                j.field(row, 7, data, j.plain);
            ++row;
            if (!j.rowDone())
                return;
        }
    });
}

namespace {

// The fields of a drawing set's designation "P<bkey>.<pkey>-<nomenclature>-<mark> <spec>".
struct DraftFields {
    const Field* bkey;
    const Field* bname;
    const Field* pname;
    const Field* invnum;
    const Field* pkey;
    const Field* nomenclature;
    const Field* marka;
    const Field* spec;
    const Field* draft;
    const Field* sent;
    const Field* naclad;
    const Field* data;

    DraftFields(Query& query, bool showDate)
        : bkey(query.fieldByName(QStringLiteral("BKEY")))
        , bname(query.fieldByName(QStringLiteral("BNAME")))
        , pname(query.fieldByName(QStringLiteral("PNAME")))
        , invnum(query.fieldByName(QStringLiteral("INVNUM")))
        , pkey(query.fieldByName(QStringLiteral("PKEY")))
        , nomenclature(query.fieldByName(QStringLiteral("NOMENCLATURA")))
        , marka(query.fieldByName(QStringLiteral("MARKA")))
        , spec(query.fieldByName(QStringLiteral("SPEC")))
        , draft(query.fieldByName(QStringLiteral("DRAFT")))
        , sent(query.fieldByName(QStringLiteral("DAT_OTPR")))
        , naclad(query.fieldByName(QStringLiteral("N_NACLAD")))
        , data(showDate ? query.fieldByName(QStringLiteral("DATA")) : nullptr) {}

    // Example: BKEY 12, PKEY 3, NOMENCLATURA "AR", MARKA "1" and SPEC "A" give "P12.3-AR-1 A".
    QString designation() const {
        return u'P' + str(bkey) + u'.' + str(pkey) + u'-' + str(nomenclature) + u'-' + str(marka) + u' ' +
               str(spec);
    }

    // The drawing set's own line.
    void write(Journal& j, int row) const {
        j.field(row, 1, invnum, j.plain);
        j.text(row, 2, designation(), j.centred);
        j.field(row, 3, draft, j.wrapped);
        j.field(row, 4, sent, j.plain);
        j.field(row, 5, naclad, j.plain);
        // data is non-null only when the journal was asked to show the date.
        if (data)
            j.field(row, 6, data, j.plain);
    }
};

QStringList draftCaptions(bool showDate, const QString& dateCaption) {
    QStringList captions{QStringLiteral("Инв.№"), QStringLiteral("Обозначение"), QStringLiteral("Чертеж"),
                         QStringLiteral("Дата отпр"), QStringLiteral("Накладная")};
    if (showDate)
        captions << dateCaption;
    return captions;
}

QVector<double> draftWidths(bool showDate) {
    QVector<double> widths{6, 19, 90, 10, 11};
    if (showDate)
        widths << 10;
    return widths;
}

} // namespace

TJournalResult ExcelJournalDraftsLists(Query& query, bool showDate, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал чертежей"), parent, [&](Journal& j) {
        j.begin(draftWidths(showDate), 3, QStringLiteral(" Журнал чертежей") + kInstitute);
        j.headers(draftCaptions(showDate, QStringLiteral("Дата")), j.headerCentred);
        const DraftFields f(query, showDate);
        const Field* lkey = query.fieldByName(QStringLiteral("LKEY"));
        const Field* name = query.fieldByName(QStringLiteral("NAME"));
        const Field* listId = query.findField(QStringLiteral("LISTID"));
        // A set without sheets comes as one row with empty sheet columns: it gets no sheet line.
        auto hasSheet = [&] {
            // LISTID decides when the query has it; otherwise LKEY does.
            return listId ? !listId->isNull() : !lkey->isNull();
        };
        auto sheetLine = [&](int row) {
            j.text(row, 2, QStringLiteral("Лист ") + str(lkey), j.centred);
            j.field(row, 3, name, j.wrapped);
        };

        int row = 3;
        qint64 previousBuild = -1;
        std::optional<qint64> previousInvnum;
        for (query.first(); !query.eof(); query.next()) {
            const qint64 build = f.bkey->asInteger();
            // Group lines are written whenever the build changes, even between two rows of the
            // same set.
            if (build != previousBuild)
                groupLines(j, row, f.bname, f.pname);
            previousBuild = build;
            const qint64 invnum = f.invnum->asInteger();
            // The query gives one row per sheet. A row with the same INVNUM as the one before adds
            // only its sheet line; a new INVNUM adds the set's line, then its sheet line. For the
            // rows (5, sheet 1), (5, sheet 2) and (6, no sheet) this writes set 5, "Лист 1", "Лист
            // 2" and then set 6.
            if (previousInvnum && *previousInvnum == invnum) {
                if (hasSheet()) {
                    sheetLine(row);
                    ++row;
                }
            } else {
                f.write(j, row);
                ++row;
                if (hasSheet()) {
                    sheetLine(row);
                    ++row;
                }
            }
            previousInvnum = invnum;
            if (!j.rowDone())
                return;
        }
    });
}

TJournalResult ExcelJournalDrafts(Query& query, bool showDate, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал чертежей без листов"), parent, [&](Journal& j) {
        j.begin(draftWidths(showDate), 3, QStringLiteral(" Журнал чертежей") + kInstitute);
        j.headers(draftCaptions(showDate, QStringLiteral("Дата пост")), j.headerCentred);
        const DraftFields f(query, showDate);

        int row = 3;
        qint64 previousBuild = -1;
        std::optional<qint64> previousInvnum;
        for (query.first(); !query.eof(); query.next()) {
            const qint64 build = f.bkey->asInteger();
            if (build != previousBuild)
                groupLines(j, row, f.bname, f.pname);
            previousBuild = build;
            const qint64 invnum = f.invnum->asInteger();
            // One line per set: rows that repeat the previous INVNUM are skipped.
            if (!previousInvnum || *previousInvnum != invnum) {
                f.write(j, row);
                ++row;
            }
            previousInvnum = invnum;
            if (!j.rowDone())
                return;
        }
    });
}

TJournalResult ExcelJournalDraftsByProject(Query& query, const QString& projectKind,
                                           const QString& projectCode, bool showDate, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал чертежей проекта"), parent, [&](Journal& j) {
        j.begin(draftWidths(showDate), 3, QStringLiteral(" Журнал чертежей") + kInstitute);
        j.headers(draftCaptions(showDate, QStringLiteral("Дата")), j.headerCentred);
        const Field* invnum = query.fieldByName(QStringLiteral("INVNUM"));
        const Field* nomenclature = query.fieldByName(QStringLiteral("NOMENCLATURA"));
        const Field* marka = query.fieldByName(QStringLiteral("MARKA"));
        const Field* spec = query.fieldByName(QStringLiteral("SPEC"));
        const Field* draft = query.fieldByName(QStringLiteral("DRAFT"));
        const Field* sent = query.fieldByName(QStringLiteral("DATE_OTPR"));
        const Field* naclad = query.fieldByName(QStringLiteral("NACLAD"));
        const Field* data = showDate ? query.fieldByName(QStringLiteral("DATA")) : nullptr;

        int row = 3;
        for (query.first(); !query.eof(); query.next()) {
            j.field(row, 1, invnum, j.plain);
            // The designation is built from the project kind and code passed in, not from the
            // row's keys, and this journal has no group lines.
            j.text(row, 2,
                   projectKind + projectCode + u'-' + str(nomenclature) + u'-' + str(marka) + u' ' +
                       str(spec),
                   j.plain);
            j.field(row, 3, draft, j.wrapped);
            j.field(row, 4, sent, j.plain);
            j.field(row, 5, naclad, j.wrapped);
            if (showDate)
                j.field(row, 6, data, j.plain);
            ++row;
            if (!j.rowDone())
                return;
        }
    });
}

TJournalResult ExcelJournalDrafts2(Query& query, QWidget* parent) {
    return runJournal(QStringLiteral("Журнал чертежей НО"), parent, [&](Journal& j) {
        // This journal puts its title in column 2.
        j.begin({6, 9, 11, 90, 10, 11, 10}, 2,
                QStringLiteral(" Журнал чертежей нестандартного оборудования") + kInstitute);
        j.headers({QStringLiteral("Инв.№"), QStringLiteral("Назн"), QStringLiteral("Позиция"),
                   QStringLiteral("Наименование"), QStringLiteral("Отправ."), QStringLiteral("Накладная"),
                   QStringLiteral("Дата")},
                  j.headerCentred);
        const Field* invnum = query.fieldByName(QStringLiteral("INVNUM"));
        const Field* naznach = query.fieldByName(QStringLiteral("NAZNACH"));
        const Field* posit = query.fieldByName(QStringLiteral("POSIT"));
        // The positions' own table names the drawing NAME.
        const Field* draft = query.findField(QStringLiteral("DRAFT"));
        if (!draft)
            draft = query.fieldByName(QStringLiteral("NAME"));
        const Field* sent = query.fieldByName(QStringLiteral("DATA_OTPR"));
        const Field* naclad = query.fieldByName(QStringLiteral("NACLAD"));
        const Field* data = query.fieldByName(QStringLiteral("DATA"));

        // Data starts at row 4, one row lower than in the other journals.
        int row = 4; // row 3 stays empty
        for (query.first(); !query.eof(); query.next()) {
            j.field(row, 1, invnum, j.plain);
            j.field(row, 2, naznach, j.plain);
            j.field(row, 3, posit, j.wrapped);
            j.field(row, 4, draft, j.plain);
            j.field(row, 5, sent, j.plain);
            j.field(row, 6, naclad, j.plain);
            j.field(row, 7, data, j.plain);
            ++row;
            if (!j.rowDone())
                return;
        }
    });
}
