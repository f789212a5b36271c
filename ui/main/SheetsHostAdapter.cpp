/*
 * Shows the main window to the sheets and copies windows: the window itself, its data module, and
 * the keys of its current note and current equipment drawing. The constructor registers this host
 * and the destructor unregisters it, so the registration lasts exactly as long as the object.
 */
#include "ui/main/SheetsHostAdapter.h"

#include "data/DataMod.h"
#include "ui/dialogs/SheetsWindows.h"
#include "ui/main/EditingValues.h"
#include "ui/main/MainForm.h"

namespace {

// The integer in `column` of the dataset's current row; 0 when there is none.
int currentKey(const platform::db::DataSet* ds, const QString& column) {
    // A missing, closed or empty dataset, or one without the column, gives 0.
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return 0;
    const platform::db::Field* field = ds->findField(column);
    return field ? int(field->asInteger()) : 0;
}

} // namespace

TMainSheetsHost::TMainSheetsHost(TMainForm& form)
    : m_form(form) {
    RegisterSheetsWindows(this);
}

TMainSheetsHost::~TMainSheetsHost() {
    UnregisterSheetsWindows(this);
}

QWidget* TMainSheetsHost::HostWindow() const {
    return &m_form;
}

TDM* TMainSheetsHost::DataModule() const {
    return m_form.DM();
}

int TMainSheetsHost::CurrentNoteId() const {
    // The key is read from whatever dataset the notes grid shows, a project's notes or all notes.
    return currentKey(editing::DataSetOf(m_form.View().NGrid), QStringLiteral("NOTEID"));
}

int TMainSheetsHost::CurrentEquipmentDrawingId() const {
    const TDM* dm = m_form.DM();
    // Without a data module the drawing key is 0.
    return dm ? currentKey(dm->qDraft2(), QStringLiteral("DRAFT2ID")) : 0;
}
