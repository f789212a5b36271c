#pragma once

// The journals of the main window's "Отчеты" menu, by menu path: each asks
// its condition (the date filter, the mark prompt or the print setup dialog),
// makes its statement with every value bound, opens it on the archive
// database and runs its journal. A cancelled or closed dialog does nothing;
// a failure is shown in the error window.
//
// The date filter: "Все" sets no date condition; otherwise DATA lies between
// the two dates, both included, and an empty date leaves that end open.

#include "ui/dialogs/DateFltFrm.h"
#include "ui/dialogs/PrnSetupFrm.h"

#include <QString>
#include <QStringList>

class QWidget;
class TDM;

// The build and project current in the main window.
struct TJournalContext {
    int buildId = 0;
    int projectId = 0;
    QString projectKind; // the project's PKIND
    QString projectCode; // the project's code (PKEY)
};

// The menu paths this module serves ("Записки по .../проекту", ...).
QStringList JournalMenuPaths();

// The statement of a path that needs no print setup dialog, for the filter
// or mark given (each path reads what it needs). Empty Sql for a path that
// takes its statement from the print setup dialog, or an unknown one.
TPrintStatement JournalStatement(const QString& menuPath, const TJournalContext& context,
                                 const DateFilterChoice& filter, const QString& mark = QString());

// Runs the journal of a menu path. False for a path this module does not know.
bool RunJournalCommand(TDM& dm, const QString& menuPath, const TJournalContext& context, QWidget* parent);
