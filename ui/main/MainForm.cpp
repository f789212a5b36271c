/*
 * Conducts the main window. The constructor makes the commands, the view and the parts, with no
 * database yet; Startup then runs the splash, the data module, the hooks, the saved layout, the
 * login and the creation steps, ending in -1 or an exit code. Most public methods pass straight
 * through to a part: commands to TMainCommands, editing to TMainEditing, locating to
 * TMainCascades. The parts share the form's view, window state and hooks table, which the Connect
 * functions fill once the data module exists. closeEvent and EndOnSignal both save the layout; of
 * the two, only EndOnSignal closes the databases itself.
 */
#include "ui/main/MainForm.h"

#include "app/LoginForm.h"
#include "app/PendingEdits.h"
#include "app/RegistrySettings.h"
#include "app/SplashForm.h"
#include "app/TerminationSignals.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"
#include "ui/controls/RGrids.h"
#include "ui/controls/ScrnFrm.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/main/ArchiveMailHook.h"
#include "ui/main/Cascades.h"
#include "ui/main/CommandHandlers.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/FolderCommands.h"
#include "ui/main/GridSorting.h"
#include "ui/main/JournalHooks.h"
#include "ui/main/Letters.h"
#include "ui/main/LogPage.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainLayout.h"
#include "ui/main/MainPages.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "ui/main/PrikazPanel.h"
#include "ui/main/ProcJournalsHook.h"
#include "ui/main/ProjectPanel.h"
#include "ui/main/SearchAndLists.h"
#include "ui/main/SheetsHostAdapter.h"
#include "ui/main/StatisticsHook.h"
#include "ui/main/StatusTexts.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// An information box titled with the application's display name.
void showMessage(QWidget* parent, const QString& text) {
    platform::interaction().message(parent, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Тессарон"));
    // The commands and the view exist before any part is made, so a part's constructor may already
    // use them.
    m_commands = std::make_unique<TMainCommands>(this);
    BuildMainView(this, m_view);
    InstallMarkDrawing(m_view);
    m_editing = std::make_unique<TMainEditing>(*this);
    m_pages = std::make_unique<TPageSetup>(*this);
    m_cascades = std::make_unique<TMainCascades>(*this);
    m_layout = std::make_unique<TMainLayout>(*this);
    // The hooks are passed by reference; ConnectDictionaries sets the dictionary hooks later,
    // during the start.
    m_handlers = std::make_unique<TMainCommandHandlers>(*this, m_hooks);
    m_documentEditing = std::make_unique<TDocumentEditing>(*this);
    m_sheetsHost = std::make_unique<TMainSheetsHost>(*this);
    InstallLetters(*this);
    // Clicking a column header of any of these nine grids sorts that grid by the column; the
    // lambda captures only the grid.
    for (TrDBGrid* grid : {m_view.PrjGrid, m_view.NGrid, m_view.SGrid, m_view.DGrid, m_view.PosGrid,
                           m_view.D2Grid, m_view.LetIshGrid, m_view.LetVhGrid, m_view.GridProt})
        connect(grid, &TrDBGrid::columnClick, this,
                [grid](int column, Qt::MouseButton, Qt::KeyboardModifiers) { SortByColumn(grid, column); });
    // The page cannot change while a record is added or changed.
    m_view.Notebook->canChangePage = [this] {
        return !IsEditing();
    };
}

TMainForm::~TMainForm() {
    // The window's queries and data sources go before the data module.
    m_view.DSLetIsh->setDataSet(nullptr);
    m_view.DSLists->setDataSet(nullptr);
    m_view.PrikazDataSource->setDataSet(nullptr);
    m_view.qLetterOutByBuild.reset();
    m_view.qListsOfDraft.reset();
    m_view.qPrikaz.reset();
    // Null when the start failed before the data module was made; otherwise the module stops
    // referring to this window.
    if (m_dm)
        m_dm->SetMainWindowState(nullptr);
}

// ------------------------------------------------------------------ commands

QAction* TMainForm::MenuItem(const QString& caption) const {
    return m_commands->MenuItem(caption);
}

QMenu* TMainForm::Menu(const QString& title) const {
    return m_commands->Menu(title);
}

QAction* TMainForm::ToolButton(const QString& hint) const {
    return m_commands->ToolButton(hint);
}

QMenu* TMainForm::NotesPopup() const {
    return m_commands->NotesPopup();
}

void TMainForm::ApplyRights(TUserRole role) {
    m_commands->ApplyRights(role);
}

void TMainForm::UpdateAllDocsCommands(bool all) {
    m_commands->UpdateAllDocsCommands(all);
}

// --------------------------------------------------------------- window state

bool TMainForm::OldProjectChecked() const {
    return m_view.DetPanProj->OldProject->isChecked();
}

void TMainForm::SetStatus(int panel, const QString& text) {
    // Indices outside 0 to 4 are ignored, so SetStatus(5, text) does nothing; Status then returns
    // an empty string.
    if (panel >= 0 && panel < 5)
        m_view.StatusPanels[panel]->setText(text);
}

QString TMainForm::Status(int panel) const {
    return panel >= 0 && panel < 5 ? m_view.StatusPanels[panel]->text() : QString();
}

void TMainForm::Diagnostic(const QString& line) {
    // Outside debug mode, or before CreationSteps, there is no log page and the line is dropped.
    if (m_logPage)
        m_logPage->AddLine(line);
}

// ------------------------------------------------------------ editing, moving

void TMainForm::SetEditMode(TEditMode mode) {
    m_editing->SetEditMode(mode);
}

bool TMainForm::BeginInsert(platform::db::DataSet* dataSet, QWidget* panel, QWidget* firstEditor) {
    return m_editing->BeginInsert(dataSet, panel, firstEditor);
}

bool TMainForm::BeginEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl) {
    return m_editing->BeginEdit(dataSet, panel, listControl);
}

void TMainForm::LeaveEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl) {
    m_editing->LeaveEdit(dataSet, panel, listControl);
}

bool TMainForm::PostAndLeave(platform::db::DataSet* dataSet, QWidget* panel, const QString& keyField,
                             QWidget* listControl) {
    return m_editing->PostAndLeave(dataSet, panel, keyField, listControl);
}

bool TMainForm::NeedRow(TrDBGrid* grid) {
    return m_editing->NeedRow(grid);
}

bool TMainForm::IsEditing() const {
    return m_editing->IsEditing();
}

void TMainForm::ShowDetails() {
    m_editing->ShowDetails();
}

void TMainForm::HideDetails() {
    m_editing->HideDetails();
}

void TMainForm::LocateDocument(platform::db::DataSet* list) {
    m_cascades->LocateDocument(list);
}

bool TMainForm::SelectPage(int page) {
    // Goes through the notebook, whose canChangePage refuses while IsEditing is true.
    return m_view.Notebook->SelectPage(page);
}

// ------------------------------------------------------------- show and close

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Set on every show, not only the first: panel 4 gets the date from Today, panels 1 and 2 the
    // browsing and brief texts.
    SetStatus(4, DatePanelText(Today()));
    SetStatus(1, QStringLiteral("Просмотр"));
    SetStatus(2, QStringLiteral("Кратко"));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // m_closing, set by EndOnSignal, skips the question.
    if (!m_closing && IsEditing()) {
        // A record being added or changed is not dropped without asking.
        if (!platform::interaction().confirm(this, QGuiApplication::applicationDisplayName(),
                                             QStringLiteral("Изменения не сохранены. Выйти из программы?"),
                                             false)) {
            // Ignoring the event keeps the window open with the record still in its edit state.
            event->ignore();
            return;
        }
        // Pending edits are cancelled only after the user agrees.
        m_editing->CancelAll();
    }
    // A failure to save the layout is only logged; the window still closes.
    try {
        m_layout->Save();
    } catch (const std::exception& e) {
        platform::writeLog(QStringLiteral("Вид окна не сохранён: ") + QString::fromLocal8Bit(e.what()));
    }
    QMainWindow::closeEvent(event);
}

// Returns Cancelled without a data module or when the dialog is dismissed, Failed when Connect
// fails, NoAccess for urNoAccess, else Connected.
TMainForm::LoginResult TMainForm::Login() {
    TArchiveCore& core = TArchiveCore::Instance();
    if (!m_dm) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Не определена база данных!"), QString());
        return LoginResult::Cancelled;
    }
    TLoginForm login(this);
    // Prefilled with the user that the last successful login stored through SetLastUser.
    login.SetUserName(core.LastUser());
    if (platform::interaction().execDialog(&login) != QDialog::Accepted)
        return LoginResult::Cancelled;
    const QString user = login.UserName();
    const QString password = login.Password();

    if (!core.Connect()) {
        showMessage(this, QStringLiteral("Ошибка при присоединении к БД."));
        return LoginResult::Failed;
    }
    const TUserRole role = core.DetermineRole(user, password);
    // The builds (and through their cascade the projects) open; the page
    // remembered is selected, to be set up once the window's queries exist.
    m_dm->qBuilds()->open();
    m_view.Notebook->setEnabled(true);
    // Example: with 5 pages, a stored 7 gives page 4 and -1 gives page 0.
    m_view.Notebook->setCurrentIndex(std::clamp(m_layout->BookMark(), 0, m_view.Notebook->count() - 1));
    Menu(QStringLiteral("Выбор"))->setEnabled(true);
    Menu(QStringLiteral("Редактирование"))->setEnabled(true);
    m_view.BldBtn->setEnabled(true);
    m_view.BldBtn->setFocus();
    m_commands->SyncTools();
    // The window is opened up before this check, and RunStartup ends the start on NoAccess.
    if (role == urNoAccess) {
        showMessage(this, QStringLiteral("Доступ запрещен. Проверьте имя пользователя и пароль."));
        return LoginResult::NoAccess;
    }
    // Rights are applied and the user remembered only for a role with access.
    ApplyRights(role);
    core.SetLastUser(user);
    return LoginResult::Connected;
}

int TMainForm::Startup() {
    try {
        return RunStartup();
    } catch (...) {
        // Whatever RunStartup throws, Startup returns ExitStartupFailed: the error is logged, the
        // splash closed, the error window shown and both databases closed, and a second exception
        // during that cleanup is swallowed.
        const QString text = platform::exceptionText(std::current_exception());
        platform::writeLog(QStringLiteral("Запуск программы прерван: ") + text);
        try {
            m_splash.reset();
            ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при запуске программы!"), text);
            if (m_dm) {
                m_dm->Base()->close();
                m_dm->SprBase()->close();
            }
        } catch (...) {
            // The start ends all the same.
        }
        return ExitStartupFailed;
    }
}

int TMainForm::RunStartup() {
    TArchiveCore& core = TArchiveCore::Instance();
    // Save and cancel start disabled; no record can be in edit before the login.
    m_commands->SaveChanges()->setEnabled(false);
    m_commands->CancelChanges()->setEnabled(false);

    m_splash = std::make_unique<TSplashForm>(core.DebugMode());
    m_splash->show();
    // repaint draws the splash at once instead of waiting for the event loop.
    m_splash->repaint();

    m_dm = std::make_unique<TDM>();
    // The module is registered with the core and given this window as its IMainWindowState before
    // the view's data sources are bound and the hooks connected.
    core.SetDataModule(m_dm.get());
    m_dm->SetMainWindowState(this);
    BindDataSources(m_view, *m_dm);
    ConnectDictionaries();
    ConnectStatistics(*this);
    ConnectArchiveAndMail(*this);
    ConnectProcJournals(*this);
    ConnectFolderCommands(*this);
    ConnectSearchAndLists(*this);
    ConnectJournals(*this);
    for (int i = 0; i < 4; ++i)
        m_splash->Step();
    // The layout loads before the login, which reads its remembered page through BookMark.
    m_layout->Load();

    // Both menus stay off until Login enables them again.
    Menu(QStringLiteral("Выбор"))->setEnabled(false);
    Menu(QStringLiteral("Редактирование"))->setEnabled(false);
    m_commands->SyncTools();

    const LoginResult result = Login();
    if (result == LoginResult::Cancelled) {
        m_splash.reset();
        return ExitLoginCancelled;
    }
    if (result == LoginResult::NoAccess) {
        m_splash.reset();
        return ExitNoAccess;
    }
    // Even a Connected login ends the start when either database is not connected.
    if (result == LoginResult::Failed || !m_dm->Base()->isConnected() || !m_dm->SprBase()->isConnected()) {
        m_splash.reset();
        return ExitNotConnected;
    }
    // On success the splash finishes and is destroyed, and -1 tells the caller to run the window.
    CreationSteps();
    m_splash->Finish();
    m_splash.reset();
    return -1;
}

void TMainForm::ConnectDictionaries() {
    // The lambdas dereference m_dm only when run, after RunStartup has made it.
    m_hooks.Employees = [this] {
        ShowEmployees(this, *m_dm);
    };
    m_hooks.Departments = [this] {
        ShowDepartments(this, *m_dm);
    };
    m_hooks.ChiefEngineers = [this] {
        ShowGips(this, *m_dm);
    };
    m_hooks.Organizations = [this] {
        ShowOrganizations(this, *m_dm);
    };
    m_hooks.ChooseBuild = [this] {
        return ChooseBuild(this, m_dm->qBuilds());
    };
}

void TMainForm::CreationSteps() {
    // Step 4: the window's own queries.
    CreateWindowQueries(m_view, *m_dm);
    // Step 5: page 0, set up even when it is already the current page.
    m_pages->SetReady(true);
    if (m_view.Notebook->currentIndex() == pgNotes)
        m_pages->PageChanged(pgNotes);
    else
        m_view.Notebook->setCurrentIndex(pgNotes);
    // Step 6: the debug mode's log page and orders.
    if (TArchiveCore::Instance().DebugMode()) {
        m_logPage = std::make_unique<TLogPage>(m_view.Notebook, QStringLiteral("Log"));
        m_logPage->Init();
        CreateOrdersQuery(m_view, *m_dm);
    } else {
        // Outside debug mode no orders query is made and PrikazPanel stays disabled.
        m_view.PrikazPanel->setEnabled(false);
    }
    // Step 7.
    AddOrganizationColumn(m_view);
    // The screen saver, once both databases are connected.
    m_saver = std::make_unique<TScrnFrm>(this);
    // Assigned right after m_saver is made; the lambda uses m_saver only when run.
    m_handlers->StartScreenSaver = [this] {
        m_saver->Start();
    };
}

void TMainForm::EndOnSignal(int signalNumber) {
    const QString reason =
        QStringLiteral("Завершение по сигналу ") + TTerminationSignals::SignalName(signalNumber);
    platform::writeLog(reason);
    // Each step on its own: the program ends whatever one of them does.
    auto step = [&reason](const QString& what, const std::function<void()>& run) {
        try {
            run();
        } catch (...) {
            platform::writeLog(reason + QStringLiteral(": ") + what + QStringLiteral(": ") +
                               platform::exceptionText(std::current_exception()));
        }
    };
    if (m_dm) {
        // Pending edits of both databases are given up before the layout is saved and the
        // databases closed.
        GiveUpPendingEdits(*m_dm->Base(), reason);
        GiveUpPendingEdits(*m_dm->SprBase(), reason);
    }
    // Set before anything else can close the window, so closeEvent skips its unsaved-changes
    // question.
    m_closing = true;
    step(QStringLiteral("вид окна не сохранён"), [&] { m_layout->Save(); });
    if (m_dm) {
        step(QStringLiteral("база Base не закрыта"), [&] { m_dm->Base()->close(); });
        step(QStringLiteral("база SprBase не закрыта"), [&] { m_dm->SprBase()->close(); });
    }
    // Ends every event loop, a modal window's included.
    QCoreApplication::exit(0);
}
