/*
 * Adds, saves and cancels outgoing (LETTERISH) and incoming (LETTERVH) letters in the main
 * window's letter grids and panels, and fills a letter's department, organization and object from
 * the choice dialogs. The constructor puts its Add/Save/Cancel methods into the form's command
 * hooks and connects the panels' choice buttons. An add puts the grid's data set into insert with
 * defaults taken from the current build of qBuilds; a save then checks the object code and the
 * date, writes the object fields, settles the number and key, and posts through the form. The year
 * of new letters lives in the form's state and is kept per direction by TakeYear.
 */
#include "ui/main/LetterEditing.h"

#include "app/ArchiveApplication.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/EditingValues.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "widgets/DBWidgets.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using editing::CurrentValue;
using editing::DataSetOf;
using platform::db::DataSet;
using platform::db::DataSetState;

namespace {

// Reads a date field of the current row as a QDate: a null value gives an invalid date, which the
// save methods treat as "no date", and a date-time value is cut to its date part.
QDate dateOf(const DataSet* ds, const QString& field) {
    const QVariant value = CurrentValue(ds, field);
    if (value.isNull())
        return QDate();
    return value.userType() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}

// Writes a field only while the data set is in edit or insert; a null data set or one in browse is
// left alone, so the choice dialogs and the add defaults cannot start or break an edit.
void setIfEditing(DataSet* ds, const QString& field, const QVariant& value) {
    if (ds && ds->isEditing())
        ds->fieldByName(field)->setValue(value);
}

} // namespace

// The form is the QObject parent, so this object is deleted with it; the hooks and button lambdas
// capture this and stay valid only while the form lives.
TLetterEditing::TLetterEditing(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    TCommandHooks& hooks = form.Hooks();
    hooks.AddLetterOut = [this] {
        AddLetterOut();
    };
    hooks.AddLetterIn = [this] {
        AddLetterIn();
    };
    hooks.SaveLetterOut = [this] {
        SaveLetterOut();
    };
    hooks.SaveLetterIn = [this] {
        SaveLetterIn();
    };
    hooks.CancelLetterOut = [this] {
        CancelLetterOut();
    };

    const TMainView& v = form.View();
    // Each choice button runs its work through TDocumentEditing::Guarded rather than calling it
    // directly.
    auto bind = [this](QToolButton* button, std::function<void()> work) {
        connect(button, &QToolButton::clicked, this, [work] { TDocumentEditing::Guarded(work); });
    };
    bind(v.PanelISH->ShifrPodrBtn, [this] { ChooseDepartment(); });
    bind(v.PanelISH->OrganizationBtn, [this] { ChooseOrganization(true); });
    bind(v.PanelVH->OrganizationBtn, [this] { ChooseOrganization(false); });
    bind(v.PanelISH->ShifrNomBtn, [this] { ChooseObject(true); });
    bind(v.PanelVH->ShifrNomBtn, [this] { ChooseObject(false); });
}

// For example, number 15 and year Y give "Номер письма 15 за Y год уже занят!".
QString TLetterEditing::NumberTakenMessage(int number, int year) {
    return QStringLiteral("Номер письма %1 за %2 год уже занят!").arg(number).arg(year);
}

// Information box titled with the application's display name; ErrorDialog below differs only in
// its Critical icon.
void TLetterEditing::Message(const QString& text) {
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

void TLetterEditing::ErrorDialog(const QString& text) {
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Critical);
}

// Save and Cancel exist only on the outgoing panel; the incoming panel's buttons are never shown
// or hidden here.
void TLetterEditing::ShowLetterButtons(bool shown) {
    const TMainView& v = m_form.View();
    v.PanelISH->SaveBtn->setVisible(shown);
    v.PanelISH->CancelBtn->setVisible(shown);
}

// The year is taken by reference from the form's state, with takenIn recording the calendar year
// in which it was last reset. A year of 0 becomes the current year Y. A year set elsewhere to Y-1
// is kept while takenIn is still Y, and both are reset to the new year once Today() moves past the
// year recorded in takenIn.
int TLetterEditing::TakeYear(int& year, int& takenIn) {
    const int current = m_form.Today().year();
    // A program left running over New Year starts the new year's letters.
    if (year == 0 || takenIn != current) {
        year = current;
        takenIn = current;
    }
    return year;
}

int TLetterEditing::LetterOutYear() {
    return TakeYear(m_form.State().LetterOutYear, m_outYearTakenIn);
}

int TLetterEditing::LetterInYear() {
    return TakeYear(m_form.State().LetterInYear, m_inYearTakenIn);
}

// Uses a Firebird/InterBase generator: GEN_ID(name, 1) increments it and returns the new value, so
// each call uses up one key even if the letter is never posted.
int TLetterEditing::NewKey(const char* generator) {
    auto q = m_form.DM()->NewArchiveQuery(
        QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(generator)));
    q->open();
    const int key = int(q->field(0)->asInteger());
    q->close();
    return key;
}

// Looks for another letter of the same book with this number inside the year. The dates are
// checked as the half-open range from 1 January of the year up to 1 January of the next year, so a
// date-time late on 31 December still counts. The letter's own id is excluded, so a letter saved
// again with an unchanged number is not reported as a clash.
bool TLetterEditing::NumberTaken(bool outgoing, int number, int year, int letterId) {
    const QString sql = outgoing
                            ? QStringLiteral("SELECT FIRST 1 1 FROM LETTERISH WHERE INVNUM = :N AND "
                                             "DATA >= :D1 AND DATA < :D2 AND LETID <> :ID")
                            : QStringLiteral("SELECT FIRST 1 1 FROM LETTERVH WHERE INVNUM = :N AND "
                                             "DATE_RECIVE >= :D1 AND DATE_RECIVE < :D2 AND LETVHID <> :ID");
    auto q = m_form.DM()->NewArchiveQuery(sql);
    q->paramByName(QStringLiteral("N")).setValue(number);
    q->paramByName(QStringLiteral("D1")).setValue(QDate(year, 1, 1));
    q->paramByName(QStringLiteral("D2")).setValue(QDate(year + 1, 1, 1));
    q->paramByName(QStringLiteral("ID")).setValue(letterId);
    q->open();
    const bool taken = !q->isEmpty();
    q->close();
    return taken;
}

// Returns the build id of the object code typed in the editor, or 0 on failure after an error box
// and a focus move back to the editor. The text is trimmed first, so " 702 " is read as 702. *bkey
// is written only on success.
int TLetterEditing::CheckObject(QWidget* editor, const QString& editorText, int* bkey) {
    bool isNumber = false;
    const int key = editorText.trimmed().toInt(&isNumber);
    if (!isNumber) {
        ErrorDialog(QStringLiteral("Код объекта должен быть целым числом!"));
        editor->setFocus();
        return 0;
    }
    // BuildIdByKey returning 0 is taken to mean that no object has this code.
    const int buildId = m_form.DM()->BuildIdByKey(key);
    if (buildId == 0) {
        ErrorDialog(QStringLiteral("Объекта с таким кодом не существует!"));
        editor->setFocus();
        return 0;
    }
    *bkey = key;
    return buildId;
}

// Pushes the values still held in the editors into the data set's fields before they are read. An
// Abort fails silently, a database Error is shown in the error window, and a null source counts as
// success.
bool TLetterEditing::FlushEditors(platform::db::DataSource* source) {
    try {
        if (source)
            source->dataEvent(platform::db::DataEvent::UpdateData, nullptr, 0, 0);
        return true;
    } catch (const platform::db::Abort&) {
        return false;
    } catch (const platform::db::Error& e) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"), e.message());
        return false;
    }
}

// ---------------------------------------------------------------------- add

void TLetterEditing::AddLetterOut() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    // Buttons are shown first, so every failure path below must hide them again.
    ShowLetterButtons(true);
    m_form.SetEditMode(emAdd);
    m_form.Editing().RebindPanel(v.PanelISH, v.LetIshGrid);
    DataSet* letters = DataSetOf(v.LetIshGrid);
    // When the insert cannot start, LeaveEdit restores the panel and grid; without any data set
    // only the edit mode is put back.
    if (!letters || !m_form.BeginInsert(letters, v.PanelISH, v.PanelISH->Ispolnit)) {
        if (letters)
            m_form.LeaveEdit(letters, v.PanelISH, v.LetIshGrid);
        else
            m_form.SetEditMode(emBrowse);
        ShowLetterButtons(false);
        return;
    }
    const int year = LetterOutYear();
    dm->CopyMasterKey(dm->qBuilds(), letters, QStringLiteral("BUILDID"));
    setIfEditing(letters, QStringLiteral("SHIFRNOM"), CurrentValue(dm->qBuilds(), QStringLiteral("BKEY")));
    const QDate today = m_form.Today();
    // A letter added for a year other than the current one is dated 1 January of that year,
    // otherwise it is dated today.
    const QDate date = year != today.year() ? QDate(year, 1, 1) : today;
    setIfEditing(letters, QStringLiteral("DATA"), date);
    // This number is only a proposal; SaveLetterOut takes the number again for the year of the
    // date that is finally entered.
    setIfEditing(letters, QStringLiteral("INVNUM"), dm->NextLetterNumber(TLetterBook::Outgoing, year));
    // The grid and the building panel are locked during the edit, and the project panel stays
    // usable only in the "show all" letters view.
    v.LetIshGrid->setEnabled(false);
    const bool all = m_form.Pages().LettersOutShowAll();
    v.PanelProjMain->setEnabled(all);
    v.PrjGrid->setEnabled(all);
    v.PanelBuild->setEnabled(false);
}

// Does the same as AddLetterOut for the incoming book, with SHIFRNOM_VH and DATE_RECIVE, and with
// no Save/Cancel buttons to show.
void TLetterEditing::AddLetterIn() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    m_form.SetEditMode(emAdd);
    m_form.Editing().RebindPanel(v.PanelVH, v.LetVhGrid);
    DataSet* letters = DataSetOf(v.LetVhGrid);
    if (!letters || !m_form.BeginInsert(letters, v.PanelVH, v.PanelVH->IndexDoc)) {
        if (letters)
            m_form.LeaveEdit(letters, v.PanelVH, v.LetVhGrid);
        else
            m_form.SetEditMode(emBrowse);
        return;
    }
    const int year = LetterInYear();
    dm->CopyMasterKey(dm->qBuilds(), letters, QStringLiteral("BUILDID"));
    setIfEditing(letters, QStringLiteral("SHIFRNOM_VH"), CurrentValue(dm->qBuilds(), QStringLiteral("BKEY")));
    const QDate today = m_form.Today();
    const QDate date = year != today.year() ? QDate(year, 1, 1) : today;
    setIfEditing(letters, QStringLiteral("DATE_RECIVE"), date);
    setIfEditing(letters, QStringLiteral("INVNUM"), dm->NextLetterNumber(TLetterBook::Incoming, year));
    v.LetVhGrid->setEnabled(false);
    const bool all = m_form.Pages().LettersInShowAll();
    v.PanelProjMain->setEnabled(all);
    v.PrjGrid->setEnabled(all);
    v.PanelBuild->setEnabled(false);
}

// --------------------------------------------------------------------- save

bool TLetterEditing::SaveLetterOut() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    DataSet* letters = DataSetOf(v.LetIshGrid);
    if (!letters)
        return false;
    // Without a pending edit there is nothing to check, so the form's post-and-leave alone decides
    // the result.
    if (!letters->isEditing()) {
        const bool saved = m_form.PostAndLeave(letters, v.PanelISH, QStringLiteral("LETID"), v.LetIshGrid);
        if (saved)
            ShowLetterButtons(false);
        return saved;
    }
    const bool adding = letters->state() == DataSetState::Insert;
    int bkey = 0;
    // The object code is checked before the flush, and the date is read only after it, because the
    // flush is what moves the typed date into the field.
    const int buildId = CheckObject(v.PanelISH->ShifrNom, v.PanelISH->ShifrNom->text(), &bkey);
    if (buildId == 0 || !FlushEditors(v.LetIshGrid->dataSource()))
        return false;
    const QDate date = dateOf(letters, QStringLiteral("DATA"));
    if (!date.isValid()) {
        ErrorDialog(QStringLiteral("Укажите дату письма!"));
        v.PanelISH->Data->setFocus();
        return false;
    }
    letters->fieldByName(QStringLiteral("SHIFRNOM"))->setAsInteger(bkey);
    letters->fieldByName(QStringLiteral("BUILDID"))->setAsInteger(buildId);
    // A new letter's number depends on the year of its date: a date moved into another year gets
    // the next number of that year. A key already present is kept, and only a null LETID takes a
    // fresh generator value.
    if (adding) {
        // The number of the letter's own year, taken again now.
        letters->fieldByName(QStringLiteral("INVNUM"))
            ->setAsInteger(dm->NextLetterNumber(TLetterBook::Outgoing, date.year()));
        if (CurrentValue(letters, QStringLiteral("LETID")).isNull())
            letters->fieldByName(QStringLiteral("LETID"))->setAsInteger(NewKey("GEN_LETTERISH_ID"));
    } else {
        // An edited letter keeps its typed number, but that number must not be used by another
        // letter of the same year.
        const int number = editing::CurrentInt(letters, QStringLiteral("INVNUM"));
        if (NumberTaken(true, number, date.year(), editing::CurrentInt(letters, QStringLiteral("LETID")))) {
            Message(NumberTakenMessage(number, date.year()));
            return false;
        }
    }
    if (!m_form.PostAndLeave(letters, v.PanelISH, QStringLiteral("LETID"), v.LetIshGrid))
        return false;
    ShowLetterButtons(false);
    v.LetIshGrid->setFocus();
    return true;
}

// Follows the same steps as SaveLetterOut for the incoming book, then looks for the letter's scan
// and reloads the list.
bool TLetterEditing::SaveLetterIn() {
    TMainView& v = m_form.View();
    TDM* dm = m_form.DM();
    DataSet* letters = DataSetOf(v.LetVhGrid);
    if (!letters)
        return false;
    // Unlike the outgoing save, there are no buttons to hide here.
    if (!letters->isEditing())
        return m_form.PostAndLeave(letters, v.PanelVH, QStringLiteral("LETVHID"), v.LetVhGrid);
    const bool adding = letters->state() == DataSetState::Insert;
    int bkey = 0;
    const int buildId = CheckObject(v.PanelVH->ShifrNom, v.PanelVH->ShifrNom->text(), &bkey);
    if (buildId == 0 || !FlushEditors(v.LetVhGrid->dataSource()))
        return false;
    const QDate date = dateOf(letters, QStringLiteral("DATE_RECIVE"));
    if (!date.isValid()) {
        ErrorDialog(QStringLiteral("Укажите дату получения письма!"));
        v.PanelVH->DateRecive->setFocus();
        return false;
    }
    letters->fieldByName(QStringLiteral("SHIFRNOM_VH"))->setAsInteger(bkey);
    letters->fieldByName(QStringLiteral("BUILDID"))->setAsInteger(buildId);
    if (adding) {
        letters->fieldByName(QStringLiteral("INVNUM"))
            ->setAsInteger(dm->NextLetterNumber(TLetterBook::Incoming, date.year()));
        if (CurrentValue(letters, QStringLiteral("LETVHID")).isNull())
            letters->fieldByName(QStringLiteral("LETVHID"))->setAsInteger(NewKey("GEN_LETTERVH_ID"));
    } else {
        const int number = editing::CurrentInt(letters, QStringLiteral("INVNUM"));
        if (NumberTaken(false, number, date.year(),
                        editing::CurrentInt(letters, QStringLiteral("LETVHID")))) {
            Message(NumberTakenMessage(number, date.year()));
            return false;
        }
    }
    // The id is kept before posting, because after PostAndLeave the current row may be a different
    // letter.
    const int letvhid = editing::CurrentInt(letters, QStringLiteral("LETVHID"));
    if (!m_form.PostAndLeave(letters, v.PanelVH, QStringLiteral("LETVHID"), v.LetVhGrid))
        return false;
    // The number as posted (another clerk may have taken the one asked for).
    int invnum = editing::CurrentInt(letters, QStringLiteral("INVNUM"));
    // If the cursor no longer stands on the posted letter, its number is read from the table by
    // id, and 0 is used when the row is not found.
    if (editing::CurrentInt(letters, QStringLiteral("LETVHID")) != letvhid) {
        auto q = dm->NewArchiveQuery(QStringLiteral("SELECT INVNUM FROM LETTERVH WHERE LETVHID = :ID"));
        q->paramByName(QStringLiteral("ID")).setValue(letvhid);
        q->open();
        invnum = q->isEmpty() ? 0 : int(q->field(0)->asInteger());
        q->close();
    }
    // The scan is looked for and marked, never opened here.
    try {
        // Errors here do not undo the save. The error window gets the letter id, object code and
        // number appended, for example "LetID=41; ObjNum=702; InvNum=15".
        TArchiveApplication::Instance().OpenIncomingLetter(bkey, false, date, invnum, letvhid);
    } catch (...) {
        ShowErrorWindow(
            QStringLiteral("Archive"), QStringLiteral("Ошибка"),
            ErrorMessage(std::current_exception()) +
                QStringLiteral("\r\nLetID=%1; ObjNum=%2; InvNum=%3").arg(letvhid).arg(bkey).arg(invnum));
    }
    // The mark was written behind the list: read it again on the letter.
    try {
        // A read failure is reported, but the save still counts as done and the window still
        // returns to browse.
        RefreshAndLocate(letters, QStringLiteral("LETVHID"));
        letters->locate(QStringLiteral("LETVHID"), letvhid);
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка чтения данных!"), e.message());
    }
    v.LetVhGrid->setEnabled(true);
    v.LetVhGrid->setFocus();
    m_form.SetEditMode(emBrowse);
    return true;
}

// Buttons are hidden even when the grid has no data set.
void TLetterEditing::CancelLetterOut() {
    TMainView& v = m_form.View();
    DataSet* letters = DataSetOf(v.LetIshGrid);
    if (letters)
        m_form.LeaveEdit(letters, v.PanelISH, v.LetIshGrid);
    ShowLetterButtons(false);
}

// ------------------------------------------------------------------ choices

void TLetterEditing::ChooseDepartment() {
    TDM* dm = m_form.DM();
    DataSet* letters = DataSetOf(m_form.View().LetIshGrid);
    int otdelId = 0;
    // Nothing changes when the department dialog is cancelled; setIfEditing then covers a missing
    // or browsing data set.
    if (!SelectOtdel(&m_form, *dm, otdelId))
        return;
    setIfEditing(letters, QStringLiteral("SHIFRPODR"), otdelId);
}

void TLetterEditing::ChooseOrganization(bool outgoing) {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    DataSet* letters = DataSetOf(outgoing ? v.LetIshGrid : v.LetVhGrid);
    int id = 0;
    QString name;
    // The dialog opens even outside an edit, but the choice is dropped unless the letter is being
    // edited.
    if (!SelectOrganization(&m_form, *dm, id, name))
        return;
    if (!letters || !letters->isEditing())
        return;
    letters->fieldByName(QStringLiteral("ORGANIZATION"))->setAsInteger(id);
    QLineEdit* shown = outgoing ? v.PanelISH->Organization : v.PanelVH->Organization;
    // The editor shows the id, then a space, then the name, for example "15 " followed by the
    // name.
    shown->setText(QString::number(id) + u' ' + name);
}

void TLetterEditing::ChooseObject(bool outgoing) {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    // A ChooseBuild hook set on the form replaces the build dialog on qBuilds.
    if (const auto& choose = m_form.Hooks().ChooseBuild)
        choose();
    else
        ChooseBuild(&m_form, dm->qBuilds());
    // The build current now is the letter's object (the project cascade
    // writes it too when the build moved; a build left as it was is written here).
    DataSet* letters = DataSetOf(outgoing ? v.LetIshGrid : v.LetVhGrid);
    const QVariant bkey = CurrentValue(dm->qBuilds(), QStringLiteral("BKEY"));
    // No current build, for example an empty list, leaves the letter unchanged.
    if (bkey.isNull())
        return;
    setIfEditing(letters, outgoing ? QStringLiteral("SHIFRNOM") : QStringLiteral("SHIFRNOM_VH"), bkey);
    // Only the incoming letter gets its BUILDID here; the outgoing BUILDID is written at save time
    // from the checked object code.
    if (!outgoing)
        setIfEditing(letters, QStringLiteral("BUILDID"),
                     CurrentValue(dm->qBuilds(), QStringLiteral("BUILDID")));
}
