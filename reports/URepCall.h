#pragma once

// The journals computed by stored procedures of the archive database: the
// journals of explanatory notes, estimates, drawing sets and equipment
// drawings, and the estimates of one project. Each asks its parameters in
// the parameter form, turns them into a statement
// "select * from PROCEDURE ( arguments ) " and hands the statement's rows
// to the output step: an .xlsx file opened in the desktop.

#include "reports/InPrm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;
class TDM;

enum class TProcJournal { Notes, Smets, Drafts, Drafts2, SmetsByProject };

// The procedure and the form's caption of a journal.
QString JournalProcedure(TProcJournal journal);
QString JournalCaption(TProcJournal journal);

// The parameters a journal asks (the estimates of a project: one choice).
void FillJournalParams(TProcJournal journal, TInputParams& params);

// The statement for the values in `params`; dates as 'YYYY-MM-DD'. For the
// estimates of a project `projId` is the project's PROJID.
QString JournalStatement(TProcJournal journal, const TInputParams& params, int projId = 0);

// What the output step writes: a caption and date over the column names and
// the rows.
struct TJournalTable {
    QString caption;
    QDate date;
    QStringList columns;
    QList<QVariantList> rows;
};

// The statement's rows as a table (the statement runs in the archive database).
TJournalTable FetchJournal(TDM& dm, const QString& statement, const QString& caption);

// Writes a table into an .xlsx file; false with `error` set when it cannot.
using TJournalWriter = std::function<bool(const TJournalTable& table, const QString& path, QString* error)>;
// The writer in force: the spreadsheet of WriteProcJournalBook unless a test sets another.
void SetJournalWriter(TJournalWriter writer);
const TJournalWriter& JournalWriter();

// The whole command: the form, the statement, the rows, the file opened in
// the desktop. `projId` for the estimates of a project (0: none chosen,
// "Выберите стройку и проект!"). Never throws; failures end in the error
// window. Returns the file written, or empty.
QString RunProcJournal(QWidget* parent, TDM& dm, TProcJournal journal, int projId = 0);
