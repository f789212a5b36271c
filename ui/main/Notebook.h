#pragma once

// The main window's page control. A tab bar cannot refuse a change once it
// has begun, so the refusal comes first: a click, key or wheel turn that
// would change the page is dropped while `canChangePage` says no, and the
// program's own page changes go through SelectPage, which asks the same.

#include <QTabWidget>

#include <functional>

class TNotebook : public QTabWidget {
    Q_OBJECT

public:
    explicit TNotebook(QWidget* parent = nullptr);

    // Asked before the page changes; false keeps the current page.
    std::function<bool()> canChangePage;

    // Selects a page unless the change is refused; whether it is now current.
    bool SelectPage(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool refused() const { return canChangePage && !canChangePage(); }
};
