/*
 * Stops a page change before it starts whenever canChangePage returns false. The tab bar's clicks,
 * keys and wheel turns and the widget's own page keys are all checked, and SelectPage runs the
 * same test for page changes the program makes.
 */
#include "ui/main/Notebook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

TNotebook::TNotebook(QWidget* parent)
    : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
}

bool TNotebook::SelectPage(int index) {
    // Selecting the page that is already current succeeds without asking canChangePage.
    if (index == currentIndex())
        return true;
    if (index < 0 || index >= count() || refused())
        return false;
    setCurrentIndex(index);
    // The result shows whether the change actually happened.
    return currentIndex() == index;
}

bool TNotebook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int tab = tabBar()->tabAt(mouse->position().toPoint());
            // A click on empty bar space (tab -1) or on the current tab changes nothing, so it
            // passes even while changes are refused.
            if (tab >= 0 && tab != currentIndex() && refused())
                return true;
            break;
        }
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // Every key and wheel turn on the tab bar is dropped while changes are refused,
            // whatever the key.
            if (refused())
                return true;
            break;
        default:
            break;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void TNotebook::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab, Ctrl+PgUp and their kind change the page from anywhere inside.
    const bool pageKey = (event->modifiers() & Qt::ControlModifier) &&
                         (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                          event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown);
    if (pageKey && refused()) {
        // The event is accepted so it is not passed on to the parent widget.
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
