/*
 * Runs the journals computed by stored procedures. It fills the parameter list, shows the
 * parameter form, turns the values into a select from the procedure, reads the rows into a table
 * and hands that table to the writer in force. The writer lives in a function-local static that
 * starts as WriteProcJournalBook and can be replaced with SetJournalWriter; RunProcJournal reads
 * it twice, once to check it is set and once to call it. The parameter names P1 to P7 link
 * FillJournalParams to JournalStatement, which looks the items up by name and passes their values
 * in a fixed order. RunProcJournal catches every exception and returns an empty path for a cancel,
 * a missing project and a failure alike.
 */
#include "reports/URepCall.h"

#include "app/Clock.h"
#include "reports/ArchiveReports.h"
#include "reports/InPrmFrm.h"
#include "reports/ProcJournalBook.h"

#include "data/DataMod.h"
#include "db/Field.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "desktop/SafeApplication.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

// A function-local static created on first use, so the default writer is in place before any call
// to SetJournalWriter or JournalWriter.
TJournalWriter& writerSlot() {
    static TJournalWriter writer = WriteProcJournalBook;
    return writer;
}

// A missing item, or one without a valid date, gives an empty string, so the procedure then
// receives ''.
QString isoDate(const TInputParam* item) {
    const std::optional<QDate> date = item ? item->DateValue() : std::nullopt;
    return date ? date->toString(Qt::ISODate) : QString();
}

// A missing item and an item without an integer value both give "0", so every argument slot is
// filled.
QString integerText(const TInputParam* item) {
    if (!item)
        return QStringLiteral("0");
    return QString::number(item->IntegerValue().value_or(0));
}

} // namespace

// An enum value outside these cases gives an empty name.
QString JournalProcedure(TProcJournal journal) {
    switch (journal) {
    case TProcJournal::Notes:
        return QStringLiteral("PRN_NOTES_J");
    case TProcJournal::Smets:
        return QStringLiteral("PRN_SMETS_J");
    case TProcJournal::Drafts:
        return QStringLiteral("PRN_DRAFTS_J");
    case TProcJournal::Drafts2:
        return QStringLiteral("PRN_DRAFTS2_J");
    case TProcJournal::SmetsByProject:
        return QStringLiteral("PRN_SMET_BY_PROJ");
    }
    return QString();
}

QString JournalCaption(TProcJournal journal) {
    switch (journal) {
    case TProcJournal::Notes:
        return QStringLiteral("Печать журнала записок");
    case TProcJournal::Smets:
        return QStringLiteral("Печать журнала смет");
    case TProcJournal::Drafts:
        return QStringLiteral("Печать журнала чертежей");
    case TProcJournal::Drafts2:
        return QStringLiteral("Печать журнала чертежей Н.О.");
    case TProcJournal::SmetsByProject:
        return QStringLiteral("Сметы по проекту");
    }
    return QString();
}

// The estimates of a project take only the choice P1 and return early. The other journals take P1
// to P6, and the drawing-set journal also takes P7.
void FillJournalParams(TProcJournal journal, TInputParams& params) {
    if (journal == TProcJournal::SmetsByProject) {
        params.Add(ikChoice, QStringLiteral("P1"), false, 0, 25, QString(), QString(),
                   QStringLiteral("Печать;Все сметы;Действующие;"));
        return;
    }
    params.Add(ikYesNo, QStringLiteral("P1"), true, 0, 25, QString(), QString(),
               QStringLiteral("По инв. номерам"));
    params.Add(ikInteger, QStringLiteral("P2"), false, 0, 10, QString(), QStringLiteral("0"),
               QStringLiteral("c"));
    params.Add(ikInteger, QStringLiteral("P3"), true, 0, 10, QString(), QStringLiteral("0"),
               QStringLiteral("по"));
    params.Add(ikYesNo, QStringLiteral("P4"), false, 0, 25, QString(), QString(),
               QStringLiteral("За период"));
    // Both ends of the period start as today, joined into one "from;to" text.
    const QString today = TInputParam::DateText(QDate::currentDate());
    params.AddDatePair(QStringLiteral("P5"), QStringLiteral("P6"), 6, today + u';' + today,
                       QStringLiteral("период "), QStringLiteral("Период должен быть непустым!"));
    if (journal == TProcJournal::Drafts)
        params.Add(ikYesNo, QStringLiteral("P7"), false, 0, 25, QString(), QString(),
                   QStringLiteral("Исключить листы"));
}

// Builds the procedure call as text: each argument is formatted and concatenated here, so the
// order below is the procedure's argument order.
QString JournalStatement(TProcJournal journal, const TInputParams& params, int projId) {
    const QString head = QStringLiteral("select * from ") + JournalProcedure(journal) + QStringLiteral(" ( ");
    if (journal == TProcJournal::SmetsByProject) {
        const TInputParam* choice = params.ItemByName(QStringLiteral("P1"));
        // The state of P1 becomes the second argument after the project id; without a P1 item it
        // is 0.
        return head + QString::number(projId) + QStringLiteral(", ") +
               QString::number(choice ? choice->State() : 0) + QStringLiteral(" ) ");
    }
    QString arguments;
    // P1 to P3 come first; for the drawing-set journal P7 follows, then P4 and the two dates.
    // Example with P1..P3 = 1, 5, 9, P7 = 1 and P4 = 0: "select * from PRN_DRAFTS_J ( 1, 5, 9, 1,
    // 0, 'from', 'to') ".
    for (const char* name : {"P1", "P2", "P3"})
        arguments += integerText(params.ItemByName(QLatin1String(name))) + QStringLiteral(", ");
    if (journal == TProcJournal::Drafts)
        arguments += integerText(params.ItemByName(QStringLiteral("P7"))) + QStringLiteral(", ");
    arguments += integerText(params.ItemByName(QStringLiteral("P4"))) + QStringLiteral(", ");
    arguments += u'\'' + isoDate(params.ItemByName(QStringLiteral("P5"))) + QStringLiteral("', '") +
                 isoDate(params.ItemByName(QStringLiteral("P6"))) + QStringLiteral("') ");
    return head + arguments;
}

// Reads everything into memory: column names from the open query's fields, then each row's values
// in field order until eof.
TJournalTable FetchJournal(TDM& dm, const QString& statement, const QString& caption) {
    TJournalTable table;
    table.caption = caption;
    table.date = CurrentDate();
    // Runs on dm.Base(). Exceptions from open() propagate, and RunProcJournal catches them.
    platform::db::Query q(dm.Base());
    q.setSql(statement);
    q.open();
    const int count = q.fieldCount();
    for (int i = 0; i < count; ++i)
        table.columns << q.field(i)->fieldName();
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << q.field(i)->value();
        table.rows << row;
    }
    q.close();
    return table;
}

// Replaces the writer for all later RunProcJournal calls. An empty function makes RunProcJournal
// report a failure instead of writing.
void SetJournalWriter(TJournalWriter writer) {
    writerSlot() = std::move(writer);
}

const TJournalWriter& JournalWriter() {
    return writerSlot();
}

QString RunProcJournal(QWidget* parent, TDM& dm, TProcJournal journal, int projId) {
    const QString caption = JournalCaption(journal);
    try {
        // Checked before the form opens, so no parameters are asked when no project is chosen.
        if (journal == TProcJournal::SmetsByProject && projId <= 0) {
            platform::interaction().message(parent, QGuiApplication::applicationDisplayName(),
                                            QStringLiteral("Выберите стройку и проект!"),
                                            platform::MessageIcon::Information);
            return QString();
        }
        TInputParams params;
        FillJournalParams(journal, params);
        // A cancelled form returns empty without any message.
        if (!ShowInputParams(parent, params, caption))
            return QString();
        const QString statement = JournalStatement(journal, params, projId);
        const TJournalTable table = FetchJournal(dm, statement, caption);

        if (!JournalWriter())
            throw std::runtime_error("no spreadsheet writer is set");
        // The folder is made on each run if it is missing; mkpath also succeeds when the folder
        // already exists.
        const QString folder = JournalFolder();
        if (!QDir().mkpath(folder))
            throw std::runtime_error(QStringLiteral("не удалось создать папку %1").arg(folder).toStdString());
        // The name joins the procedure and the current time down to milliseconds, for example
        // PRN_NOTES_J_yyyyMMdd_HHmmsszzz.xlsx, so two runs within the same second still get
        // different files.
        const QString path = QDir(folder).filePath(
            JournalProcedure(journal) + CurrentDateTime().toString(QStringLiteral("_yyyyMMdd_HHmmsszzz")) +
            QStringLiteral(".xlsx"));
        QString error;
        // A writer failure is shown with the writer's own text and returns empty. The file is
        // opened in the desktop only on success.
        if (!JournalWriter()(table, path, &error)) {
            platform::interaction().showError(parent, {caption, QStringLiteral("Журнал не записан!"), error});
            return QString();
        }
        platform::interaction().openPath(path);
        return path;
    } catch (...) {
        platform::interaction().showError(parent, {caption, QStringLiteral("Журнал не построен!"),
                                                   platform::exceptionText(std::current_exception())});
        return QString();
    }
}
