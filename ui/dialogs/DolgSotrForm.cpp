/*
 * Lists the employees next to the explanatory notes each one holds, and lets the user lend a note,
 * take one or all back, and print who holds what. Employees come from the reference database and
 * notes from the archive database. A change of current employee reopens the notes query with that
 * employee's SOTRID and refreshes the department name. Lending inserts a scratch record into the
 * notes query only so the detail edits have something to bind to. Its post always aborts, and
 * SaveDebt writes LOCATION, LOC_FIO and optionally DATE_VYD straight to NOTES by INVNUM. While
 * that record is open, m_adding blocks the reload and the remove actions.
 */
#include "ui/dialogs/DolgSotrForm.h"

#include "ui/dialogs/DebtsSheetBook.h"

#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/dialogs/GridSearch.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <map>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::DataSource;
using platform::db::Query;
using platform::widgets::DBEdit;

namespace {

// The inner join drops any employee whose OTDELID matches no department, so that employee does not
// appear in the list.
const QString kEmployees =
    QStringLiteral("SELECT A.SOTRID, A.OTDELID, A.TABNOM, A.FIO, B.OTDEL FROM Sotrud A, "
                   "Otdel B WHERE (B.OTDELID=A.OTDELID) ORDER BY A.FIO");
// The notes the employee holds; an employee's key is never 0, so without a
// current employee the list is empty.
const QString kDebts = QStringLiteral("SELECT * FROM NOTES WHERE LOCATION = :SOTRID ORDER BY INVNUM");
// Serves as both the object name and the registry key of the placement.
const QString kFormName = QStringLiteral("DolgSotrForm");

// Gives three sequences so that the modifier works with Return, with Enter and with keypad Enter;
// Ctrl+Return, for example, triggers the action.
QList<QKeySequence> withEnter(Qt::KeyboardModifier modifier) {
    return {QKeySequence(modifier | Qt::Key_Return), QKeySequence(modifier | Qt::Key_Enter),
            QKeySequence(modifier | Qt::KeypadModifier | Qt::Key_Enter)};
}

// Returns a null value when the dataset is missing, closed, has no current row or lacks the field.
// Callers treat isNull() as "no current record".
QVariant current(const DataSet* ds, const char* field) {
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return QVariant();
    const platform::db::Field* f = ds->findField(QLatin1String(field));
    return f ? f->value() : QVariant();
}

void message(QWidget* parent, const QString& text) {
    platform::interaction().message(parent, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Warning);
}

// Only ASCII 0-9 counts. Empty text, signs and spaces are rejected, so "+5" fails here even though
// toInt would accept it.
bool isDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// --------------------------------------------------------------- the sheet

const TDebtsSheet::Cell* TDebtsSheet::At(int row, int column) const {
    // Linear scan that returns the first cell at that position, or null when there is none.
    // Positions are as BuildDebtsSheet puts them, with rows and columns starting at 1.
    for (const Cell& c : Cells)
        if (c.Row == row && c.Column == column)
            return &c;
    return nullptr;
}

std::function<bool(const TDebtsSheet&, QWidget*)>& TDolgSotrForm::SheetWriter() {
    // A function-local static, set once to SaveAndOpenDebtsBook. Returning it by reference lets it
    // be replaced or cleared; Print checks for the cleared case.
    static std::function<bool(const TDebtsSheet&, QWidget*)> writer = SaveAndOpenDebtsBook;
    return writer;
}

// Lays out the report. The title goes in row 1 and the headers in row 2, columns 1 to 3. Each
// employee holding notes then gets a bold name row, one row per note and a gap of two rows.
// Example: with A holding 2 notes and B holding 1, A's name is in row 3 and its notes in rows 4-5,
// so r reaches 5 and then 7. B's name is in row 7 and its note in row 8, so r ends at 10.
TDebtsSheet TDolgSotrForm::BuildDebtsSheet(TDM& dm, const QDate& today) {
    const QLocale locale;
    TDebtsSheet sheet;
    auto put = [&sheet](int row, int column, const QVariant& value, bool bold = false, bool wrap = false) {
        sheet.Cells.append(TDebtsSheet::Cell{row, column, value, bold, wrap});
    };
    // The bold title sits in column 2 and carries today's date in the locale's short format.
    put(1, 2,
        QString(QStringLiteral("   Задолженность сотрудников по ПЗ  на  ") +
                locale.toString(today, QLocale::ShortFormat)),
        true);
    put(2, 1, QStringLiteral("Инв №"), true, true);
    put(2, 2, QStringLiteral("Наименование"), true, true);
    put(2, 3, QStringLiteral("Дата выдачи"), true, true);

    // Every lent note in one reading, by employee, in inventory order: the
    // employees live in the other database.
    struct Note {
        QVariant invnum;
        QString note;
        QDate issued;
    };
    // Keyed by LOCATION, which holds the employee's SOTRID. Each list keeps the query's INVNUM
    // order.
    std::map<qint64, QVector<Note>> notes;
    {
        auto q = dm.NewArchiveQuery(QStringLiteral(
            "SELECT LOCATION, INVNUM, NOTE, DATE_VYD FROM NOTES WHERE LOCATION IS NOT NULL ORDER BY INVNUM"));
        q->open();
        const auto* location = q->fieldByName(QStringLiteral("LOCATION"));
        const auto* invnum = q->fieldByName(QStringLiteral("INVNUM"));
        const auto* note = q->fieldByName(QStringLiteral("NOTE"));
        const auto* issued = q->fieldByName(QStringLiteral("DATE_VYD"));
        // NOTE loses its trailing blanks. A NULL DATE_VYD gives an invalid QDate, which is later
        // printed as an empty cell.
        for (q->first(); !q->eof(); q->next())
            notes[location->asInteger()].append(
                Note{invnum->value(), TrimTrailingBlanks(note->asString()), issued->value().toDate()});
    }
    auto employees = dm.NewReferenceQuery(QStringLiteral("SELECT * FROM Sotrud ORDER BY FIO"));
    employees->open();
    const auto* sotrId = employees->fieldByName(QStringLiteral("SOTRID"));
    const auto* fio = employees->fieldByName(QStringLiteral("FIO"));
    int r = 3;
    for (employees->first(); !employees->eof(); employees->next()) {
        const QString name = fio->asString();
        // An employee with an empty FIO is left out even when holding notes.
        if (name.isEmpty())
            continue;
        const auto it = notes.find(sotrId->asInteger());
        // An employee holding nothing gets no rows at all.
        if (it == notes.end())
            continue;
        put(r, 2, name, true);
        for (const Note& n : it->second) {
            // A note with blank text is skipped, but its holder's name row stays. So an employee
            // whose notes are all blank shows a name with nothing under it, and r still advances
            // by 2.
            if (n.note.trimmed().isEmpty())
                continue;
            put(r + 1, 2, n.note, false, true);
            put(r + 1, 1, n.invnum);
            // Only a valid issue date is formatted; otherwise the cell is empty.
            put(r + 1, 3, n.issued.isValid() ? locale.toString(n.issued, QLocale::ShortFormat) : QString());
            ++r;
        }
        r += 2;
    }
    return sheet;
}

// --------------------------------------------------------------- the window

TDolgSotrForm::TDolgSotrForm(TDM& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Задолженность сотрудников по пояснительным запискам"));
    // Starting size; LoadPlacement may replace it on the first show.
    resize(864, 666);

    m_employees = dm.NewReferenceQuery(kEmployees);
    m_employees->setObjectName(QStringLiteral("qSotrud"));
    m_debts = dm.NewArchiveQuery(kDebts);
    m_debts->setObjectName(QStringLiteral("qDolg"));
    // Live only for the scratch record of a new debt, which is never posted.
    m_debts->setRequestLive(true);
    // Every post on the notes query throws the silent abort, so the scratch record never reaches
    // the database through the dataset.
    m_debts->beforePost = [](DataSet&) {
        throw platform::db::Abort();
    };

    DSD = new DataSource(this);
    DSD->setDataSet(m_employees.get());
    DSDolg = new DataSource(this);
    DSDolg->setDataSet(m_debts.get());

    // Menus.
    MainMenu1 = new QMenuBar(this);
    // Each action is also added to the dialog with WindowShortcut, so its keys work wherever the
    // focus is in the window, grids included.
    auto add = [this](QMenu* menu, const QString& caption, const QList<QKeySequence>& keys) {
        auto* action = new QAction(caption, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        menu->addAction(action);
        addAction(action);
        return action;
    };
    QMenu* editing = MainMenu1->addMenu(QStringLiteral("Редактирование"));
    NAddDebt = add(editing, QStringLiteral("Добавить задолженность"), {QKeySequence(Qt::Key_Insert)});
    NSave = add(editing, QStringLiteral("Сохранить"), withEnter(Qt::ControlModifier));
    NCancel = add(editing, QStringLiteral("Отменить "), {QKeySequence(Qt::SHIFT | Qt::Key_Escape)});
    editing->addSeparator();
    NRemoveDebt =
        add(editing, QStringLiteral("Удалить задолженность"), {QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    NRemoveAll =
        add(editing, QStringLiteral("Удалить все задолженности"), {QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    QMenu* service = MainMenu1->addMenu(QStringLiteral("Сервис"));
    // In this window F3 toggles the detail panel, while search is F7 and repeat search is
    // Shift+F7. The shared edit menus use different keys.
    NDetail = add(service, QStringLiteral("Подробно"), {QKeySequence(Qt::Key_F3)});
    NDetail->setCheckable(true);
    service->addSeparator();
    NSearch = add(service, QStringLiteral("Поиск"), {QKeySequence(Qt::Key_F7)});
    NRepeatSearch = add(service, QStringLiteral("Повтор поиска"), {QKeySequence(Qt::SHIFT | Qt::Key_F7)});
    NPrint = add(service, QStringLiteral("Печать"), {QKeySequence(Qt::CTRL | Qt::Key_P)});

    connect(NAddDebt, &QAction::triggered, this, &TDolgSotrForm::AddDebt);
    // The lambda discards SaveDebt's bool result.
    connect(NSave, &QAction::triggered, this, [this] { SaveDebt(); });
    connect(NCancel, &QAction::triggered, this, &TDolgSotrForm::CancelDebt);
    connect(NRemoveDebt, &QAction::triggered, this, &TDolgSotrForm::RemoveDebt);
    connect(NRemoveAll, &QAction::triggered, this, &TDolgSotrForm::RemoveAllDebts);
    // The item toggles its own tick; the panel follows it.
    connect(NDetail, &QAction::triggered, this, &TDolgSotrForm::ToggleDetail);
    connect(NSearch, &QAction::triggered, this, &TDolgSotrForm::SearchDebt);
    connect(NRepeatSearch, &QAction::triggered, this, &TDolgSotrForm::RepeatSearchDebt);
    connect(NPrint, &QAction::triggered, this, &TDolgSotrForm::Print);

    // The two grids.
    UpperSplitter = new QSplitter(Qt::Horizontal);
    UpperSplitter->setHandleWidth(2);
    DBGridSotr = new TrDBGrid(UpperSplitter);
    DBGridSotr->setObjectName(QStringLiteral("DBGridSotr"));
    DBGridSotr->setColumns(
        {TableColumn("TABNOM", QStringLiteral("Таб №"), 39), TableColumn("FIO", QStringLiteral("ФИО"), 188),
         TableColumn("OTDELID", QStringLiteral("Отдел"), 49), TableColumn("OTDEL", QStringLiteral("Отдел"))});
    DBGridSotr->setDataSource(DSD);
    // Both grids are read-only. Notes change only through the detail edits and SQL, and
    // departments only through OtdelButton.
    DBGridSotr->dataModel()->setReadOnly(true);
    DBGridDolg = new TrDBGrid(UpperSplitter);
    DBGridDolg->setObjectName(QStringLiteral("DBGridDolg"));
    DBGridDolg->setColumns({TableColumn("INVNUM", QStringLiteral("Инв.номер")),
                            TableColumn("NOTE", QStringLiteral("Наименование"), 263),
                            TableColumn("DATE_VYD", QStringLiteral("Дата выдачи"), 75)});
    DBGridDolg->setDataSource(DSDolg);
    DBGridDolg->dataModel()->setReadOnly(true);
    // At the starting width of 864, the employee grid gets 389 pixels and the notes grid the
    // remaining 475.
    UpperSplitter->setSizes({389, 864 - 389});

    // The detail panel.
    DetailPanel = new QFrame;
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    DetailPanel->setFrameShape(QFrame::StyledPanel);
    // Makes a DBEdit on the panel, bound to `field` of `source` and named after the field.
    auto edit = [this](DataSource* source, const char* field) {
        auto* e = new DBEdit(DetailPanel);
        e->setObjectName(QLatin1String(field));
        e->setDataSource(source);
        e->setDataField(QLatin1String(field));
        return e;
    };
    TabNomEdit = edit(DSD, "TABNOM");
    FioEdit = edit(DSD, "FIO");
    // The employees are a read-only list: the name and number are shown, not edited.
    TabNomEdit->setReadOnly(true);
    FioEdit->setReadOnly(true);
    OtdelIdEdit = edit(DSD, "OTDELID");
    OtdelIdEdit->setReadOnly(true);
    OtdelNameEdit = new QLineEdit(DetailPanel);
    OtdelNameEdit->setObjectName(QStringLiteral("OtdelNameEdit"));
    OtdelNameEdit->setReadOnly(true);
    OtdelButton = new QToolButton(DetailPanel);
    OtdelButton->setObjectName(QStringLiteral("OtdelButton"));
    OtdelButton->setText(QStringLiteral("..."));
    // This is the only change to an employee's data made from this window: SOTRUD.OTDELID, through
    // a department selection.
    connect(OtdelButton, &QToolButton::clicked, this, &TDolgSotrForm::ChooseDepartment);
    InvNumEdit = edit(DSDolg, "INVNUM");
    DateVydEdit = edit(DSDolg, "DATE_VYD");
    NoteEdit = edit(DSDolg, "NOTE");
    // The note edits start read-only. AddDebt opens them for the scratch record and EndAdding
    // closes them again.
    for (DBEdit* e : {InvNumEdit, DateVydEdit, NoteEdit})
        e->setReadOnly(true);
    // Row 0 holds the number and FIO, row 1 the department, row 2 the inventory number and issue
    // date, and row 3 the note's name.
    auto* grid = new QGridLayout(DetailPanel);
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, DetailPanel);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("Таб. номер:"), TabNomEdit), 0, 0);
    grid->addWidget(TabNomEdit, 0, 1);
    grid->addWidget(label(QStringLiteral("ФИО:"), FioEdit), 0, 2);
    grid->addWidget(FioEdit, 0, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Отдел:"), OtdelIdEdit), 1, 0);
    grid->addWidget(OtdelIdEdit, 1, 1);
    grid->addWidget(OtdelNameEdit, 1, 2, 1, 3);
    grid->addWidget(OtdelButton, 1, 5);
    grid->addWidget(label(QStringLiteral("Инв. номер :"), InvNumEdit), 2, 0);
    grid->addWidget(InvNumEdit, 2, 1);
    grid->addWidget(label(QStringLiteral("Дата выдачи :"), DateVydEdit), 2, 2);
    grid->addWidget(DateVydEdit, 2, 3);
    grid->addWidget(label(QStringLiteral("Наименование :"), NoteEdit), 3, 0);
    grid->addWidget(NoteEdit, 3, 1, 1, 5);

    SplitterD = new QSplitter(Qt::Vertical);
    SplitterD->setObjectName(QStringLiteral("SplitterD"));
    SplitterD->setHandleWidth(3);
    SplitterD->addWidget(UpperSplitter);
    SplitterD->addWidget(DetailPanel);
    // Neither pane can be dragged shut.
    SplitterD->setCollapsible(0, false);
    SplitterD->setCollapsible(1, false);
    // The panel's height is what the user dragged it to.
    connect(SplitterD, &QSplitter::splitterMoved, this, [this] {
        // Only a drag while the panel is visible and has a height updates the remembered height,
        // so hiding the panel keeps the last real one.
        if (DetailPanel->isVisible() && SplitterD->sizes().value(1) > 0)
            m_panelHeight = SplitterD->sizes().value(1);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(SplitterD);

    // One search helper per grid; SearchDebt copies the search value between them.
    m_searchSotr = std::make_unique<TGridSearch>(DBGridSotr, DSD, nullptr);
    m_searchDolg = std::make_unique<TGridSearch>(DBGridDolg, DSDolg, nullptr);

    // A new current employee (or new values of it) brings that employee's notes.
    connect(DSD, &DataSource::dataChanged, this, [this](platform::db::Field* field) {
        // A non-null field means that one field's value changed. Only the record-level
        // notification, with no field, reloads the notes.
        if (field)
            return;
        Guarded(
            [this] {
                ReopenDebts();
                RefreshDepartmentName();
            },
            QStringLiteral("Ошибка чтения данных!"));
    });
    // A dataset swapped into or reopened behind DSD reloads the same way.
    connect(DSD, &DataSource::dataSetChanged, this, [this] {
        Guarded(
            [this] {
                ReopenDebts();
                RefreshDepartmentName();
            },
            QStringLiteral("Ошибка чтения данных!"));
    });
    // The panel starts hidden; FormShow also calls SetDetailShown(false) so that the tick matches.
    DetailPanel->hide();
}

TDolgSotrForm::~TDolgSotrForm() {
    // The data sources go first, so that nothing hears the datasets close.
    DSD->disconnect(this);
    // DSD and DSDolg are children of the dialog and outlive the member queries during destruction,
    // so they are detached here while the queries still exist.
    DSD->setDataSet(nullptr);
    DSDolg->setDataSet(nullptr);
}

// The silent abort shows nothing, a database error shows its message and another std::exception
// shows its what(). Anything else propagates to the caller.
void TDolgSotrForm::Guarded(const std::function<void()>& work, const QString& shortText) {
    try {
        work();
    } catch (const platform::db::Abort&) {
    } catch (const platform::db::Error& e) {
        ShowDataError(shortText, e.message());
    } catch (const std::exception& e) {
        ShowDataError(shortText, QString::fromLocal8Bit(e.what()));
    }
}

void TDolgSotrForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs only on the first show; later shows keep the current state.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    FormShow();
}

void TDolgSotrForm::FormShow() {
    Guarded(
        [this] {
            // The employee list is opened once; the notes query is reopened for whichever employee
            // is current.
            if (!m_employees->isActive())
                m_employees->open();
            ReopenDebts();
            RefreshDepartmentName();
        },
        QStringLiteral("Ошибка чтения данных!"));
    // Errors in reading the data are already swallowed by Guarded, so the panel and placement
    // setup always runs.
    SetDetailShown(false);
    LoadPlacement();
}

void TDolgSotrForm::ReopenDebts() {
    // The scratch record of a new debt stays while it is typed.
    if (m_adding)
        return;
    const QVariant sotrId = current(m_employees.get(), "SOTRID");
    // The query is closed before the parameter changes, and the new parameter takes effect on
    // open.
    m_debts->close();
    m_debts->paramByName(QStringLiteral("SOTRID")).setValue(sotrId.isNull() ? QVariant(0) : sotrId);
    m_debts->open();
}

void TDolgSotrForm::RefreshDepartmentName() {
    const QVariant otdelId = current(m_employees.get(), "OTDELID");
    // Blank when there is no current employee; otherwise the name is looked up in the data module
    // by OTDELID.
    OtdelNameEdit->setText(otdelId.isNull() ? QString() : m_dm.DepartmentName(otdelId.toInt()));
}

int TDolgSotrForm::PanelHeight() const {
    return m_panelHeight;
}

void TDolgSotrForm::SetDetailShown(bool shown) {
    NDetail->setChecked(shown);
    DetailPanel->setVisible(shown);
    if (shown) {
        // Gives the panel its remembered height and the grids the rest, minus the handle. Example:
        // a splitter of 600 with a panel of 100 and a handle of 3 leaves 497 for the grids. The
        // grids' share is clamped at 0.
        const int total = SplitterD->height();
        SplitterD->setSizes({std::max(0, total - m_panelHeight - SplitterD->handleWidth()), m_panelHeight});
    }
}

void TDolgSotrForm::ToggleDetail() {
    // A checkable action has already flipped its tick when `triggered` fires, so the new state is
    // applied as it stands.
    SetDetailShown(NDetail->isChecked());
}

// ------------------------------------------------------------- placement

void TDolgSotrForm::LoadPlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(kFormName);
        // Without the key, the constructor's size and the default position stay.
        if (settings.NodeExists(path)) {
            // A value that is missing ends the reading there.
            const char* names[] = {"Top", "Left", "Width", "Height"};
            for (const char* name : names) {
                // INT_MIN marks a missing value. Because the order is Top, Left, Width, Height, a
                // missing Width also leaves Height unread.
                const int value = settings.ReadInteger(path, QLatin1String(name), INT_MIN);
                if (value == INT_MIN)
                    break;
                // Each value is applied as it is read, with the other coordinate or dimension left
                // unchanged.
                if (qstrcmp(name, "Top") == 0)
                    move(x(), value);
                else if (qstrcmp(name, "Left") == 0)
                    move(value, y());
                else if (qstrcmp(name, "Width") == 0)
                    resize(value, height());
                else
                    resize(width(), value);
            }
        }
        const QString panelPath = path + QStringLiteral("\\DetailPanel");
        // The panel height sits under the DetailPanel subkey and defaults to 100 when that key is
        // absent.
        m_panelHeight = settings.NodeExists(panelPath)
                            ? settings.ReadInteger(panelPath, QStringLiteral("Height"), 100)
                            : 100;
    } catch (...) {
        // Any failure of the settings store also falls back to 100.
        m_panelHeight = 100;
    }
    // A panel that would leave less than 50 pixels of window is cut to a third of the height below
    // the menu bar. Example: a window of 300, a menu of 20 and a stored 280 gives (300 - 20) / 3 =
    // 93.
    if (height() - 50 < m_panelHeight)
        m_panelHeight = (height() - MainMenu1->sizeHint().height()) / 3;
}

void TDolgSotrForm::SavePlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(kFormName);
        WriteWindowPlacement(*this, settings, path);
        // Written next to the window's placement, in the subkey LoadPlacement reads.
        settings.WriteInteger(path + QStringLiteral("\\DetailPanel"), QStringLiteral("Height"),
                              PanelHeight());
    } catch (...) {
        // The store refused: the placement is not worth an error.
    }
}

void TDolgSotrForm::done(int result) {
    // Whatever closes the window, the scratch record goes unposted.
    if (m_adding) {
        m_adding = false;
        // Cancel errors are swallowed so that closing cannot fail; the placement is saved in
        // either case.
        try {
            if (m_debts->isEditing())
                m_debts->cancel();
        } catch (...) {
        }
    }
    SavePlacement();
    QDialog::done(result);
}

// --------------------------------------------------------------- adding

void TDolgSotrForm::AddDebt() {
    // A second Insert while adding does nothing.
    if (m_adding)
        return;
    TabNomEdit->setEnabled(false);
    FioEdit->setEnabled(false);
    SetDetailShown(true);
    DetailPanel->setEnabled(true);
    DetailPanel->setFocus();
    try {
        // The notes query is reopened first if an earlier reload left it closed.
        if (!m_debts->isActive())
            ReopenDebts();
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка добавления!"), e.message());
        return;
    }
    if (!SafeInsert(m_debts.get()))
        return;
    // m_adding is set only after the insert succeeded, and from here on it holds ReopenDebts back.
    m_adding = true;
    for (DBEdit* e : {InvNumEdit, DateVydEdit, NoteEdit})
        e->setReadOnly(false);
    DBGridDolg->setEnabled(false);
    InvNumEdit->setFocus();
    // Pre-fills today's date on the scratch record, where it lives only until SaveDebt reads the
    // edit.
    Guarded([this] { m_debts->fieldByName(QStringLiteral("DATE_VYD"))->setValue(Today()); },
            QStringLiteral("Ошибка добавления!"));
}

void TDolgSotrForm::EndAdding() {
    // The scratch record is cancelled, never posted.
    if (m_adding && m_debts->isEditing())
        SafeCancelWithDetails(m_debts.get());
    m_adding = false;
    for (DBEdit* e : {InvNumEdit, DateVydEdit, NoteEdit})
        e->setReadOnly(true);
    // The employee's number and name are no longer being typed against.
    TabNomEdit->setEnabled(true);
    FioEdit->setEnabled(true);
    DBGridDolg->setEnabled(true);
    SetDetailShown(false);
}

bool TDolgSotrForm::SaveDebt() {
    // Acts only while adding. Returns true once the note has been assigned and adding has ended.
    if (!m_adding)
        return false;
    const QVariant sotrId = current(m_employees.get(), "SOTRID");
    const QString fio = current(m_employees.get(), "FIO").toString();
    const QString dateText = DateVydEdit->text().trimmed();
    const QString number = InvNumEdit->text().trimmed();
    if (sotrId.isNull()) {
        message(this, QStringLiteral("Выберите сотрудника!"));
        return false;
    }
    bool ok = false;
    const int invnum = number.toInt(&ok);
    // Both checks are needed: isDigits rejects signs and spaces, and toInt rejects numbers beyond
    // int range, such as "99999999999".
    if (!isDigits(number) || !ok) {
        message(this, QStringLiteral("Неверный инв. номер: ") + number);
        return false;
    }
    QDate issued;
    // The date edit shows an empty date as its separators alone.
    const bool hasDate = std::any_of(dateText.begin(), dateText.end(), [](QChar c) { return c.isDigit(); });
    // A date with no digits counts as no date, and the second UPDATE then leaves DATE_VYD as it
    // was.
    if (hasDate) {
        issued = TGridSearch::ParseDate(dateText);
        if (!issued.isValid()) {
            message(this, QStringLiteral("Неверная дата выдачи: ") + dateText);
            return false;
        }
    }
    int changed = 0;
    try {
        // The note is assigned by INVNUM directly in NOTES, not through the scratch record.
        // LOC_FIO stores the employee's name as it is now.
        if (hasDate)
            changed = m_dm.Base()->execute(
                QStringLiteral("UPDATE NOTES SET DATE_VYD = ?, LOCATION = ?, LOC_FIO = ? WHERE INVNUM = ?"),
                {issued, sotrId, fio, invnum});
        else
            changed = m_dm.Base()->execute(
                QStringLiteral("UPDATE NOTES SET LOCATION = ?, LOC_FIO = ? WHERE INVNUM = ?"),
                {sotrId, fio, invnum});
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка при сохранении"), e.message());
        return false;
    }
    // Zero rows changed means no note has that inventory number. Adding stays open so the number
    // can be corrected.
    if (changed == 0) {
        message(this, QStringLiteral("Пояснительная записка с инв. № %1 не найдена!").arg(invnum));
        return false;
    }
    // Adding ends before the reload, so ReopenDebts is no longer held back and the newly lent note
    // appears.
    EndAdding();
    Guarded([this] { ReopenDebts(); }, QStringLiteral("Ошибка чтения данных!"));
    return true;
}

void TDolgSotrForm::CancelDebt() {
    if (!m_adding)
        return;
    // The scratch record is dropped, and the reload then shows the employee's notes again.
    EndAdding();
    Guarded([this] { ReopenDebts(); }, QStringLiteral("Ошибка чтения данных!"));
}

// -------------------------------------------------------------- removing

void TDolgSotrForm::RemoveDebt() {
    if (m_adding)
        return;
    const QVariant noteId = current(m_debts.get(), "NOTEID");
    // Nothing happens without a current note.
    if (noteId.isNull())
        return;
    try {
        // Taking a note back clears its date, location and holder name; the NOTES row itself
        // stays.
        m_dm.Base()->execute(
            QStringLiteral("UPDATE NOTES SET DATE_VYD = NULL, LOCATION = NULL, LOC_FIO = NULL "
                           "WHERE NOTEID = ?"),
            {noteId});
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка удаления!"), e.message());
        return;
    }
    Guarded([this] { ReopenDebts(); }, QStringLiteral("Ошибка чтения данных!"));
}

void TDolgSotrForm::RemoveAllDebts() {
    if (m_adding)
        return;
    const QVariant sotrId = current(m_employees.get(), "SOTRID");
    if (sotrId.isNull())
        return;
    // The user must confirm; a "no" leaves everything as it was.
    if (!platform::interaction().confirm(this, QStringLiteral("Задолжености"),
                                         QStringLiteral("Вы действительно хотите убрать все задолжености?"),
                                         true))
        return;
    try {
        // Clears every note whose LOCATION is this employee.
        m_dm.Base()->execute(
            QStringLiteral("UPDATE NOTES SET DATE_VYD = NULL, LOCATION = NULL, LOC_FIO = NULL "
                           "WHERE LOCATION = ?"),
            {sotrId});
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка удаления!"), e.message());
        return;
    }
    // The NOTEID current before the reload is looked for again after it.
    const QVariant noteId = current(m_debts.get(), "NOTEID");
    Guarded(
        [&] {
            ReopenDebts();
            if (!noteId.isNull())
                m_debts->locate(QStringLiteral("NOTEID"), noteId);
        },
        QStringLiteral("Ошибка чтения данных!"));
}

// ------------------------------------------------------------ department

void TDolgSotrForm::ChooseDepartment() {
    const QVariant sotrId = current(m_employees.get(), "SOTRID");
    // Nothing happens without a current employee.
    if (sotrId.isNull())
        return;
    // The current department is passed in; SelectOtdel overwrites it only when the user picks one.
    int otdelId = current(m_employees.get(), "OTDELID").toInt();
    if (!SelectOtdel(this, m_dm, otdelId))
        return;
    Guarded(
        [&] {
            // Written straight to SOTRUD in the reference database, after which the joined list is
            // read again and the cursor returned to the same SOTRID.
            m_dm.SprBase()->execute(QStringLiteral("UPDATE SOTRUD SET OTDELID = ? WHERE SOTRID = ?"),
                                    {otdelId, sotrId});
            // The list is a join: read it again to show the new department.
            m_employees->close();
            m_employees->open();
            m_employees->locate(QStringLiteral("SOTRID"), sotrId);
            RefreshDepartmentName();
        },
        QStringLiteral("Ошибка при сохранении"));
}

// ---------------------------------------------------------------- search

TrDBGrid* TDolgSotrForm::ActiveGrid() const {
    // The grid that has the focus or holds the focused widget. It is null when the focus is
    // elsewhere, such as the detail panel, and the search keys then do nothing.
    QWidget* focus = focusWidget();
    for (TrDBGrid* grid : {DBGridSotr, DBGridDolg})
        if (focus && (focus == grid || grid->isAncestorOf(focus)))
            return grid;
    return nullptr;
}

TGridSearch& TDolgSotrForm::SearchOf(TrDBGrid* grid) {
    // Any grid other than DBGridSotr maps to the notes search.
    return grid == DBGridSotr ? *m_searchSotr : *m_searchDolg;
}

void TDolgSotrForm::SearchDebt() {
    TrDBGrid* grid = ActiveGrid();
    if (!grid)
        return;
    TGridSearch& search = SearchOf(grid);
    Guarded([&] { search.Search(this); }, QStringLiteral("Ошибка поиска!"));
    // One search value for both grids.
    TGridSearch& other = grid == DBGridSotr ? *m_searchDolg : *m_searchSotr;
    // Copied whatever the search's outcome, so a repeat search in the other grid uses the same
    // value.
    other.SearchText = search.SearchText;
    other.SearchField = search.SearchField;
}

void TDolgSotrForm::RepeatSearchDebt() {
    TrDBGrid* grid = ActiveGrid();
    if (!grid)
        return;
    // Repeats in the grid that has the focus, with that grid's last value.
    Guarded([&] { SearchOf(grid).RepeatSearch(); }, QStringLiteral("Ошибка поиска!"));
}

// ----------------------------------------------------------------- print

void TDolgSotrForm::Print() {
    // The wait cursor covers only the building of the sheet; it is restored before any message or
    // the writer runs.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TDebtsSheet sheet;
    bool built = false;
    Guarded(
        [&] {
            sheet = BuildDebtsSheet(m_dm, Today());
            built = true;
        },
        QStringLiteral("Ошибка формирования отчета!"));
    QGuiApplication::restoreOverrideCursor();
    if (!built)
        return;
    const auto& writer = SheetWriter();
    // A cleared writer gives a message instead of a report.
    if (!writer) {
        message(this, QStringLiteral("Формирование таблиц недоступно."));
        return;
    }
    writer(sheet, this);
}

// ------------------------------------------------------------------ open

void ShowEmployeeDebts(QWidget* parent, TDM& dm) {
    // Errors from building or running the window are shown under one short text; exceptions
    // outside std::exception propagate.
    try {
        TDolgSotrForm form(dm, parent);
        platform::interaction().execDialog(&form);
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка чтения данных!"), e.message());
    } catch (const std::exception& e) {
        ShowDataError(QStringLiteral("Ошибка чтения данных!"), QString::fromLocal8Bit(e.what()));
    }
}
