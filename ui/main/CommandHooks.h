#pragma once

// The places where the main window's commands hand their work to the parts
// of the program that do it: document editing, folder maintenance, letters,
// search and lists, debts, dialogs, journals and archiving. A command whose
// hook is empty does nothing yet; the part that does the work sets the hook
// when the window is made (and tests set them to record the calls).

#include <QString>

#include <functional>

struct TCommandHooks {
    using Action = std::function<void()>;

    // Editing: the five items of "Редактирование", the notes pop-up's
    // "Убрать задолженность", and the estimate's file (page 1 source view).
    Action Add, Change, Delete, SaveChanges, CancelChanges;
    Action RemoveDebt;
    Action ViewSmetFile;
    // The letters' part of that editing: adding a letter, saving and
    // cancelling it ("Сохранить изменения", "Отменить изменения" and the
    // outgoing panel's "Сохранить" and "Отмена"), with the letters'
    // numbering and the check of the object code. Until it is set, adding a
    // letter returns to browsing at once, and a letter's save posts it as it
    // stands (its cancel cancels it).
    Action AddLetterOut, AddLetterIn;
    Action SaveLetterOut, SaveLetterIn, CancelLetterOut;

    // Folders and checks.
    Action CheckNoteDocuments;   // "Проверка наличия док-ов ПЗ"
    Action MoveDocument;         // "Перенести док-т в другой проект/стройку"
    Action CreateServerFolder;   // "Создать папку на сервере"
    Action CheckIntegrity;       // "Проверка целостности"
    Action ShortenFolderNames;   // "Сократить имена папок до 50 символов"
    Action RemoveLink;           // "Удалить ссылку"
    Action CorrectSmetsAndNotes; // "Корректировка данных СМЕТ и ПЗ"
    Action RenameProjectFolders; // the hidden tool button "ToolButton26"

    // Letters, protocols.
    Action MakeLetter;        // "Сформировать письмо"
    Action AttachLetter;      // "Прикрепить существующее письмо"
    Action ShowLettersOfYear; // "Показать док-ты за год..."
    // The source view of pages 4 to 6 (the page given).
    std::function<void(int page)> ViewLetterSource;
    // The scan view of an incoming letter or a protocol (the kind given).
    std::function<void(int kind)> ViewLetterScan;

    // Search, lists, going to the build.
    Action Search, RepeatSearch;
    Action InventoryList; // "Список инв.№ и наименований"
    Action AllDocuments;  // "Список всех документов"
    Action GoToBuild;     // "Перейти к стройке"

    Action EmployeeDebts; // "Задолженность сотрудников по ПЗ"
    Action ArchiveParameters;
    Action About;
    Action ArchiveAndMail; // "Заархивировать и отправить по  e-mail"

    // The folder of a note (page 0 source view).
    std::function<void(int bkey, const QString& pkind, const QString& pkey, int invnum)> ShowNoteFolder;
    // A journal of "Отчеты", named by its menu path ("Записки по .../проекту").
    std::function<void(const QString& report)> Journal;
    // "Статистика" of the current build and project.
    std::function<void(int buildId, int projId)> Statistics;

    // The dictionaries of "Справочники" and the builds button's dictionary:
    // the chosen build's BUILDID, or 0 when the dialog was cancelled.
    Action Employees, Departments, ChiefEngineers, Organizations;
    std::function<int()> ChooseBuild;
};
