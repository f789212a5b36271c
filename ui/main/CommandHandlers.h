#pragma once

// What the main window's commands do: one handler a command, named after
// its item. A handler runs only while its command is available (its menus
// enabled), and reports a failure in the error window instead of letting it
// out of the slot. Work that belongs to other parts of the program goes
// through the window's hooks (CommandHooks.h).

#include <QObject>

#include <functional>

class QAction;
class TMainForm;
struct TCommandHooks;

class TMainCommandHandlers : public QObject {
    Q_OBJECT

public:
    TMainCommandHandlers(TMainForm& form, TCommandHooks& hooks);

    // "Выбор": pages 0 to 6, as a click on their tab (refused while editing).
    void NPageClick(int page);
    void NExitClick();
    // "Редактирование".
    void NAddClick();
    void NChangeClick();
    void NDeleteClick();
    void NSaveChangesClick();
    void NCancelChangesClick();
    // "Сервис".
    void NProjectDetailsClick();
    void NElementDetailsClick();
    void NSearchClick();
    void NRepeatSearchClick();
    void NDebtsClick();
    void NCheckNoteDocumentsClick();
    void NNoteCopiesClick();
    void NSmetCopiesClick();
    void NDraftSheetsClick();
    void NMakeLetterClick();
    void NAttachLetterClick();
    void NLettersOfYearClick();
    void NInventoryListClick();
    void NAllDocumentsClick();
    void NGoToBuildClick();
    void NViewSourceClick();
    void NViewScanClick();
    void NArchiveClick();
    void NMoveDocumentClick();
    void NCreateFolderClick();
    void NToolBarClick();
    void NScreenSaverClick();
    void NArchiveParametersClick();
    void NDatabasePathClick();
    void NCheckIntegrityClick();
    void NShortenNamesClick();
    void NCopiesClick();
    void NRemoveLinkClick();
    void NCorrectDataClick();
    // "Справочники", "?", the pop-up and the builds button.
    void NEmployeesClick();
    void NDepartmentsClick();
    void NChiefEngineersClick();
    void NOrganizationsClick();
    void NAboutClick();
    void NHelpClick();
    void NRemoveDebtClick();
    void BldBtnClick();

    // The screen saver's start, set by the window once the saver exists.
    std::function<void()> StartScreenSaver;

private:
    // Connects an item to its handler behind the availability check.
    void Bind(QAction* item, void (TMainCommandHandlers::*handler)());
    void Run(QAction* item, const std::function<void()>& handler);
    static void Call(const std::function<void()>& hook);

    TMainForm& m_form;
    TCommandHooks& m_hooks;
};
