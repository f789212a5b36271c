/*
 * Implements the two exported entry points. StandardReport checks the dataset, asks the user for
 * fields through TPrePrintForm, looks each chosen name up in the dataset and runs a TStdReport on
 * them. ShowPreviewForm passes the host's printer object to the library, attaches the report to
 * the controller and opens the preview. Both catch every exception, show it through showError and
 * return false.
 */
#include "Folivo.h"

#include "Library.h"
#include "PrePrintForm.h"
#include "PrviewFrm.h"
#include "StdReport.h"

#include "db/DataSet.h"
#include "desktop/Interaction.h"
#include "print/ReportEngine.h"

#include <QPointer>

using namespace folivo;

namespace {

// The field choice while StandardReport runs.
QPointer<TPrePrintForm> g_choice;

} // namespace

extern "C" FOLIVO_EXPORT bool StandardReport(platform::db::DataSet* dataSet, const QString* title) {
    try {
        // A null title gives an empty one. The title is cut before the dataset is checked.
        const QString shownTitle = title ? title->left(255) : QString();
        // A closed or empty dataset returns false before any dialog is shown.
        if (!dataSet || !dataSet->isActive() || dataSet->isEmpty())
            return false;
        TPrePrintForm form;
        g_choice = &form;
        form.Fill(*dataSet);
        if (platform::interaction().execDialog(&form) != QDialog::Accepted)
            return false;
        const QStringList names = form.ChosenNames();
        if (names.isEmpty())
            return false;
        QList<platform::db::Field*> fields;
        // Fields follow the order of the chosen list, so the user's ordering becomes the column
        // order.
        for (const QString& name : names)
            fields << dataSet->fieldByName(name);
        TStdReport report(dataSet, fields, shownTitle);
        report.Run();
        return true;
    } catch (...) {
        // Errors from the dialog, the lookup or the report all end here; a silent abort shows
        // nothing.
        showError(std::current_exception());
        return false;
    }
}

extern "C" FOLIVO_EXPORT bool ShowPreviewForm(platform::print::TPrevRep* controller,
                                              platform::print::TBandedReport* report,
                                              platform::print::TPrinterObject* printer) {
    try {
        // The printer is set even when the controller is null.
        setLibraryPrinter(printer);
        if (controller)
            controller->Report = report;
        ShowPreview(controller,
                    QStringLiteral("Просмотр отчета : ") + (report ? report->title() : QString()));
        return true;
    } catch (...) {
        showError(std::current_exception());
        return false;
    }
}
