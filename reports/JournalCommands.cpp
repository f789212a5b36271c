/*
 * Maps each journal menu path to a query over the archive database and runs the matching
 * spreadsheet journal over it. RunJournalCommand sends the four print paths to the print setup
 * dialog, whose statement goes straight to runOver. Every other path first asks a date filter or a
 * mark, then builds its statement with JournalStatement, picks a journal lambda and calls runOver.
 * runOver opens the query and shows failures of that step in the error window; a throw from inside
 * a journal reaches RunJournalCommand's own catch. The menu path constants are the only link
 * between the menu list, the statement builder and the dispatcher, which all compare against the
 * same strings.
 */
#include "reports/JournalCommands.h"

#include "data/DataMod.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "reports/ArchiveReports.h"
#include "ui/dialogs/MarkaForm.h"

#include <functional>

namespace {

// Menu paths, matched by exact string equality in JournalStatement and RunJournalCommand. Changing
// one text changes which branch its menu item reaches. The four print paths have no branch in
// JournalStatement.
const QString kNotesByProject = QStringLiteral("Записки по .../проекту");
const QString kNotesByBuild = QStringLiteral("Записки по .../стройке");
const QString kNotesPrint = QStringLiteral("Записки по .../Инв №/Дате поступления");
const QString kSmetsActive = QStringLiteral("Сметы по .../проекту/действующие");
const QString kSmetsAll = QStringLiteral("Сметы по .../проекту/все");
const QString kSmetsPrint = QStringLiteral("Сметы по .../Инв №/Дате поступления");
const QString kDraftsPrint = QStringLiteral("Чертежи по .../Инв №/Дате поступления");
const QString kDraftsWithSheets = QStringLiteral("Чертежи по .../проекту/с листами");
const QString kDraftsWithoutSheets = QStringLiteral("Чертежи по .../проекту/без листов");
const QString kDraftsByMark = QStringLiteral("Чертежи по .../проекту/по марке объекта");
const QString kPositionsPrint = QStringLiteral("Чертежи НО/Инв №/Дате поступления");
const QString kPositionsByProject = QStringLiteral("Чертежи НО/по проекту/без листов");

// The date condition of the filter: nothing with "Все", else the bounds that are set.
void addPeriod(TPrintStatement& statement, const DateFilterChoice& filter) {
    // With "Все" chosen, any bounds that are set are ignored, and no DATE parameters are added.
    if (filter.all)
        return;
    // Each bound is added only when valid, so an empty date leaves that end open. Example: from
    // set and to empty appends only " AND DATA >= :DATE_FROM" and one parameter.
    if (filter.from.isValid()) {
        statement.Sql += QStringLiteral(" AND DATA >= :DATE_FROM");
        statement.Params.append({QStringLiteral("DATE_FROM"), filter.from});
    }
    if (filter.to.isValid()) {
        statement.Sql += QStringLiteral(" AND DATA <= :DATE_TO");
        statement.Params.append({QStringLiteral("DATE_TO"), filter.to});
    }
}

// Starts a statement with the PROJID condition already in the WHERE, so callers can append " AND
// ..." conditions and then ORDER BY. The parameter takes the current project's id from the
// context.
TPrintStatement byProject(const QString& select, const TJournalContext& context) {
    TPrintStatement statement;
    statement.Sql = select + QStringLiteral(" WHERE PROJID = :PROJID");
    statement.Params.append({QStringLiteral("PROJID"), context.projectId});
    return statement;
}

// Reports through the platform error window with a fixed caption and headline. The exception's
// text goes into the details.
void showFailure(QWidget* parent, const QString& message) {
    platform::ErrorReport report;
    report.caption = QStringLiteral("Archive");
    report.text = QStringLiteral("Ошибка формирования журнала");
    report.details = message;
    platform::interaction().showError(parent, report);
}

// Gets text from a captured exception by rethrowing it. Database errors give their own message,
// other standard exceptions give what() read in the local 8-bit encoding, and anything else gives
// a fixed text.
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

// Opens the statement on the archive database and runs the journal over it.
void runOver(TDM& dm, const TPrintStatement& statement, QWidget* parent,
             const std::function<void(platform::db::Query&)>& journal) {
    // Creating, binding and opening all sit inside the try, so a failure at any of them is
    // reported and the journal is never run.
    std::unique_ptr<platform::db::Query> query;
    try {
        query = dm.NewArchiveQuery(statement.Sql);
        // Binding comes before open(), because the Sql holds named placeholders that open() needs
        // filled.
        statement.ApplyTo(*query);
        query->open();
    } catch (...) {
        showFailure(parent, errorText(std::current_exception()));
        return;
    }
    // Kept outside the try, so a throw from the journal propagates to the caller rather than being
    // shown here.
    journal(*query); // shows its own failures
}

} // namespace

// RunJournalCommand checks this list first. A path missing here gets false, even if a branch below
// could handle it.
QStringList JournalMenuPaths() {
    return {kNotesByProject, kNotesByBuild,      kNotesPrint,       kSmetsActive,         kSmetsAll,
            kSmetsPrint,     kDraftsPrint,       kDraftsWithSheets, kDraftsWithoutSheets, kDraftsByMark,
            kPositionsPrint, kPositionsByProject};
}

// Each branch builds its WHERE, adds the date condition only where its journal takes one, and ends
// with ORDER BY. Print paths and unknown paths match no branch and return empty Sql with no
// parameters.
TPrintStatement JournalStatement(const QString& menuPath, const TJournalContext& context,
                                 const DateFilterChoice& filter, const QString& mark) {
    TPrintStatement statement;
    if (menuPath == kNotesByProject) {
        statement = byProject(QStringLiteral("SELECT * FROM VIEWNOTES"), context);
        addPeriod(statement, filter);
        statement.Sql += QStringLiteral(" ORDER BY INVNUM");
    } else if (menuPath == kNotesByBuild) {
        statement.Sql = QStringLiteral("SELECT * FROM VIEWNOTES WHERE BUILDID = :BUILDID");
        statement.Params.append({QStringLiteral("BUILDID"), context.buildId});
        addPeriod(statement, filter);
        statement.Sql += QStringLiteral(" ORDER BY INVNUM");
    } else if (menuPath == kSmetsActive) {
        // Status codes run 0..2; the estimates in force are those of status 0 or none.
        statement = byProject(QStringLiteral("SELECT * FROM VIEWSMETS"), context);
        statement.Sql += QStringLiteral(" AND (STAT = 0 OR STAT IS NULL) ORDER BY INVNUM, BKEY, PROJID");
    } else if (menuPath == kSmetsAll) {
        statement = byProject(QStringLiteral("SELECT * FROM VIEWSMETS"), context);
        // Keeps every status except 3; rows with no status are kept as well.
        statement.Sql += QStringLiteral(" AND (STAT <> 3 OR STAT IS NULL) ORDER BY INVNUM, BKEY, PROJID");
    } else if (menuPath == kDraftsWithSheets) {
        statement = byProject(QStringLiteral("SELECT * FROM VIEWDRAFTS"), context);
        addPeriod(statement, filter);
        statement.Sql += QStringLiteral(" ORDER BY INVNUM, LKEY");
    } else if (menuPath == kDraftsWithoutSheets) {
        statement = byProject(QStringLiteral("SELECT * FROM VIEWDRAFTS_WL"), context);
        addPeriod(statement, filter);
        // With "Все" the list is ordered by NOMENCLATURA; with a period it is ordered by INVNUM.
        statement.Sql +=
            filter.all ? QStringLiteral(" ORDER BY NOMENCLATURA") : QStringLiteral(" ORDER BY INVNUM");
    } else if (menuPath == kDraftsByMark) {
        // STARTING WITH matches marks that begin with the typed text, so "АР" also finds "АР1".
        // Only rows with a positive INVNUM are listed.
        statement.Sql = QStringLiteral("SELECT * FROM DRAFTS WHERE INVNUM > 0 AND MARKA STARTING WITH :MARKA "
                                       "AND PROJID = :PROJID ORDER BY INVNUM");
        statement.Params.append({QStringLiteral("MARKA"), mark});
        statement.Params.append({QStringLiteral("PROJID"), context.projectId});
    } else if (menuPath == kPositionsByProject) {
        statement = byProject(QStringLiteral("SELECT * FROM D2POSIT"), context);
        statement.Sql += QStringLiteral(" ORDER BY POSIT");
    }
    return statement;
}

bool RunJournalCommand(TDM& dm, const QString& menuPath, const TJournalContext& context, QWidget* parent) {
    // Unknown paths return false before any dialog opens, so the caller can offer the path to
    // other handlers.
    if (!JournalMenuPaths().contains(menuPath))
        return false;
    // Every dialog, lookup and journal call below sits in this try. Any throw ends in showFailure,
    // and the function still returns true.
    try {
        // The journals that take their statement from the print setup dialog.
        const auto printed = [&](TJournalKind kind,
                                 const std::function<void(platform::db::Query&)>& journal) {
            // ChoosePrintStatement gives nothing when its dialog is cancelled, and then no query
            // is opened.
            if (const auto statement = ChoosePrintStatement(parent, kind))
                runOver(dm, *statement, parent, journal);
        };
        // Print paths return right after their dialog and journal, so they never reach the filter
        // or mark prompts.
        if (menuPath == kNotesPrint) {
            printed(TJournalKind::Notes, [&](auto& q) { ExcelJournalNotes(q, 255, parent); });
            return true;
        }
        if (menuPath == kSmetsPrint) {
            printed(TJournalKind::Smets, [&](auto& q) { ExcelJournalSmets(q, true, parent); });
            return true;
        }
        if (menuPath == kDraftsPrint) {
            printed(TJournalKind::Drafts, [&](auto& q) { ExcelJournalDraftsLists(q, true, parent); });
            return true;
        }
        if (menuPath == kPositionsPrint) {
            printed(TJournalKind::Drafts2, [&](auto& q) { ExcelJournalDrafts2(q, parent); });
            return true;
        }

        // The smets and positions-by-project paths ask nothing and pass this default filter and an
        // empty mark, which their statements do not read.
        DateFilterChoice filter;
        QString mark;
        if (menuPath == kNotesByProject || menuPath == kNotesByBuild || menuPath == kDraftsWithSheets ||
            menuPath == kDraftsWithoutSheets) {
            filter = AskDateFilter(parent);
            // A cancelled filter dialog still counts as handled: true is returned and nothing
            // runs.
            if (!filter.accepted)
                return true;
        } else if (menuPath == kDraftsByMark) {
            const auto typed = AskMark(parent);
            if (!typed)
                return true;
            mark = *typed;
            // A mark longer than the column holds is refused, not sent to the server.
            const int length =
                dm.Base()->columnStorage(QStringLiteral("DRAFTS")).value(QStringLiteral("MARKA")).charLength;
            if (length > 0 && mark.size() > length) {
                platform::interaction().message(
                    parent, QStringLiteral("Archive"),
                    QStringLiteral("Марка «%1» длиннее %2 символов.").arg(mark).arg(length),
                    platform::MessageIcon::Warning);
                return true;
            }
        }
        // Built only after the prompts, because it reads the filter or mark they returned.
        const TPrintStatement statement = JournalStatement(menuPath, context, filter, mark);
        std::function<void(platform::db::Query&)> journal;
        // The lambdas capture by reference. They only run inside runOver below, while parent and
        // context are still alive.
        if (menuPath == kNotesByProject || menuPath == kNotesByBuild)
            journal = [&](auto& q) {
                ExcelJournalNotes(q, 255, parent);
            };
        else if (menuPath == kSmetsActive || menuPath == kSmetsAll)
            journal = [&](auto& q) {
                ExcelJournalSmets(q, true, parent);
            };
        else if (menuPath == kDraftsWithSheets)
            journal = [&](auto& q) {
                ExcelJournalDraftsLists(q, true, parent);
            };
        else if (menuPath == kDraftsWithoutSheets)
            journal = [&](auto& q) {
                ExcelJournalDrafts(q, true, parent);
            };
        else if (menuPath == kDraftsByMark)
            journal = [&](auto& q) {
                ExcelJournalDraftsByProject(q, context.projectKind, context.projectCode, true, parent);
            };
        else
            journal = [&](auto& q) {
                ExcelJournalDrafts2(q, parent);
            };
        runOver(dm, statement, parent, journal);
    } catch (...) {
        showFailure(parent, errorText(std::current_exception()));
    }
    // True for every known path, whether it ran, was cancelled or failed.
    return true;
}
