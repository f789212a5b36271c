#pragma once

// What the inventory-number lists use of the main window: its data module,
// the page it shows, and its cursors, which "Поиск стройки" moves to the
// listed document. The main window implements it (ui/main/InventoryHostAdapter.h);
// tests give their own.

#include <QString>
#include <QVariant>

class QWidget;
class TDM;

// The main window's cursors the lists move.
enum class TInventoryCursor {
    Builds,   // the builds list
    Projects, // the projects of the current build
    Notes,    // the notes page's list (a project's notes or all notes)
    Smets,    // the estimates page's list
    Drafts,   // the drawing sets page's list
    Positions // the equipment positions page's list
};

class IInventoryHost {
public:
    virtual ~IInventoryHost() = default;

    // The window the lists belong to (may be null).
    virtual QWidget* HostWindow() const = 0;
    // The data module: the inventory queries and the lookups by key.
    virtual TDM* DataModule() const = 0;
    // The page the main window shows (0 notes, 1 estimates, 2 drawing sets,
    // 3 equipment positions, others beyond).
    virtual int CurrentPage() const = 0;
    // Moves a cursor to the row whose `field` equals `value` exactly; a
    // cursor without such a row (or not open) stays where it was and the
    // answer is false. The master/detail reloads of the window follow.
    // Database errors reach the caller.
    virtual bool Locate(TInventoryCursor cursor, const QString& field, const QVariant& value) = 0;
};
