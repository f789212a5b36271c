#pragma once

// The main window conducts: it owns the data module and the window's parts,
// runs the start-up sequence (splash, data module, layout, login,
// connection, rights, the window's own creation steps) and hands the work to
// the parts that do it, each in a file of its own:
//   MainCommands   menus, tool bar, rights
//   CommandHandlers what each command does (other parts' work through hooks)
//   GridSorting    sorting a grid by a clicked column
//   MainPages      the areas, pages, grids, panels and data sources
//   PageSetup      what a page change sets up and reloads
//   Cascades       the master/detail reloads and LocateDocument
//   MainEditing    browsing and editing: modes, panels, saving
//   DocumentEditing the editing commands and the panels' side commands
//   MainLayout     the layout kept in the registry
//   LogPage        the debug mode's log page

#include "app/ArchiveCore.h"
#include "data/MainWindowState.h"
#include "ui/main/CommandHooks.h"
#include "ui/main/MainView.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TDM;
class TDocumentEditing;
class TLogPage;
class TMainCascades;
class TMainCommandHandlers;
class TMainCommands;
class TMainEditing;
class TMainLayout;
class TMainSheetsHost;
class TPageSetup;
class TScrnFrm;
class TSplashForm;

namespace platform::db {
class DataSet;
}

class TMainForm : public QMainWindow, public IMainWindowState {
    Q_OBJECT

public:
    // Exit codes of a start that ends before the window runs.
    static constexpr int ExitLoginCancelled = 1;
    static constexpr int ExitNotConnected = 2;
    static constexpr int ExitNoAccess = 3;
    // Something unforeseen went wrong during the start (shown in the error window).
    static constexpr int ExitStartupFailed = 4;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs the start-up sequence. Returns -1 when the window is ready to
    // run, else the exit code with which the program ends. Never throws:
    // an error nobody expected is shown in the error window and ends the start.
    int Startup();

    // Ends the program on a signal from the system, as closing the window
    // does but without questions: edits nobody posted are cancelled and
    // written to the program's log, the layout is saved, both databases are
    // detached and the event loop ends with exit code 0.
    void EndOnSignal(int signalNumber);

    TDM* DM() const { return m_dm.get(); }

    // --- the parts
    TMainView& View() { return m_view; }
    const TMainView& View() const { return m_view; }
    TWindowState& State() { return m_state; }
    const TWindowState& State() const { return m_state; }
    TMainCommands& Commands() const { return *m_commands; }
    TMainEditing& Editing() const { return *m_editing; }
    TMainCascades& Cascades() const { return *m_cascades; }
    TPageSetup& Pages() const { return *m_pages; }
    TMainLayout& Layout() const { return *m_layout; }
    TMainCommandHandlers& Handlers() const { return *m_handlers; }
    TDocumentEditing& DocumentEditing() const { return *m_documentEditing; }
    // Where the commands hand their work to the rest of the program.
    TCommandHooks& Hooks() { return m_hooks; }

    // The commands, by caption (menu items) or hint (tool buttons).
    QAction* MenuItem(const QString& caption) const;
    QMenu* Menu(const QString& title) const;
    QAction* ToolButton(const QString& hint) const;
    QMenu* NotesPopup() const;
    // Applies the rights of a role to the commands.
    void ApplyRights(TUserRole role);

    // --- window state (the data module reads it through IMainWindowState)
    bool OldProjectChecked() const override;
    TEditMode EditMode() const override { return m_state.EditMode; }
    int CurrentKind() const { return m_state.CurrentKind; }
    void SetCurrentKind(int kind) { m_state.CurrentKind = kind; }
    TrDBGrid* GridOfKind(int kind) const { return m_view.GridOfKind(kind); }

    // --- browsing and editing (see MainEditing.h)
    void SetEditMode(TEditMode mode);
    bool BeginInsert(platform::db::DataSet* dataSet, QWidget* panel, QWidget* firstEditor);
    bool BeginEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl);
    void LeaveEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl);
    bool PostAndLeave(platform::db::DataSet* dataSet, QWidget* panel, const QString& keyField,
                      QWidget* listControl);
    bool NeedRow(TrDBGrid* grid);
    bool IsEditing() const;
    void ShowDetails();
    void HideDetails();
    // Status panels 0 to 4.
    void SetStatus(int panel, const QString& text);
    QString Status(int panel) const;

    // --- navigation (see Cascades.h)
    void LocateDocument(platform::db::DataSet* list);
    void UpdateAllDocsCommands(bool all);
    // Selects a page as the user would (refused while a record is edited).
    bool SelectPage(int page);

    // --- debug mode
    TLogPage* LogPage() const { return m_logPage.get(); }
    // The screen saver (made once both databases are connected).
    TScrnFrm* ScreenSaver() const { return m_saver.get(); }
    // The diagnostic callback: a line for the log page when there is one.
    void Diagnostic(const QString& line);

    // The date the status bar shows (today unless a test sets another).
    std::function<QDate()> Today = [] {
        return QDate::currentDate();
    };

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class LoginResult { Connected, Cancelled, Failed, NoAccess };

    LoginResult Login();
    int RunStartup();
    void CreationSteps();
    // The dictionaries of "Справочники" and of the builds button.
    void ConnectDictionaries();

    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TSplashForm> m_splash;
    std::unique_ptr<TMainCommands> m_commands;
    TMainView m_view;
    TWindowState m_state;
    std::unique_ptr<TMainEditing> m_editing;
    std::unique_ptr<TPageSetup> m_pages;
    std::unique_ptr<TMainCascades> m_cascades;
    std::unique_ptr<TMainLayout> m_layout;
    TCommandHooks m_hooks;
    std::unique_ptr<TMainCommandHandlers> m_handlers;
    std::unique_ptr<TDocumentEditing> m_documentEditing;
    std::unique_ptr<TLogPage> m_logPage;
    std::unique_ptr<TScrnFrm> m_saver;
    bool m_closing = false;
    // The window as the sheets and copies windows read it.
    std::unique_ptr<TMainSheetsHost> m_sheetsHost;
};
