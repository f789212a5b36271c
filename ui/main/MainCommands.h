#pragma once

// The main window's commands: the menus, the tool bar and the notes grid's
// pop-up with their captions and shortcuts, found again by caption (menu
// items) or hint (tool buttons), and the user's rights applied to them.

#include "app/ArchiveCore.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

class TMainCommands {
public:
    // Creates the menus in the window's menu bar and the tool bar (hidden).
    explicit TMainCommands(QMainWindow* window);

    QAction* MenuItem(const QString& caption) const;
    QMenu* Menu(const QString& title) const;
    QAction* ToolButton(const QString& hint) const;
    QMenu* NotesPopup() const { return m_notesPopup; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // "Панель инструментов": its check shows and hides the tool bar.
    QAction* ToolBarItem() const { return m_toolBarItem; }
    QAction* SaveChanges() const { return m_saveChanges; }
    QAction* CancelChanges() const { return m_cancelChanges; }

    // An item of a menu, for captions that stand in several menus ("Экземпляры").
    QAction* MenuItemIn(const QString& menuTitle, const QString& caption) const;
    // The notes grid's pop-up item "Убрать задолженность".
    QAction* RemoveDebtItem() const;

    // Whether a command may run: the item is enabled and every menu it sits
    // in is enabled (rights, the editing mode, before login). A menu that is
    // only hidden leaves its items' keys working.
    bool IsAvailable(const QAction* item) const;
    // A tool button's own state (the page's); it is enabled only while its
    // command is available as well.
    void SetToolEnabled(const QString& hint, bool enabled);
    // Brings every tool button into line with its command.
    void SyncTools();

    // Applies the rights of a role to the commands.
    void ApplyRights(TUserRole role);
    // A grid shows its all-documents list (true) or its per-project list:
    // "Список всех документов" and its button off and "Перейти к стройке"
    // and its button on, or the reverse.
    void UpdateAllDocsCommands(bool all);

private:
    void CreateMenus();
    void CreateToolBar();
    QAction* AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut = {});
    QAction* AddTool(const QString& hint, QAction* same);

    QMainWindow* m_window;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_notesPopup = nullptr;
    QList<QMenu*> m_menus;
    QList<QAction*> m_items;
    QList<QAction*> m_tools;
    // Each tool button and the menu item it runs (null for none).
    QHash<QAction*, QAction*> m_toolItems;
    QAction* m_saveChanges = nullptr;
    QAction* m_cancelChanges = nullptr;
    QAction* m_toolBarItem = nullptr;
};
