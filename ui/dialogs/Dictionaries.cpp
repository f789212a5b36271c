/*
 * Opens the dictionary windows modally, either to browse them or in selection mode, and hands back
 * the chosen key and name. Each function builds its form inside `run`, so any exception thrown
 * while the form is built or shown becomes the error window under that function's own text, and
 * the caller never sees a throw. The forms live on the lambda's stack and are freed when it
 * returns. The selection functions write their outputs and their flag only inside the lambda after
 * an Accepted result, so a failure or a cancel leaves both untouched.
 */
#include "ui/dialogs/Dictionaries.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/BuildFrm.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/GipForm.h"
#include "ui/dialogs/OrganizationForm.h"
#include "ui/dialogs/OtdelForm.h"
#include "ui/dialogs/SotrudForm.h"

#include <QPushButton>

#include <functional>

namespace {

// Runs the making and showing of a dictionary window; a failure goes to the
// error window under `text`.
bool run(const QString& text, const std::function<void()>& work) {
    // Every exception type is caught here, the silent abort included. The result is true only when
    // `work` ran to its end.
    try {
        work();
        return true;
    } catch (...) {
        ShowErrorWindow(QStringLiteral("Archive"), text, ErrorMessage(std::current_exception()));
        return false;
    }
}

// Only QDialog::Accepted counts as a choice; any other result of the interaction service means
// none.
bool accepted(QDialog& dialog) {
    return platform::interaction().execDialog(&dialog) == QDialog::Accepted;
}

} // namespace

void ShowEmployees(QWidget* parent, TDM& dm) {
    run(QStringLiteral("Произошла ошибка в справочнике сотрудников"), [&] {
        TSotrudForm form(dm.SprBase(), parent);
        platform::interaction().execDialog(&form);
    });
}

void ShowDepartments(QWidget* parent, TDM& dm) {
    run(QStringLiteral("Произошла ошибка в справочнике отделов"), [&] {
        TOtdelForm form(dm.SprBase(), parent);
        platform::interaction().execDialog(&form);
    });
}

void ShowGips(QWidget* parent, TDM& dm) {
    run(QStringLiteral("Произошла ошибка в справочнике ГИПов"), [&] {
        TGipForm form(dm.SprBase(), parent);
        // The GIP browser is the only one of the four that has its editing menu switched on before
        // it is shown.
        form.SetEditingMenuEnabled(true);
        platform::interaction().execDialog(&form);
    });
}

void ShowOrganizations(QWidget* parent, TDM& dm) {
    run(QStringLiteral("Произошла ошибка в справочнике организаций"), [&] {
        // Organizations are read through Base(), while the other dictionaries use SprBase().
        TOrganizationForm form(dm.Base(), parent);
        platform::interaction().execDialog(&form);
    });
}

int ChooseBuild(QWidget* parent, TRQuery* builds) {
    // 0 is the "nothing chosen" result; it is also returned when the window fails to open.
    int buildId = 0;
    run(QStringLiteral("Произошла ошибка в форме выбора стройки"), [&] {
        TBuildFrm form(parent);
        // The window browses the caller's own dataset, so the row it leaves current stays current
        // after it closes.
        form.DS->setDataSet(builds);
        if (accepted(form))
            buildId = form.CurrentBuildId();
    });
    return buildId;
}

bool SelectGip(QWidget* parent, TDM& dm, int& gipId) {
    // Set only after acceptance, so a cancel or an exception returns false and leaves gipId as the
    // caller passed it.
    bool chosen = false;
    run(QStringLiteral("Произошла ошибка в форме выбора ГИПа"), [&] {
        TGipForm form(dm.SprBase(), parent);
        form.SetSelectionMode(true);
        if (accepted(form)) {
            gipId = form.CurrentGipId();
            chosen = true;
        }
    });
    return chosen;
}

bool SelectOtdel(QWidget* parent, TDM& dm, int& otdelId) {
    bool chosen = false;
    run(QStringLiteral("Произошла ошибка в форме выбора отдела"), [&] {
        TOtdelForm form(dm.SprBase(), parent);
        form.SetSelectionMode(true);
        // On acceptance, the current row's key replaces the department the caller passed in.
        if (accepted(form)) {
            otdelId = form.CurrentOtdelId();
            chosen = true;
        }
    });
    return chosen;
}

bool SelectSotrud(QWidget* parent, TDM& dm, int& sotrId, QString& fio) {
    bool chosen = false;
    run(QStringLiteral("Произошла ошибка в форме выбора сотрудника"), [&] {
        TSotrudForm form(dm.SprBase(), parent);
        form.SetSelectionMode(true);
        // Both the key and the FIO come from the same current row, and both are written only on
        // acceptance.
        if (accepted(form)) {
            sotrId = form.CurrentSotrId();
            fio = form.CurrentFio();
            chosen = true;
        }
    });
    return chosen;
}

bool SelectOrganization(QWidget* parent, TDM& dm, int& id, QString& name) {
    bool chosen = false;
    run(QStringLiteral("Произошла ошибка в форме выбора организации"), [&] {
        TOrganizationForm form(dm.Base(), parent);
        form.SetSelectionMode(true);
        if (accepted(form)) {
            // The id and name are read from the form's current row.
            id = form.CurrentId();
            name = form.CurrentName();
            chosen = true;
        }
    });
    return chosen;
}
