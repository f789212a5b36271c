#pragma once

// What the editable-table windows and the dictionaries share: their menu
// ("Редактирование" / "Сервис"), the status bar with an owner-drawn panel,
// the window placement in the per-user store, the editing rights, and the
// dataset operations that report their own failures.

#include "app/ArchiveCore.h"
#include "widgets/DataSetModel.h"

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

class ISettings;
class QAction;
class QMenu;
class QMenuBar;
class QPainter;

namespace platform::db {
class DataSet;
}

// ------------------------------------------------------------------- menus

// The two menus of an editable-table window with their items and keys:
//   "Редактирование": "Добавить" Ins, "Изменить" Shift+Enter, "Удалить"
//                     Ctrl+Del, "Сохранить" Ctrl+Enter, "Отменить изменения"
//                     Shift+Esc;
//   "Сервис":         "Подробно" (a tick), "Поиск" Ctrl+F, "Повтор поиска" F3
//                     (disabled until a search was confirmed).
// Enter stands for both Return and the keypad's Enter. The actions belong to
// the window as well, so their keys work wherever the focus is in it (the
// grid included). The window lays out the menu bar itself.
struct TEditMenus {
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr; // "Редактирование"
    QMenu* N2 = nullptr; // "Сервис"
    QAction* NAdd = nullptr;
    QAction* NEdit = nullptr;
    QAction* NDel = nullptr;
    QAction* NPost = nullptr;
    QAction* NCancel = nullptr;
    QAction* NDetail = nullptr;
    QAction* NSearch = nullptr;
    QAction* NRepeatSearch = nullptr;

    static TEditMenus Create(QWidget* window);
    // Enables or disables a whole menu together with its items' keys.
    static void SetMenuEnabled(QMenu* menu, bool enabled);
};

// -------------------------------------------------------------- status bar

// A status bar of fixed-width panels. A panel marked owner-drawn is painted
// by `onDrawPanel`; the others show their text.
class TStatusPanels : public QWidget {
    Q_OBJECT

public:
    explicit TStatusPanels(QWidget* parent = nullptr);

    void AddPanel(const QString& text, int width, bool ownerDrawn = false);
    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QRect PanelRect(int index) const;

    std::function<void(QPainter& painter, int index, const QRect& rect)> onDrawPanel;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        QString text;
        int width = 0;
        bool ownerDrawn = false;
    };
    std::vector<Panel> m_panels;
};

// The colour in which the editable-table windows write a status panel's
// text: blue for " Добавление" and " Изменение" in panel 0, the window text
// colour otherwise.
QColor StatusPanelTextColor(int index, const QString& text, const QPalette& palette);
// Fills the panel with the button face and writes its text one pixel right
// of and below the panel's corner in that colour.
void DrawStatusPanel(QPainter& painter, const QRect& rect, int index, const QString& text,
                     const QPalette& palette);

// --------------------------------------------------------------- placement

// "\Software\Archive\" + the form's name.
QString PlacementKey(const QString& formName);
// Reads Top, Left, Width and Height under `path` one by one, each with the
// window's present value as the default, and applies each as it is read.
// Left and Top are the window's outer position, Width and Height the size
// of its contents, as WriteWindowPlacement writes them, so that a save and
// a load leave the window where it was.
void ReadWindowPlacement(QWidget& window, const ISettings& settings, const QString& path);
void WriteWindowPlacement(const QWidget& window, ISettings& settings, const QString& path);

// ----------------------------------------------------------------- rights

// Whether a user of `role` may change the dictionaries and lists: not a
// guest, not a read-only user.
bool EditingAllowed(TUserRole role);
// The same for the user logged in.
bool EditingAllowed();

// ------------------------------------------------------ dataset operations

// The message of whatever a dataset operation threw.
QString ErrorMessage(std::exception_ptr error);

// Runs a piece of a handler. A database error is shown in the error window
// under `shortText` with the error's message, the silent abort shows nothing;
// nothing is thrown on. Returns whether the work ran to its end.
bool RunGuarded(const std::function<void()>& work,
                const QString& shortText = QStringLiteral("Ошибка при работе с данными!"));

// The first data field of a dataset (empty when it has none).
QString FirstFieldName(const platform::db::DataSet* dataSet);

// The post with which the browse mode ends an edit still open (not an
// insert). A keyed dataset refuses it silently, as it refuses every post it
// was not armed for; other errors reach the caller.
void PostLeftOver(platform::db::DataSet* dataSet);

// Posts the dataset (armed when it is a keyed one), reads it again and
// returns to the posted row by `keyName`. A failure shows the error window
// ("Archive", "Ошибка при сохранении", the message) and returns false; the
// dataset then stays in its editing state when the post itself failed (the
// silent abort of a before-post check shows nothing).
bool PostAndLocateReporting(platform::db::DataSet* dataSet, const QString& keyName);

class QToolBar;
class QToolButton;

// A grid column of a field with its title (and width; 0: from the field).
platform::widgets::GridColumn TableColumn(const char* field, const QString& title, int width = 0);
// A flat tool button with a standard icon and a hint, added to the bar.
QToolButton* NewToolButton(QToolBar* bar, const QString& name, QStyle::StandardPixmap icon,
                           const QString& hint);
