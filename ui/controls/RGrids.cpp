/*
 * Extends the platform data grid with a column layout stored per field in settings, Tab and
 * Shift+Tab that wrap within the current row, and a mouseDown signal fed from the cells and both
 * headers. The constructor passes the base grid's title clicks straight out as columnClick,
 * filters the vertical header's viewport so its presses reach eventFilter, and queues dataset
 * errors to ReportError. SaveColumnLayout and LoadColumnLayout both build their keys through
 * columnKey, which relies on ownsKey, so the two agree on which columns take part. moveCursor
 * finds the first and last shown columns from the current display order each time it is called.
 */
#include "ui/controls/RGrids.h"

#include "app/Settings.h"
#include "db/RTables.h"
#include "desktop/ProgramLog.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <exception>

using platform::widgets::DBGrid;

TrDBGrid::TrDBGrid(QWidget* parent)
    : DBGrid(parent) {
    // Signal-to-signal connection: the base grid's titleClicked goes straight out as columnClick,
    // and no method of this class runs in between.
    connect(this, &DBGrid::titleClicked, this, &TrDBGrid::columnClick);
    // Title presses reach the base grid's filter first; the indicator's go
    // through this grid's filter only.
    verticalHeader()->viewport()->installEventFilter(this);
    // Queued, so ShowDataError runs after the failing call has returned; a direct connection would
    // open the window from inside that call.
    connect(this, &DBGrid::operationFailed, this, &TrDBGrid::ReportError, Qt::QueuedConnection);
}

TrDBGrid::~TrDBGrid() = default;

void TrDBGrid::ReportError(const QString& message) {
    // m_reporting is set only while ShowDataError runs, so an error that arrives before it returns
    // is only logged, prefixed with the grid's object name.
    if (m_reporting) {
        platform::writeLog(objectName() + QStringLiteral(": ") + message);
        return;
    }
    m_reporting = true;
    ShowDataError(QStringLiteral("Ошибка при работе с данными!"), message);
    m_reporting = false;
}

// ------------------------------------------------------------------ layout

bool TrDBGrid::ownsKey(int column) const {
    // A column owns the key only if columnOfField maps its field back to this same column; for
    // example, if columns 2 and 5 both show NAME and columnOfField gives 2, column 5 gets no key.
    const QString field = this->column(column).fieldName;
    if (field.isEmpty())
        return false;
    return columnOfField(field) == column;
}

QString TrDBGrid::columnKey(const QString& path, int column) const {
    // Out-of-range and non-owning columns get an empty key, which both layout methods treat as
    // skip. Example: path P, grid Grid and field NAME give P\Grid\NAME; a path already ending in a
    // backslash gets no second one.
    if (column < 0 || column >= columnCount() || !ownsKey(column))
        return QString();
    QString key = path;
    if (!key.endsWith(u'\\'))
        key += u'\\';
    return key + objectName() + u'\\' + this->column(column).fieldName;
}

void TrDBGrid::SaveColumnLayout(ISettings& settings, const QString& path) const {
    // order[position] is a column's definition index, so position is the display slot it is saved
    // under.
    const QVector<int> order = columnOrder();
    for (int position = 0; position < order.size(); ++position) {
        const int column = order[position];
        const QString key = columnKey(path, column);
        if (key.isEmpty())
            continue;
        settings.WriteInteger(key, QStringLiteral("Index"), position);
        settings.WriteInteger(key, QStringLiteral("Width"), columnWidth(column));
    }
}

void TrDBGrid::LoadColumnLayout(const ISettings& settings, const QString& path) {
    try {
        for (int column = 0; column < columnCount(); ++column) {
            const QString key = columnKey(path, column);
            if (key.isEmpty())
                continue;
            // A missing or non-positive width leaves the column's current width.
            const int width = settings.ReadInteger(key, QStringLiteral("Width"), 0);
            if (width > 0)
                setColumnWidth(column, width);
        }

        struct Claim {
            int column;
            int position;
        };
        QVector<Claim> claims;
        // Claims are collected in display order, and the inner loop below stops at the first
        // match, so of two claims on the same position the column shown earlier wins.
        for (int column : columnOrder()) {
            const QString key = columnKey(path, column);
            if (key.isEmpty())
                continue;
            // A missing value reads as -1 and leaves the column out.
            const int saved = settings.ReadInteger(key, QStringLiteral("Index"), -1);
            if (saved != -1)
                claims.push_back({column, saved});
        }
        // Filling the positions in ascending order never disturbs a position
        // already filled, so a complete layout comes back exactly.
        const int n = int(claims.size());
        // Example: claims A at 1, B at 0 and C at 2. p = 0 moves B to 0, p = 1 moves A to 1, p = 2
        // moves C to 2. A claim at n or more is never matched.
        for (int p = 0; p < n; ++p) {
            for (const Claim& claim : claims) {
                if (claim.position == p) {
                    moveColumn(claim.column, p);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // A layout that cannot be read leaves the grid as far as it got.
    }
}

// ---------------------------------------------------------------- Tab key

int TrDBGrid::firstShownColumn() const {
    // Walks the display order but returns a definition index, which is what current.column() is
    // compared with.
    for (int column : columnOrder())
        if (!isColumnHidden(column))
            return column;
    return -1;
}

int TrDBGrid::lastShownColumn() const {
    const QVector<int> order = columnOrder();
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (!isColumnHidden(*it))
            return *it;
    return -1;
}

QModelIndex TrDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Tab arrives as MoveNext without modifiers, Shift+Tab as MovePrevious
    // with Shift; an editor closed by Tab or Shift+Tab asks without modifiers.
    const QModelIndex current = currentIndex();
    const bool next = action == MoveNext && modifiers == Qt::NoModifier;
    const bool previous =
        action == MovePrevious && (modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier);
    // Only these two cases wrap. Example: shown columns in display order 3, 0, 4: Tab on 4 goes to
    // 3 in the same row, and Shift+Tab on 3 goes to 4. Everything else goes to the base grid.
    if (current.isValid() && (next || previous)) {
        const int first = firstShownColumn();
        const int last = lastShownColumn();
        if (next && current.column() == last)
            return model()->index(current.row(), first);
        if (previous && current.column() == first)
            return model()->index(current.row(), last);
    }
    return DBGrid::moveCursor(action, modifiers);
}

// ------------------------------------------------------------ mouse downs

void TrDBGrid::reportMouseDown(QWidget* from, const QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    // Other buttons, such as back and forward, emit nothing.
    if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton)
        return;
    // Cells, the title row and the indicator each report in their own widget's coordinates;
    // mapping them to the grid gives one coordinate space for every source.
    const QPoint position = from->mapTo(this, event->position().toPoint());
    Q_EMIT mouseDown(button, event->modifiers(), position);
}

void TrDBGrid::mousePressEvent(QMouseEvent* event) {
    DBGrid::mousePressEvent(event);
    reportMouseDown(viewport(), event);
}

bool TrDBGrid::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's result is returned unchanged, and mouseDown is emitted even when the base
    // grid consumed the press.
    const bool handled = DBGrid::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport()))
        reportMouseDown(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    return handled;
}
