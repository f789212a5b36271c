/*
 * Collects the helpers the archive's windows share: the editing and service menus with their
 * shortcuts, a painted multi-panel status bar, reading and writing window placement, the editing
 * right taken from the user role, and wrappers that turn dataset exceptions into error windows.
 * Menu actions are added to the window as well as to the menu, so their shortcuts work while the
 * menus are closed. The dataset wrappers treat platform::db::Abort as a silent stop and any other
 * exception as an error to show.
 */
#include "ui/dialogs/DialogSupport.h"

#include <QToolBar>
#include <QToolButton>

#include "app/Settings.h"
#include "db/DataSet.h"
#include "db/Errors.h"
#include "db/RTables.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

using platform::db::DataSet;

// ------------------------------------------------------------------- menus

namespace {

QAction* addItem(QMenu* menu, QWidget* window, const QString& name, const QString& caption,
                 const QList<QKeySequence>& keys = {}) {
    // Each action is parented to the window and also added to it, so with the window shortcut
    // context its keys work anywhere in the window, menu open or not.
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    window->addAction(action);
    return action;
}

// Enter is both the main keyboard's Return and the keypad's Enter.
QList<QKeySequence> withEnter(Qt::KeyboardModifier modifier) {
    // Return, Enter and keypad Enter, each with the given modifier, so either Enter key triggers
    // the item.
    return {QKeySequence(modifier | Qt::Key_Return), QKeySequence(modifier | Qt::Key_Enter),
            QKeySequence(modifier | Qt::KeypadModifier | Qt::Key_Enter)};
}

} // namespace

TEditMenus TEditMenus::Create(QWidget* window) {
    TEditMenus m;
    m.MainMenu1 = new QMenuBar(window);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    m.N1 = m.MainMenu1->addMenu(QStringLiteral("Редактирование"));
    m.N1->setObjectName(QStringLiteral("N1"));
    m.NAdd = addItem(m.N1, window, QStringLiteral("NAdd"), QStringLiteral("Добавить"),
                     {QKeySequence(Qt::Key_Insert)});
    m.NEdit = addItem(m.N1, window, QStringLiteral("NEdit"), QStringLiteral("Изменить"),
                      withEnter(Qt::ShiftModifier));
    m.NDel = addItem(m.N1, window, QStringLiteral("NDel"), QStringLiteral("Удалить"),
                     {QKeySequence(Qt::ControlModifier | Qt::Key_Delete)});
    m.N1->addSeparator();
    m.NPost = addItem(m.N1, window, QStringLiteral("NPost"), QStringLiteral("Сохранить"),
                      withEnter(Qt::ControlModifier));
    m.NCancel = addItem(m.N1, window, QStringLiteral("NCancel"), QStringLiteral("Отменить изменения"),
                        {QKeySequence(Qt::ShiftModifier | Qt::Key_Escape)});

    m.N2 = m.MainMenu1->addMenu(QStringLiteral("Сервис"));
    m.N2->setObjectName(QStringLiteral("N2"));
    m.NDetail = addItem(m.N2, window, QStringLiteral("NDetail"), QStringLiteral("Подробно"));
    m.NDetail->setCheckable(true);
    m.N2->addSeparator();
    m.NSearch = addItem(m.N2, window, QStringLiteral("NSearch"), QStringLiteral("Поиск"),
                        {QKeySequence(Qt::ControlModifier | Qt::Key_F)});
    m.NRepeatSearch = addItem(m.N2, window, QStringLiteral("NRepeatSearch"), QStringLiteral("Повтор поиска"),
                              {QKeySequence(Qt::Key_F3)});
    // Повтор поиска starts disabled; Подробно is the only checkable item.
    m.NRepeatSearch->setEnabled(false);
    return m;
}

void TEditMenus::SetMenuEnabled(QMenu* menu, bool enabled) {
    // Both the menu and its action in the bar are disabled, so the title greys out and the menu
    // cannot be opened.
    menu->setEnabled(enabled);
    menu->menuAction()->setEnabled(enabled);
}

// -------------------------------------------------------------- status bar

TStatusPanels::TStatusPanels(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TStatusPanels::AddPanel(const QString& text, int width, bool ownerDrawn) {
    // Panels are laid out left to right in the order they were added.
    m_panels.push_back({text, width, ownerDrawn});
    update();
}

QString TStatusPanels::PanelText(int index) const {
    // An index out of range gives an empty text.
    return index >= 0 && index < PanelCount() ? m_panels[size_t(index)].text : QString();
}

void TStatusPanels::SetPanelText(int index, const QString& text) {
    // Unchanged text skips the repaint.
    if (index < 0 || index >= PanelCount() || m_panels[size_t(index)].text == text)
        return;
    m_panels[size_t(index)].text = text;
    update();
}

QRect TStatusPanels::PanelRect(int index) const {
    // Each panel starts after the widths of those before it, plus 2 pixels per panel. The last
    // panel stretches to the right edge but is never narrower than its own width. With widths 100
    // and 50 in a 300-pixel bar, panel 1 starts at 102 and is max(50, 198) = 198 wide.
    int left = 0;
    for (int i = 0; i < index && i < PanelCount(); ++i)
        left += m_panels[size_t(i)].width + 2;
    const int width = index == PanelCount() - 1
                          ? std::max(m_panels[size_t(index)].width, this->width() - left)
                          : m_panels[size_t(index)].width;
    return QRect(left, 0, width, height());
}

QSize TStatusPanels::sizeHint() const {
    int width = 0;
    for (const Panel& p : m_panels)
        width += p.width + 2;
    // The height is one text line plus 6 pixels.
    return QSize(width, fontMetrics().height() + 6);
}

void TStatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = PanelRect(i);
        const Panel& p = m_panels[size_t(i)];
        // An owner-drawn panel falls back to plain text when no onDrawPanel is set; either way its
        // frame is drawn on top.
        if (p.ownerDrawn && onDrawPanel) {
            onDrawPanel(painter, i, r);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, p.text);
        }
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

QColor StatusPanelTextColor(int index, const QString& text, const QPalette& palette) {
    // Panel 0 turns blue while it shows the adding or changing mode. The texts must match exactly,
    // including the leading space.
    if (index == 0 && (text == QStringLiteral(" Добавление") || text == QStringLiteral(" Изменение")))
        return QColor(Qt::blue);
    return palette.color(QPalette::WindowText);
}

void DrawStatusPanel(QPainter& painter, const QRect& rect, int index, const QString& text,
                     const QPalette& palette) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    painter.setPen(StatusPanelTextColor(index, text, palette));
    const QRect textRect = rect.adjusted(1, 1, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
}

// --------------------------------------------------------------- placement

QString PlacementKey(const QString& formName) {
    return QStringLiteral("\\Software\\Archive\\") + formName;
}

void ReadWindowPlacement(QWidget& window, const ISettings& settings, const QString& path) {
    // Each value is read and applied in turn, with the window's present value as the default, so a
    // missing key leaves that part unchanged.
    const int top = settings.ReadInteger(path, QStringLiteral("Top"), window.y());
    window.move(window.x(), top);
    const int left = settings.ReadInteger(path, QStringLiteral("Left"), window.x());
    window.move(left, window.y());
    const int width = settings.ReadInteger(path, QStringLiteral("Width"), window.width());
    window.resize(width, window.height());
    const int height = settings.ReadInteger(path, QStringLiteral("Height"), window.height());
    window.resize(window.width(), height);
}

void WriteWindowPlacement(const QWidget& window, ISettings& settings, const QString& path) {
    settings.WriteInteger(path, QStringLiteral("Top"), window.y());
    settings.WriteInteger(path, QStringLiteral("Left"), window.x());
    settings.WriteInteger(path, QStringLiteral("Width"), window.width());
    settings.WriteInteger(path, QStringLiteral("Height"), window.height());
}

// ----------------------------------------------------------------- rights

bool EditingAllowed(TUserRole role) {
    // Every role except guest and read-only may edit.
    return role != urGuest && role != urReadOnly;
}

bool EditingAllowed() {
    return EditingAllowed(TArchiveCore::Instance().UserRole());
}

// ------------------------------------------------------ dataset operations

QString ErrorMessage(std::exception_ptr error) {
    // Database errors give their own message. Other standard exceptions give their what() text in
    // the local encoding.
    try {
        std::rethrow_exception(error);
    } catch (const platform::db::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

bool RunGuarded(const std::function<void()>& work, const QString& shortText) {
    try {
        work();
        return true;
    } catch (const platform::db::Abort&) {
        return false;
    } catch (...) {
        ShowDataError(shortText, ErrorMessage(std::current_exception()));
        return false;
    }
}

QString FirstFieldName(const DataSet* dataSet) {
    if (!dataSet)
        return QString();
    // Only fields of Data kind count. The result is empty when there is no dataset or no such
    // field.
    for (int i = 0; i < dataSet->fieldCount(); ++i)
        if (dataSet->field(i)->kind() == platform::db::FieldKind::Data)
            return dataSet->field(i)->fieldName();
    return QString();
}

void PostLeftOver(DataSet* dataSet) {
    try {
        // Only Abort is swallowed here; other errors reach the caller.
        dataSet->post();
    } catch (const platform::db::Abort&) {
        // Not armed: the edit stays as it is.
    }
}

bool PostAndLocateReporting(DataSet* dataSet, const QString& keyName) {
    try {
        if (auto* keyed = dynamic_cast<TRKeyedDataSet*>(dataSet))
            keyed->ToDo = tsPost;
        dataSet->post();
        // RefreshAndLocate runs with keyName only after a post that did not throw.
        RefreshAndLocate(dataSet, keyName);
        return true;
    } catch (const platform::db::Abort&) {
        return false;
    } catch (...) {
        // Errors other than Abort, from either the post or the refresh, show in the error window
        // under "Ошибка при сохранении".
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"),
                        ErrorMessage(std::current_exception()));
        return false;
    }
}

platform::widgets::GridColumn TableColumn(const char* field, const QString& title, int width) {
    platform::widgets::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = title;
    c.width = width;
    return c;
}

QToolButton* NewToolButton(QToolBar* bar, const QString& name, QStyle::StandardPixmap icon,
                           const QString& hint) {
    // An auto-raised button with a standard icon from the bar's style, appended to the end of the
    // bar.
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}
