/*
 * Connects each menu item, tool button and the builds button of the main window to a handler.
 * Every handler runs through Run, which first checks that its item is available and then keeps
 * exceptions inside the slot. Most handlers only call a hook of TCommandHooks and do nothing while
 * it is empty. The rest act on the form: switching pages, showing detail panels, opening copies,
 * sheets, drawings and scans through the application, and the help file. BldBtnClick stores the
 * chosen build and returns the current page from its all-documents list to its list of the build.
 */
#include "ui/main/CommandHandlers.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/PathForm.h"
#include "app/ProgramFiles.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/main/CommandHooks.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "ui/main/ProjectPanel.h"
#include "ui/main/SearchAndLists.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

using platform::db::DataSet;

namespace {

// Shows an information box titled with the application's display name.
void message(QWidget* parent, const QString& text) {
    platform::interaction().message(parent, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

// The current value of a field of an open dataset with a current row; null otherwise.
QVariant current(const DataSet* ds, const char* field) {
    // A missing dataset, a closed one, one without a current row (empty, or before its first row)
    // and a missing field all give a null QVariant. Callers then get 0 from toInt and an empty
    // string from toString instead of a failure.
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return QVariant();
    const platform::db::Field* f = ds->findField(QLatin1String(field));
    return f ? f->value() : QVariant();
}

} // namespace

// The object is parented to the form, so Qt deletes it with the window; the hooks are held by
// reference and must outlive it. Each lambda reads its hook only at click time, so a hook set
// after construction is still used.
TMainCommandHandlers::TMainCommandHandlers(TMainForm& form, TCommandHooks& hooks)
    : QObject(&form)
    , m_form(form)
    , m_hooks(hooks) {
    auto item = [&form](const char16_t* caption) {
        return form.MenuItem(QString::fromUtf16(caption));
    };
    TMainCommands& commands = form.Commands();

    // The index in this array is the page number passed to NPageClick, so the captions must stay
    // in the order of the notebook's pages 0 to 6.
    const char16_t* pages[] = {u"Пояснительные записки",
                               u"Сметы",
                               u"Чертежи",
                               u"Чертежи Н.О.",
                               u"Исходящие",
                               u"Входящие",
                               u"Протоколы"};
    QMenu* choice = form.Menu(QStringLiteral("Выбор"));
    // For each caption the last action of "Выбор" with exactly that text is taken. The page is
    // captured by value, so each connection selects its own page, and Run checks that action's
    // availability first.
    for (int page = 0; page < 7; ++page) {
        QAction* a = nullptr;
        for (QAction* candidate : choice->actions())
            if (candidate->text() == QString::fromUtf16(pages[page]))
                a = candidate;
        connect(a, &QAction::triggered, this,
                [this, a, page] { Run(a, [this, page] { NPageClick(page); }); });
    }
    // Captions must match the menu text exactly, including the tab and shortcut in "Повтор
    // поиска\tF3", the trailing space of "Просмотр исходного документа " and the double space
    // before "e-mail". Bind asserts that the item was found.
    Bind(item(u"Выход"), &TMainCommandHandlers::NExitClick);
    Bind(item(u"Добавить"), &TMainCommandHandlers::NAddClick);
    Bind(item(u"Изменить"), &TMainCommandHandlers::NChangeClick);
    Bind(item(u"Удалить"), &TMainCommandHandlers::NDeleteClick);
    Bind(item(u"Сохранить изменения"), &TMainCommandHandlers::NSaveChangesClick);
    Bind(item(u"Отменить изменения"), &TMainCommandHandlers::NCancelChangesClick);
    Bind(item(u"Показать детали проекта"), &TMainCommandHandlers::NProjectDetailsClick);
    Bind(item(u"Показать детали элементов"), &TMainCommandHandlers::NElementDetailsClick);
    Bind(item(u"Поиск"), &TMainCommandHandlers::NSearchClick);
    Bind(item(u"Повтор поиска\tF3"), &TMainCommandHandlers::NRepeatSearchClick);
    Bind(item(u"Задолженность сотрудников по ПЗ"), &TMainCommandHandlers::NDebtsClick);
    Bind(item(u"Проверка наличия док-ов ПЗ"), &TMainCommandHandlers::NCheckNoteDocumentsClick);
    // "Экземпляры" sits under more than one submenu, so MenuItemIn picks it by its parent menu;
    // the same is done for "Листы" under "Чертежи".
    Bind(commands.MenuItemIn(QStringLiteral("Пояснительные записки"), QStringLiteral("Экземпляры")),
         &TMainCommandHandlers::NNoteCopiesClick);
    Bind(commands.MenuItemIn(QStringLiteral("Сметы"), QStringLiteral("Экземпляры")),
         &TMainCommandHandlers::NSmetCopiesClick);
    Bind(commands.MenuItemIn(QStringLiteral("Чертежи"), QStringLiteral("Листы")),
         &TMainCommandHandlers::NDraftSheetsClick);
    Bind(item(u"Сформировать письмо\tCtrl+F"), &TMainCommandHandlers::NMakeLetterClick);
    Bind(item(u"Прикрепить существующее письмо"), &TMainCommandHandlers::NAttachLetterClick);
    Bind(item(u"Показать док-ты за год..."), &TMainCommandHandlers::NLettersOfYearClick);
    Bind(item(u"Список инв.№ и наименований"), &TMainCommandHandlers::NInventoryListClick);
    Bind(item(u"Список всех документов"), &TMainCommandHandlers::NAllDocumentsClick);
    Bind(item(u"Перейти к стройке"), &TMainCommandHandlers::NGoToBuildClick);
    Bind(item(u"Просмотр исходного документа "), &TMainCommandHandlers::NViewSourceClick);
    Bind(item(u"Просмотр сканированного документа"), &TMainCommandHandlers::NViewScanClick);
    Bind(item(u"Заархивировать и отправить по  e-mail"), &TMainCommandHandlers::NArchiveClick);
    Bind(item(u"Перенести док-т в другой проект/стройку"), &TMainCommandHandlers::NMoveDocumentClick);
    Bind(item(u"Создать папку на сервере"), &TMainCommandHandlers::NCreateFolderClick);
    Bind(item(u"Запустить"), &TMainCommandHandlers::NScreenSaverClick);
    Bind(item(u"Параметры архива"), &TMainCommandHandlers::NArchiveParametersClick);
    Bind(item(u"Путь к БД"), &TMainCommandHandlers::NDatabasePathClick);
    Bind(item(u"Проверка целостности"), &TMainCommandHandlers::NCheckIntegrityClick);
    Bind(item(u"Сократить имена папок до 50 символов"), &TMainCommandHandlers::NShortenNamesClick);
    Bind(item(u"Листы (экземпляры)"), &TMainCommandHandlers::NCopiesClick);
    Bind(item(u"Удалить ссылку"), &TMainCommandHandlers::NRemoveLinkClick);
    Bind(item(u"Корректировка данных СМЕТ и ПЗ"), &TMainCommandHandlers::NCorrectDataClick);
    Bind(item(u"Сотрудники"), &TMainCommandHandlers::NEmployeesClick);
    Bind(item(u"Отделы"), &TMainCommandHandlers::NDepartmentsClick);
    Bind(item(u"ГИПы"), &TMainCommandHandlers::NChiefEngineersClick);
    Bind(item(u"Организации"), &TMainCommandHandlers::NOrganizationsClick);
    Bind(item(u"О программе"), &TMainCommandHandlers::NAboutClick);
    Bind(item(u"Помощь"), &TMainCommandHandlers::NHelpClick);
    // The debt item of the notes pop-up comes from the commands object rather than from a caption
    // lookup.
    Bind(commands.RemoveDebtItem(), &TMainCommandHandlers::NRemoveDebtClick);

    // The journals of "Отчеты", by their menu path, and the statistics.
    const std::function<void(QMenu*, const QString&)> journals = [&](QMenu* menu, const QString& path) {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                journals(a->menu(), path + a->menu()->title() + u'/');
            } else if (!a->isSeparator() && a->text() != u"Статистика") {
                const QString report = path + a->text();
                // The report path is computed once, at connection time, and captured by value.
                connect(a, &QAction::triggered, this, [this, a, report] {
                    Run(a, [this, report] {
                        if (m_hooks.Journal)
                            m_hooks.Journal(report);
                    });
                });
            }
        }
    };
    journals(form.Menu(QStringLiteral("Отчеты")), QString());
    // The build's BUILDID and the project's PROJID are read when the item is clicked. With no
    // current row, either one goes to the hook as 0.
    QAction* statistics = item(u"Статистика");
    connect(statistics, &QAction::triggered, this, [this, statistics] {
        Run(statistics, [this] {
            TDM* dm = m_form.DM();
            if (m_hooks.Statistics && dm)
                m_hooks.Statistics(current(dm->qBuilds(), "BUILDID").toInt(),
                                   current(dm->qProjects(), "PROJID").toInt());
        });
    });

    // The tool button of the all-documents list switches itself.
    QAction* allTool = form.ToolButton(QStringLiteral("Весь список док-ов"));
    // This connection bypasses Run, so it has neither the availability check nor the exception
    // trapping.
    connect(allTool, &QAction::triggered, this, [this] { m_form.UpdateAllDocsCommands(true); });
    // This tool button is found by its object name, not by a caption.
    QAction* renameTool = form.ToolButton(QStringLiteral("ToolButton26"));
    connect(renameTool, &QAction::triggered, this,
            [this, renameTool] { Run(renameTool, [this] { Call(m_hooks.RenameProjectFolders); }); });

    const TMainView& v = form.View();
    // Run with a null item skips the availability check but still traps exceptions.
    connect(v.BldBtn, &QToolButton::clicked, this, [this] { Run(nullptr, [this] { BldBtnClick(); }); });
    v.NGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is mapped from the grid's viewport to screen coordinates, so the pop-up
    // opens under the cursor.
    connect(v.NGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const TMainView& view = m_form.View();
        m_form.NotesPopup()->popup(view.NGrid->viewport()->mapToGlobal(at));
    });
}

// The member handler pointer is captured with the item and invoked through Run, so every bound
// item gets the same check and error handling.
void TMainCommandHandlers::Bind(QAction* item, void (TMainCommandHandlers::*handler)()) {
    Q_ASSERT(item);
    connect(item, &QAction::triggered, this,
            [this, item, handler] { Run(item, [this, handler] { (this->*handler)(); }); });
}

// A database Abort is swallowed without a message. Any other database Error goes to ShowDataError
// with its own message. Any other std::exception shows the generic error window, with what()
// decoded from the local 8-bit encoding. The database exceptions are caught first so that they
// keep their own treatment.
void TMainCommandHandlers::Run(QAction* item, const std::function<void()>& handler) {
    // A key of an item whose menu is disabled (rights, editing, before
    // login) runs nothing.
    if (item && !m_form.Commands().IsAvailable(item))
        return;
    try {
        handler();
    } catch (const platform::db::Abort&) {
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка выполнения команды!"), e.message());
    } catch (const std::exception& e) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка выполнения команды!"),
                        QString::fromLocal8Bit(e.what()));
    }
}

void TMainCommandHandlers::Call(const std::function<void()>& hook) {
    // An empty hook makes the command a silent no-op.
    if (hook)
        hook();
}

// --------------------------------------------------------------------- pages

void TMainCommandHandlers::NPageClick(int page) {
    m_form.SelectPage(page);
}

void TMainCommandHandlers::NExitClick() {
    m_form.close();
}

// ------------------------------------------------------------------- editing

void TMainCommandHandlers::NAddClick() {
    Call(m_hooks.Add);
}
void TMainCommandHandlers::NChangeClick() {
    Call(m_hooks.Change);
}
void TMainCommandHandlers::NDeleteClick() {
    Call(m_hooks.Delete);
}
void TMainCommandHandlers::NSaveChangesClick() {
    Call(m_hooks.SaveChanges);
}
void TMainCommandHandlers::NCancelChangesClick() {
    Call(m_hooks.CancelChanges);
}
void TMainCommandHandlers::NRemoveDebtClick() {
    Call(m_hooks.RemoveDebt);
}

// ------------------------------------------------------------------- details

void TMainCommandHandlers::NProjectDetailsClick() {
    // A checkable QAction toggles before it emits triggered, so isChecked already gives the new
    // state the user chose.
    const bool shown = m_form.MenuItem(QStringLiteral("Показать детали проекта"))->isChecked();
    m_form.View().DetPanProj->setVisible(shown);
}

void TMainCommandHandlers::NElementDetailsClick() {
    // Same toggle rule: checked shows the element details, unchecked hides them.
    if (m_form.MenuItem(QStringLiteral("Показать детали элементов"))->isChecked())
        m_form.ShowDetails();
    else
        m_form.HideDetails();
}

// ------------------------------------------------------------ other parts' work

void TMainCommandHandlers::NSearchClick() {
    Call(m_hooks.Search);
}
void TMainCommandHandlers::NRepeatSearchClick() {
    Call(m_hooks.RepeatSearch);
}
void TMainCommandHandlers::NDebtsClick() {
    Call(m_hooks.EmployeeDebts);
}
void TMainCommandHandlers::NCheckNoteDocumentsClick() {
    Call(m_hooks.CheckNoteDocuments);
}
void TMainCommandHandlers::NMakeLetterClick() {
    Call(m_hooks.MakeLetter);
}
void TMainCommandHandlers::NAttachLetterClick() {
    Call(m_hooks.AttachLetter);
}
void TMainCommandHandlers::NLettersOfYearClick() {
    Call(m_hooks.ShowLettersOfYear);
}
void TMainCommandHandlers::NInventoryListClick() {
    Call(m_hooks.InventoryList);
}
void TMainCommandHandlers::NAllDocumentsClick() {
    Call(m_hooks.AllDocuments);
}
void TMainCommandHandlers::NGoToBuildClick() {
    Call(m_hooks.GoToBuild);
}
void TMainCommandHandlers::NArchiveClick() {
    Call(m_hooks.ArchiveAndMail);
}
void TMainCommandHandlers::NMoveDocumentClick() {
    Call(m_hooks.MoveDocument);
}
void TMainCommandHandlers::NCreateFolderClick() {
    Call(m_hooks.CreateServerFolder);
}
void TMainCommandHandlers::NArchiveParametersClick() {
    Call(m_hooks.ArchiveParameters);
}
void TMainCommandHandlers::NCheckIntegrityClick() {
    Call(m_hooks.CheckIntegrity);
}
void TMainCommandHandlers::NShortenNamesClick() {
    Call(m_hooks.ShortenFolderNames);
}
void TMainCommandHandlers::NRemoveLinkClick() {
    Call(m_hooks.RemoveLink);
}
void TMainCommandHandlers::NCorrectDataClick() {
    Call(m_hooks.CorrectSmetsAndNotes);
}
void TMainCommandHandlers::NEmployeesClick() {
    Call(m_hooks.Employees);
}
void TMainCommandHandlers::NDepartmentsClick() {
    Call(m_hooks.Departments);
}
void TMainCommandHandlers::NChiefEngineersClick() {
    Call(m_hooks.ChiefEngineers);
}
void TMainCommandHandlers::NOrganizationsClick() {
    Call(m_hooks.Organizations);
}
void TMainCommandHandlers::NAboutClick() {
    Call(m_hooks.About);
}

void TMainCommandHandlers::NToolBarClick() {}

void TMainCommandHandlers::NScreenSaverClick() {
    // In debug mode the saver never starts, and while StartScreenSaver is unset nothing happens.
    if (!TArchiveCore::Instance().DebugMode() && StartScreenSaver)
        StartScreenSaver();
}

void TMainCommandHandlers::NDatabasePathClick() {
    TArchiveCore& core = TArchiveCore::Instance();
    // The dialog gets the settings, the database sections and both database names. It is a stack
    // object, destroyed when execDialog returns.
    TPathForm form(core.Settings(), core.DatabaseSections(), core.ArchiveDatabaseName(),
                   core.ReferenceDatabaseName(), &m_form);
    platform::interaction().execDialog(&form);
}

void TMainCommandHandlers::NHelpClick() {
    // Beside the program (a build tree), else with the installed data files.
    const QString name = QStringLiteral("ArchiveHelp.hlp");
    const QString exePath = TArchiveCore::Instance().ExePath();
    // FindDataFile returning an empty string means the file was not found, and the path is then
    // built from the executable path and the file name.
    QString help = programfiles::FindDataFile(exePath, name);
    if (help.isEmpty())
        help = exePath + name;
    // If opening fails, the user is told which path was tried.
    if (!platform::interaction().openPath(help))
        message(&m_form, QStringLiteral("Не удалось открыть файл справки ") + help);
}

// -------------------------------------------------------------- copies, sheets

void TMainCommandHandlers::NCopiesClick() {
    TArchiveApplication& store = TArchiveApplication::Instance();
    // This handler switches on the notebook page, not on the current document kind; pages without
    // a case do nothing.
    switch (m_form.View().Notebook->currentIndex()) {
    case pgNotes:
        store.ShowNoteCopies();
        break;
    case pgDrafts:
        // The sheets are those of the view's query for the current drawing.
        store.ShowSheets(m_form.View().qListsOfDraft.get());
        break;
    case pgPositions:
        store.ShowEquipmentSheets();
        break;
    default:
        // The estimates have no copies window.
        break;
    }
}

void TMainCommandHandlers::NNoteCopiesClick() {
    // The copies open only while a note is the current kind; otherwise the user is asked to choose
    // a document.
    if (m_form.CurrentKind() == ekNote)
        NCopiesClick();
    else
        message(&m_form, QStringLiteral("Выберите документ!"));
}

void TMainCommandHandlers::NSmetCopiesClick() {
    if (m_form.CurrentKind() == ekSmeta)
        NCopiesClick();
    else
        message(&m_form, QStringLiteral("Выберите документ!"));
}

void TMainCommandHandlers::NDraftSheetsClick() {
    // On a position neither the sheets open nor the prompt shows; any other non-drawing kind gets
    // the prompt.
    if (m_form.CurrentKind() == ekDraft)
        NCopiesClick();
    else if (m_form.CurrentKind() != ekPosition)
        message(&m_form, QStringLiteral("Выберите документ!"));
}

// ------------------------------------------------------------------- viewing

void TMainCommandHandlers::NViewSourceClick() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    TArchiveApplication& store = TArchiveApplication::Instance();
    switch (v.Notebook->currentIndex()) {
    case pgNotes: {
        // When NeedRow returns true, the command ends with nothing opened.
        if (m_form.NeedRow(v.NGrid))
            return;
        DataSet* notes = v.NGrid->dataModel()->dataSet();
        // The inventory number comes from the note grid's row. The build key comes from the
        // current build, and the project kind and key from the current project.
        const int invnum = current(notes, "INVNUM").toInt();
        int bkey = current(dm->qBuilds(), "BKEY").toInt();
        QString pkind = current(dm->qProjects(), "PKIND").toString();
        QString pkey = current(dm->qProjects(), "PKEY").toString();
        // A note of the list of all notes belongs to a project of its own.
        if (m_form.Pages().NotesShowAll()) {
            // The note's own PROJID is read into a project record, and BuildKey turns that
            // record's build id into the build key. All three values passed to the hook are
            // replaced.
            const TArchiveProjectRec project = dm->ReadProject(current(notes, "PROJID").toInt());
            bkey = dm->BuildKey(project.BuildId);
            pkind = project.PKind;
            pkey = project.PKey;
        }
        if (m_hooks.ShowNoteFolder)
            m_hooks.ShowNoteFolder(bkey, pkind, pkey, invnum);
        break;
    }
    case pgSmets:
        Call(m_hooks.ViewSmetFile);
        break;
    case pgDrafts: {
        // LISTID is null when the sheets query is closed or has no current row, and the user is
        // then prompted.
        const QVariant listId = current(v.qListsOfDraft.get(), "LISTID");
        if (listId.isNull()) {
            message(&m_form, QStringLiteral("Выберите документ!"));
            return;
        }
        store.OpenSheetDrawing(listId.toInt());
        break;
    }
    case pgPositions:
        // A closed or empty equipment-drawing query ends the command silently.
        if (!dm->qDraft2()->isActive() || dm->qDraft2()->isEmpty())
            return;
        // EquipmentSource selects the source file; NViewScanClick passes EquipmentScan to the same
        // call.
        store.OpenEquipmentDrawing(dm->qPos(), dm->qProjects(), TArchiveApplication::EquipmentSource,
                                   current(dm->qBuilds(), "BKEY").toInt(), dm->qDraft2());
        break;
    case pgLettersOut:
    case pgLettersIn:
    case pgProtocols:
        // Pages 4 to 6 share one hook, which receives the page index.
        if (m_hooks.ViewLetterSource)
            m_hooks.ViewLetterSource(v.Notebook->currentIndex());
        break;
    default:
        break;
    }
}

void TMainCommandHandlers::NViewScanClick() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    TArchiveApplication& store = TArchiveApplication::Instance();
    // Unlike NViewSourceClick, this handler switches on the current document kind, so it depends
    // on which grid was last current rather than on the page alone.
    switch (m_form.CurrentKind()) {
    case ekNote:
        store.OpenNotePdf(v.NGrid->dataModel()->dataSet());
        break;
    case ekDraft2:
        store.OpenEquipmentDrawing(dm->qPos(), dm->qProjects(), TArchiveApplication::EquipmentScan,
                                   current(dm->qBuilds(), "BKEY").toInt(), dm->qDraft2());
        break;
    case ekLetterIn:
    case ekProtocol:
        if (m_hooks.ViewLetterScan)
            m_hooks.ViewLetterScan(m_form.CurrentKind());
        break;
    case ekList: {
        platform::db::Query* sheets = v.qListsOfDraft.get();
        const QVariant listId = current(sheets, "LISTID");
        if (listId.isNull()) {
            message(&m_form, QStringLiteral("Выберите документ!"));
            return;
        }
        store.OpenSheetScan(listId.toInt());
        // After the scan is opened, RefreshAndLocate is called on the same sheets query with
        // LISTID as its key field.
        RefreshAndLocate(sheets, QStringLiteral("LISTID"));
        break;
    }
    default:
        break;
    }
}

// -------------------------------------------------------------- builds button

void TMainCommandHandlers::BldBtnClick() {
    // With no ChooseBuild hook, or a cancelled choice (0), nothing changes, not even the stored
    // last build.
    if (!m_hooks.ChooseBuild)
        return;
    const int buildId = m_hooks.ChooseBuild();
    if (buildId == 0)
        return;
    // The chosen build is stored as the user's last build before any page is touched.
    TArchiveCore::Instance().UserSettings().LastBuild = buildId;
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    TPageSetup& pages = m_form.Pages();
    const int page = v.Notebook->currentIndex();
    // Browsing ("Добавить" would be enabled): the page leaves its list of all documents.
    if (s.EditMode == emBrowse) {
        // The all-notes query is closed and the data source, grid and panel are pointed back at
        // the per-build notes before the reload, so the grid shows the reloaded set of the new
        // build.
        if (page == pgNotes && pages.NotesShowAll()) {
            dm->qNotesAll()->close();
            v.DSNote->setDataSet(dm->qNotes());
            v.NGrid->setDataSource(v.DSNote);
            v.PanelNotes->Rebind(v.DSNote);
            ShowNotesOrderLabel(m_form, true);
            pages.ReloadNotes();
        } else if (page == pgSmets && s.AllSmetsMode) {
            LeaveAllSmets(m_form);
        } else if (page == pgDrafts && pages.DraftsShowAll()) {
            dm->qDraftsAll()->close();
            v.DSDraft->setDataSet(dm->qDrafts());
            v.DGrid->setDataSource(v.DSDraft);
            pages.ReloadDrafts();
        } else if (page == pgLettersOut && pages.LettersOutShowAll()) {
            // The outgoing letters go back to the view's own per-build query, not to a query of
            // the data module.
            dm->qLetterOutAll()->close();
            v.DSLetIsh->setDataSet(v.qLetterOutByBuild.get());
            v.LetIshGrid->setDataSource(v.DSLetIsh);
            v.PanelISH->Rebind(v.DSLetIsh);
            pages.ReloadLettersOut();
        }
        m_form.UpdateAllDocsCommands(false);
    }
    // Incoming letters and protocols leave their all-lists in every mode except adding, so also
    // while an existing record is edited.
    if (s.EditMode != emAdd) {
        if (page == pgLettersIn && pages.LettersInShowAll()) {
            dm->qLetterInAll()->close();
            v.DSLetVh->setDataSet(dm->qLetterIn());
            v.LetVhGrid->setDataSource(v.DSLetVh);
            v.PanelVH->Rebind(v.DSLetVh);
            pages.ReloadLettersIn();
        } else if (page == pgProtocols) {
            // The protocols' all mode is cleared and the list reloaded whenever the page is the
            // protocols page, whether or not that mode was on.
            s.AllProtocolsMode = false;
            pages.ReloadProtocols();
        }
    }
}
