/*
 * Builds the main window's menu bar and tool bar and finds their commands by caption. Menus are
 * made before the tool bar because most tool buttons forward to a menu item found by its exact
 * text. Items are recorded in m_items, menus in m_menus, and buttons in m_tools and in
 * m_toolItems, which maps each button to its menu item or null. SyncTools derives a linked
 * button's enabled state from its own flag and from whether its item and every menu above it are
 * enabled. For that reason ApplyRights and UpdateAllDocsCommands change items and flags first and
 * then call SyncTools.
 */
#include "ui/main/MainCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The order matters: CreateToolBar looks up menu items that CreateMenus made.
TMainCommands::TMainCommands(QMainWindow* window)
    : m_window(window) {
    CreateMenus();
    CreateToolBar();
}

// The item is recorded in m_items, where MenuItem later finds it by its full text, including any
// tab and key text added by shownKey.
QAction* TMainCommands::AddItem(QMenu* menu, const QString& caption, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    action->setShortcut(shortcut);
    // The window holds every command too, so that the keys of items in a
    // hidden menu ("Выбор") still work.
    m_window->addAction(action);
    m_items << action;
    return action;
}

// The hint is both the button's text and its tooltip; ToolButton finds the button by that tooltip.
// With a menu item, a click triggers that item, so the item's handlers run. With null, the button
// forwards nothing and SyncTools skips it.
QAction* TMainCommands::AddTool(const QString& hint, QAction* same) {
    QAction* tool = m_toolBar->addAction(hint);
    tool->setToolTip(hint);
    if (same)
        QObject::connect(tool, &QAction::triggered, same, &QAction::trigger);
    m_tools << tool;
    m_toolItems.insert(tool, same);
    return tool;
}

// Only the direct actions of the first menu with that title are searched, so the caller can pick
// one of several equal captions, such as "Экземпляры" under "Сметы".
QAction* TMainCommands::MenuItemIn(const QString& menuTitle, const QString& caption) const {
    const QMenu* menu = Menu(menuTitle);
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Checks enabled state only, not visibility. Example: after ApplyRights for a non-full role
// disables "Редактирование", "Удалить" is still enabled itself but is reported unavailable.
bool TMainCommands::IsAvailable(const QAction* item) const {
    if (!item || !item->isEnabled())
        return false;
    // Every menu the item sits in, up to the menu bar, must be enabled; a
    // menu that is only hidden ("Выбор") leaves its items' keys working.
    QList<const QAction*> pending{item};
    // Walks up through each menu's menu action; the menu bar and the window are not QMenus, so the
    // walk ends at the top.
    while (!pending.isEmpty()) {
        const QAction* action = pending.takeFirst();
        for (QObject* owner : action->associatedObjects()) {
            const auto* menu = qobject_cast<const QMenu*>(owner);
            if (!menu)
                continue;
            if (!menu->isEnabled())
                return false;
            pending << menu->menuAction();
        }
    }
    return true;
}

// The flag is stored as the dynamic property "ownEnabled"; an unknown hint changes nothing. For a
// button with no menu item, SyncTools leaves the enabled state alone.
void TMainCommands::SetToolEnabled(const QString& hint, bool enabled) {
    if (QAction* tool = ToolButton(hint)) {
        tool->setProperty("ownEnabled", enabled);
        SyncTools();
    }
}

// A missing ownEnabled property counts as true. Example: the "Перейти к стройке" button has no
// property until UpdateAllDocsCommands sets one, so it follows its item, which starts disabled.
// After UpdateAllDocsCommands(true) both the item and the flag are true, so the button is enabled.
void TMainCommands::SyncTools() {
    for (auto it = m_toolItems.cbegin(); it != m_toolItems.cend(); ++it) {
        QAction* tool = it.key();
        const QAction* item = it.value();
        if (!item)
            continue;
        const QVariant own = tool->property("ownEnabled");
        tool->setEnabled((!own.isValid() || own.toBool()) && IsAvailable(item));
    }
}

void TMainCommands::CreateMenus() {
    // Makes a top-level menu on the menu bar when parent is null, otherwise a submenu, and records
    // it in m_menus for Menu().
    auto menu = [this](QMenu* parent, const QString& title) {
        QMenu* m = parent ? parent->addMenu(title) : m_window->menuBar()->addMenu(title);
        m_menus << m;
        return m;
    };
    // A second item with a key that an earlier item already takes shows the
    // key but does not get it.
    auto shownKey = [](const QString& caption, const QString& key) -> QString {
        return caption + u'\t' + key;
    };

    // The menu title is hidden from the bar, but its items are enabled and held by the window, so
    // Alt+1..7 and Alt+X still work.
    QMenu* choice = menu(nullptr, QStringLiteral("Выбор"));
    choice->menuAction()->setVisible(false);
    AddItem(choice, QStringLiteral("Пояснительные записки"), QKeySequence(Qt::ALT | Qt::Key_1));
    AddItem(choice, QStringLiteral("Сметы"), QKeySequence(Qt::ALT | Qt::Key_2));
    AddItem(choice, QStringLiteral("Чертежи"), QKeySequence(Qt::ALT | Qt::Key_3));
    AddItem(choice, QStringLiteral("Чертежи Н.О."), QKeySequence(Qt::ALT | Qt::Key_4));
    AddItem(choice, QStringLiteral("Исходящие"), QKeySequence(Qt::ALT | Qt::Key_5));
    AddItem(choice, QStringLiteral("Входящие"), QKeySequence(Qt::ALT | Qt::Key_6));
    AddItem(choice, QStringLiteral("Протоколы"), QKeySequence(Qt::ALT | Qt::Key_7));
    QAction* quit = AddItem(choice, QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X));
    QObject::connect(quit, &QAction::triggered, m_window, &QWidget::close);

    QMenu* editing = menu(nullptr, QStringLiteral("Редактирование"));
    // The editing items are found by caption; only the save and cancel items are also kept in
    // fields.
    AddItem(editing, QStringLiteral("Добавить"), QKeySequence(Qt::Key_Insert));
    // Shift+Enter and Ctrl+Enter take the keypad's Enter too.
    AddItem(editing, QStringLiteral("Изменить"), QKeySequence(Qt::SHIFT | Qt::Key_Return))
        ->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)});
    AddItem(editing, QStringLiteral("Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_saveChanges =
        AddItem(editing, QStringLiteral("Сохранить изменения"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_saveChanges->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    m_cancelChanges =
        AddItem(editing, QStringLiteral("Отменить изменения"), QKeySequence(Qt::SHIFT | Qt::Key_Escape));

    QMenu* reports = menu(nullptr, QStringLiteral("Отчеты"));
    QMenu* notes = menu(reports, QStringLiteral("Записки по ..."));
    AddItem(notes, QStringLiteral("проекту"));
    AddItem(notes, QStringLiteral("стройке"));
    AddItem(notes, QStringLiteral("Инв №/Дате поступления"));
    QMenu* smets = menu(reports, QStringLiteral("Сметы по ..."));
    QMenu* smetsByProject = menu(smets, QStringLiteral("проекту"));
    AddItem(smetsByProject, QStringLiteral("действующие"));
    AddItem(smetsByProject, QStringLiteral("все"));
    AddItem(smets, QStringLiteral("Инв №/Дате поступления"));
    QMenu* drafts = menu(reports, QStringLiteral("Чертежи по ..."));
    AddItem(drafts, QStringLiteral("Инв №/Дате поступления"));
    QMenu* draftsByProject = menu(drafts, QStringLiteral("проекту"));
    AddItem(draftsByProject, QStringLiteral("с листами"));
    AddItem(draftsByProject, QStringLiteral("без листов"));
    // Hidden items stay in m_items, so MenuItem still finds them.
    AddItem(draftsByProject, QStringLiteral("по зданиям(виду) объекта"))->setVisible(false);
    AddItem(draftsByProject, QStringLiteral("по марке объекта"));
    QMenu* positions = menu(reports, QStringLiteral("Чертежи НО"));
    AddItem(positions, QStringLiteral("Инв №/Дате поступления"));
    QMenu* positionsByProject = menu(positions, QStringLiteral("по проекту"));
    AddItem(positionsByProject, QStringLiteral("без листов"));
    // Items disabled here are enabled again only if other code enables them.
    AddItem(positionsByProject, QStringLiteral("с листами"))->setEnabled(false);
    AddItem(reports, QStringLiteral("Входящие"))->setEnabled(false);
    AddItem(reports, QStringLiteral("Исходящие"))->setEnabled(false);
    AddItem(reports, QStringLiteral("Протоколы"))->setEnabled(false);
    AddItem(reports, QStringLiteral("Статистика"));

    QMenu* books = menu(nullptr, QStringLiteral("Справочники"));
    AddItem(books, QStringLiteral("Сотрудники"), QKeySequence(Qt::Key_F4));
    AddItem(books, QStringLiteral("Отделы"), QKeySequence(Qt::Key_F5));
    AddItem(books, QStringLiteral("ГИПы"), QKeySequence(Qt::Key_F6));
    AddItem(books, QStringLiteral("Организации"));

    QMenu* service = menu(nullptr, QStringLiteral("Сервис"));
    AddItem(service, QStringLiteral("Показать детали проекта"), QKeySequence(Qt::Key_F2))->setCheckable(true);
    AddItem(service, QStringLiteral("Показать детали элементов"), QKeySequence(Qt::Key_F3))
        ->setCheckable(true);
    AddItem(service, QStringLiteral("Поиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    AddItem(service, shownKey(QStringLiteral("Повтор поиска"), QStringLiteral("F3")));
    QMenu* serviceNotes = menu(service, QStringLiteral("Пояснительные записки"));
    AddItem(serviceNotes, QStringLiteral("Задолженность сотрудников по ПЗ"),
            QKeySequence(Qt::ALT | Qt::Key_D));
    AddItem(serviceNotes, QStringLiteral("Проверка наличия док-ов ПЗ"));
    AddItem(serviceNotes, QStringLiteral("Экземпляры"));
    QMenu* serviceSmets = menu(service, QStringLiteral("Сметы"));
    AddItem(serviceSmets, QStringLiteral("Экземпляры"));
    QMenu* serviceDrafts = menu(service, QStringLiteral("Чертежи"));
    AddItem(serviceDrafts, QStringLiteral("Листы"));
    AddItem(serviceDrafts, QStringLiteral("Изменения"), QKeySequence(Qt::ALT | Qt::Key_L))->setVisible(false);
    QMenu* letters = menu(service, QStringLiteral("Входящие/Исходящие"));
    AddItem(letters, shownKey(QStringLiteral("Сформировать письмо"), QStringLiteral("Ctrl+F")));
    AddItem(letters, QStringLiteral("Прикрепить существующее письмо"), QKeySequence(Qt::CTRL | Qt::Key_A));
    AddItem(letters, QStringLiteral("Показать док-ты за год..."), QKeySequence(Qt::ALT | Qt::Key_P));
    AddItem(service, QStringLiteral("Список инв.№ и наименований"), QKeySequence(Qt::CTRL | Qt::Key_N));
    AddItem(service, QStringLiteral("Список всех документов"), QKeySequence(Qt::CTRL | Qt::Key_V));
    AddItem(service, QStringLiteral("Перейти к стройке"), QKeySequence(Qt::CTRL | Qt::Key_B))
        ->setEnabled(false);
    AddItem(service, QStringLiteral("Просмотр исходного документа "), QKeySequence(Qt::ALT | Qt::Key_F3));
    AddItem(service, QStringLiteral("Просмотр сканированного документа"), QKeySequence(Qt::ALT | Qt::Key_F2));
    AddItem(service, QStringLiteral("Сортировка по колонке"))->setVisible(false);
    AddItem(service, QStringLiteral("Заархивировать и отправить по  e-mail"),
            QKeySequence(Qt::CTRL | Qt::Key_M));
    AddItem(service, QStringLiteral("Перенести док-т в другой проект/стройку"),
            QKeySequence(Qt::CTRL | Qt::Key_C));
    AddItem(service, QStringLiteral("Создать папку на сервере"));
    QMenu* setup = menu(service, QStringLiteral("Настройка"));
    // The item starts unchecked and the tool bar starts hidden, so they agree until the item's
    // toggled signal changes the bar.
    m_toolBarItem = AddItem(setup, QStringLiteral("Панель инструментов"));
    m_toolBarItem->setCheckable(true);
    QMenu* saver = menu(setup, QStringLiteral("Хранитель экрана"));
    saver->menuAction()->setVisible(false);
    // The group is exclusive, as QActionGroup is by default, so only one of "Отключить" and "5
    // секунд" can be checked. "Запустить" stays outside the group.
    auto* saverGroup = new QActionGroup(m_window);
    QAction* off = AddItem(saver, QStringLiteral("Отключить"));
    QAction* five = AddItem(saver, QStringLiteral("5 секунд"));
    for (QAction* a : {off, five}) {
        a->setCheckable(true);
        saverGroup->addAction(a);
    }
    off->setChecked(true);
    AddItem(saver, QStringLiteral("Запустить"), QKeySequence(Qt::Key_F12));
    AddItem(setup, QStringLiteral("Параметры архива"));
    QMenu* database = menu(service, QStringLiteral("Работа с БД"));
    AddItem(database, QStringLiteral("Путь к БД"));
    AddItem(database, QStringLiteral("Проверка целостности"));
    AddItem(service, QStringLiteral("Сократить имена папок до 50 символов"))->setVisible(false);
    AddItem(service, QStringLiteral("Листы (экземпляры)"), QKeySequence(Qt::CTRL | Qt::Key_L));
    AddItem(service, QStringLiteral("Удалить ссылку"), QKeySequence(Qt::CTRL | Qt::Key_F12));
    AddItem(service, QStringLiteral("Корректировка данных СМЕТ и ПЗ"))->setVisible(false);

    QMenu* help = menu(nullptr, QStringLiteral("?"));
    AddItem(help, QStringLiteral("О программе"));
    AddItem(help, QStringLiteral("Помощь"), QKeySequence(Qt::Key_F1));

    // The popup's single action is not added through AddItem, so MenuItem cannot find it;
    // RemoveDebtItem returns it.
    m_notesPopup = new QMenu(m_window);
    m_notesPopup->addAction(QStringLiteral("Убрать задолженность"));
}

void TMainCommands::CreateToolBar() {
    m_toolBar = m_window->addToolBar(QStringLiteral("ToolBar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->hide();
    // Four hidden placeholder buttons with no menu item; ToolButton can still find them by hint.
    for (const QString& hidden : {QStringLiteral("Добавить"), QStringLiteral("Редактировать"),
                                  QStringLiteral("Отмена"), QStringLiteral("Сохранить")})
        AddTool(hidden, nullptr)->setVisible(false);
    AddTool(QStringLiteral("Справочник сотрудников"), MenuItem(QStringLiteral("Сотрудники")));
    AddTool(QStringLiteral("Справочник отделов"), MenuItem(QStringLiteral("Отделы")));
    AddTool(QStringLiteral("Справочник ГИПов"), MenuItem(QStringLiteral("ГИПы")));
    // The button stays pressed while the details are shown.
    QAction* details = MenuItem(QStringLiteral("Показать детали элементов"));
    QAction* detailsTool = AddTool(QStringLiteral("Подробно/кратко"), nullptr);
    m_toolItems.insert(detailsTool, details);
    detailsTool->setCheckable(true);
    // A click checks the button and triggers the item, then copies the item's state back. The
    // toggled connection below keeps the button in step when F3 or the menu changes the item.
    QObject::connect(detailsTool, &QAction::triggered, details, [details, detailsTool] {
        details->trigger();
        detailsTool->setChecked(details->isChecked());
    });
    QObject::connect(details, &QAction::toggled, detailsTool, &QAction::setChecked);
    AddTool(QStringLiteral("Поиск"), MenuItem(QStringLiteral("Поиск")));
    // The menu caption carries the shown key, so the lookup must include "\tF3".
    AddTool(QStringLiteral("Повтор поиска"), MenuItem(QStringLiteral("Повтор поиска\tF3")));
    // The menu caption ends with a space, while the hint does not.
    AddTool(QStringLiteral("Просмотр исходного документа"),
            MenuItem(QStringLiteral("Просмотр исходного документа ")));
    AddTool(QStringLiteral("Просмотр сканированного документа"),
            MenuItem(QStringLiteral("Просмотр сканированного документа")));
    AddTool(QStringLiteral("Проверка наличия док-ов ПЗ"),
            MenuItem(QStringLiteral("Проверка наличия док-ов ПЗ")));
    AddTool(QStringLiteral("Создать папку на сервере"), MenuItem(QStringLiteral("Создать папку на сервере")));
    AddTool(QStringLiteral("Весь список док-ов"), MenuItem(QStringLiteral("Список всех документов")));
    // A setEnabled(false) here lasts only until the next SyncTools, which enables the button
    // whenever its item is available.
    AddTool(QStringLiteral("Перейти к стройке"), MenuItem(QStringLiteral("Перейти к стройке")))
        ->setEnabled(false);
    AddTool(QStringLiteral("Листы (экземпляры)"), MenuItem(QStringLiteral("Листы (экземпляры)")));
    AddTool(QStringLiteral("Список инв.№ и наименований"),
            MenuItem(QStringLiteral("Список инв.№ и наименований")));
    AddTool(QStringLiteral("Сформировать письмо"), MenuItem(QStringLiteral("Сформировать письмо\tCtrl+F")))
        ->setEnabled(false);
    AddTool(QStringLiteral("Прикрепить существующее письмо"),
            MenuItem(QStringLiteral("Прикрепить существующее письмо")))
        ->setEnabled(false);
    AddTool(QStringLiteral("Задолженность сотрудников по ПЗ"),
            MenuItem(QStringLiteral("Задолженность сотрудников по ПЗ")));
    AddTool(QStringLiteral("ToolButton26"), nullptr)->setVisible(false);
    // The hint has one space before "e-mail" and the menu caption has two; ToolButton and MenuItem
    // each need their own spelling.
    AddTool(QStringLiteral("Заархивировать и отправить по e-mail"),
            MenuItem(QStringLiteral("Заархивировать и отправить по  e-mail")))
        ->setVisible(false);
    QObject::connect(m_toolBarItem, &QAction::toggled, m_toolBar, &QWidget::setVisible);
}

// Returns the first match in creation order. For example, "Входящие" gives the hidden "Выбор" item
// rather than the "Отчеты" one, and "Экземпляры" gives the item under "Пояснительные записки".
QAction* TMainCommands::MenuItem(const QString& caption) const {
    for (QAction* a : m_items)
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Returns the first match: "проекту" gives the submenu of "Сметы по ...", not that of "Чертежи по
// ...".
QMenu* TMainCommands::Menu(const QString& title) const {
    for (QMenu* m : m_menus)
        if (m->title() == title)
            return m;
    return nullptr;
}

QAction* TMainCommands::ToolButton(const QString& hint) const {
    for (QAction* a : m_tools)
        if (a->toolTip() == hint)
            return a;
    return nullptr;
}

// Every caption and hint named here must exist, because the lookup results are used without a null
// check. Only urFull gets full rights, and every other role loses all of these commands. SyncTools
// runs last because buttons depend on the item and menu states changed above.
void TMainCommands::ApplyRights(TUserRole role) {
    const bool full = role == urFull;
    Menu(QStringLiteral("Редактирование"))->setEnabled(full);
    for (const QString& item :
         {QStringLiteral("Изменения"), QStringLiteral("Проверка целостности"),
          QStringLiteral("Заархивировать и отправить по  e-mail"),
          QStringLiteral("Задолженность сотрудников по ПЗ"), QStringLiteral("Создать папку на сервере"),
          QStringLiteral("Проверка наличия док-ов ПЗ"), QStringLiteral("Сформировать письмо\tCtrl+F"),
          QStringLiteral("Прикрепить существующее письмо")})
        MenuItem(item)->setEnabled(full);
    // For a non-full role these buttons are hidden, not only disabled.
    for (const QString& tool :
         {QStringLiteral("Сформировать письмо"), QStringLiteral("Прикрепить существующее письмо"),
          QStringLiteral("Заархивировать и отправить по e-mail"),
          QStringLiteral("Проверка наличия док-ов ПЗ"), QStringLiteral("Создать папку на сервере"),
          QStringLiteral("Задолженность сотрудников по ПЗ")})
        ToolButton(tool)->setVisible(full);
    MenuItem(QStringLiteral("Перенести док-т в другой проект/стройку"))->setVisible(full);
    Menu(QStringLiteral("Настройка"))->menuAction()->setVisible(full);
    // Both change documents: full rights only.
    MenuItem(QStringLiteral("Удалить ссылку"))->setEnabled(full);
    RemoveDebtItem()->setEnabled(full);
    SyncTools();
}

// value(0) gives null on an empty list; CreateMenus always adds one action.
QAction* TMainCommands::RemoveDebtItem() const {
    return m_notesPopup->actions().value(0);
}

// With all true, "Список всех документов" is disabled and "Перейти к стройке" enabled, and with
// false the reverse. The buttons take the same states through their own flags and the SyncTools
// call.
void TMainCommands::UpdateAllDocsCommands(bool all) {
    MenuItem(QStringLiteral("Список всех документов"))->setEnabled(!all);
    MenuItem(QStringLiteral("Перейти к стройке"))->setEnabled(all);
    ToolButton(QStringLiteral("Весь список док-ов"))->setProperty("ownEnabled", !all);
    ToolButton(QStringLiteral("Перейти к стройке"))->setProperty("ownEnabled", all);
    SyncTools();
}
