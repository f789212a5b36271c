/*
 * Carries the main window between browsing and editing. SetEditMode switches the commands for a
 * mode. BeginInsert and BeginEdit lock the master panels and open a record on a detail panel, and
 * LeaveEdit and PostAndLeave undo those locks and end in SetEditMode(emBrowse). All state lives in
 * the form: the mode in State(), the widgets in View(), and the commands, found by caption,
 * through MenuItem and Menu. IsEditing and CancelAll walk the same ten data sources, and
 * ShowDetails and HideDetails set the detail panels' visibility and status panel 2.
 */
#include "ui/main/MainEditing.h"

#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DetailPanel.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

using platform::db::DataSet;

TMainEditing::TMainEditing(TMainForm& form)
    : m_form(form) {}

bool TMainEditing::DetailsShown() const {
    const QAction* details = m_form.MenuItem(QStringLiteral("Показать детали элементов"));
    // A missing item counts as unchecked, so the details count as hidden.
    return details && details->isChecked();
}

void TMainEditing::SetEditMode(TEditMode mode) {
    m_form.State().EditMode = mode;
    const bool editing = mode != emBrowse;
    // Adding, changing and deleting stay within the user's rights.
    const bool full = TArchiveCore::Instance().UserRole() == urFull;
    // Example: browsing with urFull enables all three; browsing with any other role, or any
    // editing mode, leaves them off.
    for (const char16_t* item : {u"Добавить", u"Изменить", u"Удалить"})
        m_form.MenuItem(QString::fromUtf16(item))->setEnabled(!editing && full);
    for (const char16_t* item : {u"Сохранить изменения", u"Отменить изменения"})
        m_form.MenuItem(QString::fromUtf16(item))->setEnabled(editing);
    // The three menus go off as a whole; TMainCommands::IsAvailable treats an item in a disabled
    // menu as unavailable, its keys included.
    for (const char16_t* menu : {u"Отчеты", u"Справочники", u"Сервис"})
        m_form.Menu(QString::fromUtf16(menu))->setEnabled(!editing);
    const TMainView& v = m_form.View();
    // Either button may be absent, hence the null check.
    for (QPushButton* button : {v.PanelNotes->SaveButton(), v.PanelNotes->CancelButton()})
        if (button)
            button->setVisible(editing);
    // Only browsing writes status panel 1; the editing modes leave its text to the caller.
    if (!editing)
        m_form.SetStatus(1, QStringLiteral("Просмотр"));
    // Last, so that the tool buttons follow the items and menus just switched.
    m_form.Commands().SyncTools();
}

// Keeps the build and project panels from moving the master record while a record depending on it
// is open.
void TMainEditing::LockMasters(bool locked) {
    const TMainView& v = m_form.View();
    v.PanelBuild->setEnabled(!locked);
    v.PanelProjMain->setEnabled(!locked);
}

// Unlike BeginEdit it does not set the mode; the caller sets it. The masters stay locked whatever
// SafeInsert returns, and LeaveEdit or PostAndLeave release them.
bool TMainEditing::BeginInsert(DataSet* dataSet, QWidget* panel, QWidget* firstEditor) {
    LockMasters(true);
    panel->show();
    panel->setEnabled(true);
    if (firstEditor)
        firstEditor->setFocus();
    return SafeInsert(dataSet);
}

bool TMainEditing::BeginEdit(DataSet* dataSet, QWidget* panel, QWidget* listControl) {
    SetEditMode(emChange);
    LockMasters(true);
    panel->show();
    panel->setEnabled(true);
    panel->setFocus();
    // The list is disabled so that its current row, the record being edited, cannot change.
    if (listControl)
        listControl->setEnabled(false);
    return SafeEditWithDetails(dataSet);
}

// Also re-enables the notebook and the projects grid, which BeginInsert and BeginEdit do not touch
// themselves.
void TMainEditing::LeaveEdit(DataSet* dataSet, QWidget* panel, QWidget* listControl) {
    const TMainView& v = m_form.View();
    v.Notebook->setEnabled(true);
    v.PanelBuild->setEnabled(true);
    panel->setEnabled(false);
    // With details shown the panel stays visible but disabled, so the record is still shown
    // without being editable.
    if (!DetailsShown())
        panel->hide();
    // dataSet may be null, and a record no longer in edit state is left alone.
    if (dataSet && dataSet->isEditing())
        SafeCancelWithDetails(dataSet);
    v.PanelProjMain->setEnabled(true);
    v.PrjGrid->setEnabled(true);
    if (listControl) {
        listControl->setEnabled(true);
        listControl->setFocus();
    }
    SetEditMode(emBrowse);
}

bool TMainEditing::PostAndLeave(DataSet* dataSet, QWidget* panel, const QString& keyField,
                                QWidget* listControl) {
    // A dataset not in edit state skips posting and only leaves the editing state of the window.
    if (dataSet->isEditing()) {
        // Example: an empty keyField with fields ID and NAME gives ID; an empty keyField on a
        // dataset with no fields stays empty.
        const QString key =
            !keyField.isEmpty() || dataSet->fieldCount() == 0 ? keyField : dataSet->field(0)->fieldName();
        QString error;
        // On failure nothing below runs, so the panel, the locks and the mode stay as BeginInsert
        // or BeginEdit left them.
        if (!PostAndLocate(dataSet, key, &error)) {
            // Nothing is lost: the record keeps what was typed and the
            // window stays in its mode, so that the clerk can correct it
            // and save again, or cancel.
            if (!error.isEmpty())
                ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"), error);
            return false;
        }
    }
    const TMainView& v = m_form.View();
    panel->setEnabled(false);
    if (listControl) {
        listControl->setEnabled(true);
        listControl->setFocus();
    }
    v.Notebook->setEnabled(true);
    v.PanelBuild->setEnabled(true);
    v.PanelProjMain->setEnabled(true);
    v.PrjGrid->setEnabled(true);
    SetEditMode(emBrowse);
    // Unlike LeaveEdit, which hides only its own panel, this hides every detail panel and sets
    // status panel 2 to "Кратко".
    if (!DetailsShown())
        HideDetails();
    return true;
}

// Returns false only for a TrDBGrid whose dataset is open and not empty; any other widget, a
// closed dataset or an empty one shows the message and returns true, so callers stop on true.
bool TMainEditing::NeedRow(QWidget* grid) {
    auto* dbGrid = qobject_cast<TrDBGrid*>(grid);
    const DataSet* ds = dbGrid ? dbGrid->dataModel()->dataSet() : nullptr;
    if (ds && ds->isActive() && !ds->isEmpty())
        return false;
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(),
                                    QStringLiteral("Выберите документ!"), platform::MessageIcon::Information);
    return true;
}

bool TMainEditing::IsEditing() const {
    const TMainView& v = m_form.View();
    // A null source, or a source without a dataset, is skipped.
    for (const platform::db::DataSource* source :
         {v.DSPrj, v.DSNote, v.DSSmet, v.DSDraft, v.DSLists, v.DSDraftNo, v.DSProtocols, v.DSPos, v.DSLetVh,
          v.DSLetIsh}) {
        const DataSet* ds = source ? source->dataSet() : nullptr;
        if (ds && ds->isEditing())
            return true;
    }
    return false;
}

void TMainEditing::CancelAll() {
    const TMainView& v = m_form.View();
    for (const platform::db::DataSource* source :
         {v.DSPrj, v.DSNote, v.DSSmet, v.DSDraft, v.DSLists, v.DSDraftNo, v.DSProtocols, v.DSPos, v.DSLetVh,
          v.DSLetIsh}) {
        DataSet* ds = source ? source->dataSet() : nullptr;
        if (ds && ds->isEditing())
            SafeCancelWithDetails(ds);
    }
}

void TMainEditing::RebindPanel(TDetailPanel* panel, QWidget* grid) {
    auto* dbGrid = qobject_cast<TrDBGrid*>(grid);
    // Does nothing when panel is null or grid is not a TrDBGrid.
    if (panel && dbGrid)
        panel->Rebind(dbGrid->dataSource());
}

void TMainEditing::ShowDetails() {
    const TMainView& v = m_form.View();
    // Example: for ekList the lists and positions panels show and both drafts panels hide; for
    // ekDraft2 drafts 1 and 2 show and positions hides; any other kind shows drafts 1 and
    // positions.
    const int kind = m_form.CurrentKind();
    m_form.SetStatus(2, QStringLiteral("Подробно"));
    // Each panel is rebound to its grid's data source before it is shown.
    RebindPanel(v.PanelNotes, v.NGrid);
    v.PanelNotes->show();
    RebindPanel(v.PanelSmets, v.SGrid);
    v.PanelSmets->show();
    v.PanelLists->setVisible(kind == ekList);
    v.PanelDrafts1->setVisible(kind != ekList);
    v.PanelDrafts2->setVisible(kind == ekDraft2);
    v.PanelPos->setVisible(kind != ekDraft2);
    RebindPanel(v.PanelISH, v.LetIshGrid);
    v.PanelISH->show();
    RebindPanel(v.PanelVH, v.LetVhGrid);
    v.PanelVH->show();
    v.PanelProt->show();
}

void TMainEditing::HideDetails() {
    const TMainView& v = m_form.View();
    m_form.SetStatus(2, QStringLiteral("Кратко"));
    for (TDetailPanel* panel : v.DetailPanels())
        panel->hide();
}
