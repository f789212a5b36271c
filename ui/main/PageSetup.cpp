/*
 * Ties the main window's page control and grids to the data module. A page change first sets the
 * element kind and the command states (SetUp), then reopens the page's detail queries from the
 * current project or build (Reload); each reopen goes through ReloadDetail. The same object
 * watches focus on the page control, the grids and the build button: it names the focused area in
 * status panel 0 and, with details shown, swaps the panels under the drawing grids. It also refits
 * the incoming letters' and orders' columns on resize and on model reset.
 */
#include "ui/main/PageSetup.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QToolButton>

using platform::db::DataSet;
using platform::db::Query;

// A master in edit mode counts even without a current row. The detail is always reopened, so with
// key 0 it shows what the query returns for 0 instead of keeping the previous record's list.
void ReloadDetail(DataSet* master, Query* detail, const QString& keyField) {
    qint64 key = 0;
    if (master && master->isActive() && (master->currentRow() >= 0 || master->isEditing()))
        key = master->fieldByName(keyField)->asInteger();
    detail->close();
    detail->paramByName(QStringLiteral("ID")).setValue(QVariant(qlonglong(key)));
    detail->open();
}

namespace {

// The page names the status bar shows when the page control has the focus.
const char16_t* const kPageNames[] = {u"Записки",   u"Сметы",    u"Чертежи",  u"Чертежи Н.О.",
                                      u"Исходящие", u"Входящие", u"Протоколы"};

} // namespace

TPageSetup::TPageSetup(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    const TMainView& v = form.View();
    // Focus events of the page control, each list grid and the build button all reach eventFilter,
    // which tells them apart by pointer.
    v.Notebook->installEventFilter(this);
    for (QObject* watched :
         std::initializer_list<QObject*>{v.PrjGrid, v.NGrid, v.SGrid, v.DGrid, v.D2Grid, v.PosGrid,
                                         v.LetIshGrid, v.LetVhGrid, v.GridProt, v.GridLists, v.BldBtn})
        watched->installEventFilter(this);
    // SelectPage's setCurrentIndex also emits currentChanged, so program-made changes are set up
    // the same way as clicks.
    connect(v.Notebook, &QTabWidget::currentChanged, this, &TPageSetup::PageChanged);
    // Columns of the incoming letters and the orders follow the width of their page.
    v.LetVhGrid->parentWidget()->installEventFilter(this);
    // For the letters, the page holding the grid is watched, so their columns follow the page
    // width. The orders grid is watched itself.
    v.PrikazGrid->installEventFilter(this);
    for (TrDBGrid* grid : {v.LetVhGrid, v.PrikazGrid})
        grid->horizontalHeader()->setMinimumSectionSize(8);
    // A grid whose dataset opens for the first time takes its columns'
    // designed widths: fit them again.
    connect(v.LetVhGrid->dataModel(), &QAbstractItemModel::modelReset, this, [this] {
        QWidget* page = m_form.View().LetVhGrid->parentWidget();
        // A reset while the page is hidden is skipped; the columns are then refitted only by the
        // Resize filter.
        if (page->isVisible())
            FitColumns(m_form.View().LetVhGrid, page->width());
    });
    connect(v.PrikazGrid->dataModel(), &QAbstractItemModel::modelReset, this, [this] {
        TrDBGrid* grid = m_form.View().PrikazGrid;
        if (grid->isVisible())
            FitColumns(grid, grid->width());
    });
}

// Picks the table by object name: PrikazGrid takes the orders table, any other grid the letters
// table. Each entry gives a column's share of the width plus a minimum and maximum, all handed to
// FitColumnWidth. For example, the third orders column gets share 0.7 within 150 to 1000.
void FitColumns(TrDBGrid* grid, int availableWidth) {
    struct Fit {
        double share;
        int minimum;
        int maximum;
    };
    static const Fit letters[10] = {{0.03, 20, 50}, {0.05, 20, 50}, {0.02, 10, 30},  {0.1, 50, 200},
                                    {0.1, 50, 200}, {0.1, 50, 200}, {0.3, 150, 500}, {0.1, 50, 200},
                                    {0.1, 50, 200}, {0.1, 50, 200}};
    static const Fit orders[3] = {{0.15, 50, 100}, {0.15, 50, 100}, {0.7, 150, 1000}};
    const bool isOrders = grid->objectName() == u"PrikazGrid";
    // A letters grid with fewer than ten columns still has the columns it has sized, through the
    // count below.
    if (isOrders && grid->columnCount() < 3)
        return;
    const Fit* table = isOrders ? orders : letters;
    const int count = std::min(grid->columnCount(), isOrders ? 3 : 10);
    for (int i = 0; i < count; ++i)
        grid->setColumnWidth(
            i, FitColumnWidth(availableWidth, table[i].minimum, table[i].maximum, table[i].share));
}

QDate TPageSetup::YearStart() const {
    return QDate(m_form.Today().year(), 1, 1);
}

QDate TPageSetup::YearEnd() const {
    return QDate(m_form.Today().year(), 12, 31);
}

// Compares the grid's dataset pointer with the data module's all-notes query. The other three
// ShowAll checks do the same for their own grids.
bool TPageSetup::NotesShowAll() const {
    const TMainView& v = m_form.View();
    return v.NGrid->dataModel()->dataSet() == m_form.DM()->qNotesAll();
}

bool TPageSetup::DraftsShowAll() const {
    const TMainView& v = m_form.View();
    return v.DGrid->dataModel()->dataSet() == m_form.DM()->qDraftsAll();
}

bool TPageSetup::LettersOutShowAll() const {
    const TMainView& v = m_form.View();
    return v.LetIshGrid->dataModel()->dataSet() == m_form.DM()->qLetterOutAll();
}

bool TPageSetup::LettersInShowAll() const {
    const TMainView& v = m_form.View();
    return v.LetVhGrid->dataModel()->dataSet() == m_form.DM()->qLetterInAll();
}

void TPageSetup::PageChanged(int page) {
    // Does nothing before SetReady(true) or while the form has no data module. SetUp goes first,
    // so the kind and commands match the page before its lists are read.
    if (!m_ready || !m_form.DM())
        return;
    SetUp(page);
    Reload(page);
}

// Rows are page indices 0 to 6 in page-control order; the columns are as the comment says. For
// example, row 4 enables the source view and the letter commands and disables the scan view and
// the presence check. Any other index changes nothing.
void TPageSetup::EnableCommands(int page) {
    // Page: view source, view scan, letter commands, presence check.
    static const bool table[7][4] = {{true, true, false, true},  {true, false, false, false},
                                     {true, true, false, false}, {true, true, false, false},
                                     {true, false, true, false}, {false, true, false, false},
                                     {false, true, false, false}};
    if (page < 0 || page > 6)
        return;
    const bool* row = table[page];
    // The two letter menu items also need the full user role; their toolbar buttons follow the
    // page alone.
    const bool full = TArchiveCore::Instance().UserRole() == urFull;
    TMainCommands& commands = m_form.Commands();
    commands.SetToolEnabled(QStringLiteral("Просмотр исходного документа"), row[0]);
    commands.SetToolEnabled(QStringLiteral("Просмотр сканированного документа"), row[1]);
    // The letter commands follow the page, within the user's rights.
    m_form.MenuItem(QStringLiteral("Сформировать письмо\tCtrl+F"))->setEnabled(row[2] && full);
    m_form.MenuItem(QStringLiteral("Прикрепить существующее письмо"))->setEnabled(row[2] && full);
    commands.SetToolEnabled(QStringLiteral("Сформировать письмо"), row[2]);
    commands.SetToolEnabled(QStringLiteral("Прикрепить существующее письмо"), row[2]);
    commands.SetToolEnabled(QStringLiteral("Проверка наличия док-ов ПЗ"), row[3]);
}

// Sets the window state's current kind and tells the form whether the page now shows an
// all-documents list. For notes, drafts and letters this is read from the grid's dataset; for
// estimates and protocols it comes from the window state's flags.
void TPageSetup::SetUp(int page) {
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    EnableCommands(page);
    switch (page) {
    case pgNotes:
        s.CurrentKind = ekNote;
        m_form.UpdateAllDocsCommands(NotesShowAll());
        break;
    case pgSmets:
        s.CurrentKind = ekSmeta;
        m_form.UpdateAllDocsCommands(s.AllSmetsMode);
        break;
    case pgDrafts:
        s.CurrentKind = ekDraft;
        m_form.UpdateAllDocsCommands(DraftsShowAll());
        break;
    case pgPositions:
        // Positions have no all-documents list, so these menu items and tool buttons are disabled
        // outright.
        s.CurrentKind = ekPosition;
        for (const char16_t* caption : {u"Список всех документов", u"Перейти к стройке"})
            m_form.MenuItem(QString::fromUtf16(caption))->setEnabled(false);
        for (const char16_t* hint : {u"Весь список док-ов", u"Перейти к стройке"})
            m_form.Commands().SetToolEnabled(QString::fromUtf16(hint), false);
        break;
    case pgLettersOut:
        s.CurrentKind = ekLetterOut;
        m_form.UpdateAllDocsCommands(LettersOutShowAll());
        break;
    case pgLettersIn:
        s.CurrentKind = ekLetterIn;
        m_form.UpdateAllDocsCommands(LettersInShowAll());
        break;
    case pgProtocols:
        s.CurrentKind = ekProtocol;
        m_form.UpdateAllDocsCommands(s.AllProtocolsMode);
        break;
    case pgOrders:
        // The orders page only sets the kind; the all-documents commands keep their last state.
        s.CurrentKind = ekOrder;
        break;
    default:
        break;
    }
    Q_UNUSED(v);
}

// A page that shows its all-documents list is not reloaded, so its list stays as it is.
void TPageSetup::Reload(int page) {
    const TWindowState& s = m_form.State();
    switch (page) {
    case pgNotes:
        if (!NotesShowAll())
            ReloadNotes();
        break;
    case pgSmets:
        if (!s.AllSmetsMode)
            ReloadSmets();
        break;
    case pgDrafts:
        if (!DraftsShowAll())
            ReloadDrafts();
        break;
    case pgPositions:
        // Positions come before their drawings: ReloadDrafts2 reads its key from qPos's current
        // row, so qPos must already be reopened for the new project.
        ReloadPositions();
        ReloadDrafts2();
        break;
    case pgLettersOut:
        if (!LettersOutShowAll())
            ReloadLettersOut();
        break;
    case pgLettersIn:
        if (!LettersInShowAll())
            ReloadLettersIn();
        break;
    case pgProtocols:
        if (!s.AllProtocolsMode)
            ReloadProtocols();
        break;
    default:
        break;
    }
}

void TPageSetup::ReloadNotes() {
    TDM* dm = m_form.DM();
    // Notes, estimates, drafts and positions are children of the current project, keyed by PROJID.
    ReloadDetail(dm->qProjects(), dm->qNotes(), QStringLiteral("PROJID"));
}

void TPageSetup::ReloadSmets() {
    TDM* dm = m_form.DM();
    ReloadDetail(dm->qProjects(), dm->qSmets(), QStringLiteral("PROJID"));
}

void TPageSetup::ReloadDrafts() {
    TDM* dm = m_form.DM();
    ReloadDetail(dm->qProjects(), dm->qDrafts(), QStringLiteral("PROJID"));
}

void TPageSetup::ReloadPositions() {
    TDM* dm = m_form.DM();
    ReloadDetail(dm->qProjects(), dm->qPos(), QStringLiteral("PROJID"));
}

void TPageSetup::ReloadDrafts2() {
    TDM* dm = m_form.DM();
    // qDraft2 follows the current row of qPos, keyed by POSITID.
    ReloadDetail(dm->qPos(), dm->qDraft2(), QStringLiteral("POSITID"));
}

void TPageSetup::ReloadLettersOut() {
    TMainView& v = m_form.View();
    Query* letters = v.qLetterOutByBuild.get();
    // Returns without reading when the view holds no by-build query.
    if (!letters)
        return;
    letters->close();
    letters->paramByName(QStringLiteral("Data1")).setValue(YearStart());
    letters->paramByName(QStringLiteral("Data2")).setValue(YearEnd());
    // Points the grid's source at the by-build query, so the grid stops showing any other dataset
    // it had.
    v.DSLetIsh->setDataSet(letters);
    // The year bounds are set first; ReloadDetail then adds the current build's ID and opens the
    // query.
    ReloadDetail(m_form.DM()->qBuilds(), letters, QStringLiteral("BUILDID"));
}

void TPageSetup::ReloadLettersIn() {
    TMainView& v = m_form.View();
    Query* letters = m_form.DM()->qLetterIn();
    letters->close();
    // Same steps as the outgoing letters, but with the data module's query and lowercase parameter
    // names.
    letters->paramByName(QStringLiteral("data1")).setValue(YearStart());
    letters->paramByName(QStringLiteral("data2")).setValue(YearEnd());
    v.DSLetVh->setDataSet(letters);
    ReloadDetail(m_form.DM()->qBuilds(), letters, QStringLiteral("BUILDID"));
}

void TPageSetup::ReloadProtocols() {
    TDM* dm = m_form.DM();
    Query* protocols = dm->QProtocols();
    // The protocols of the current build, in their order; the cursor stays
    // on the protocol it was on.
    const QString sql = QStringLiteral("SELECT * FROM PROTOCOLS WHERE OBJECT = :ID ORDER BY INVNUM");
    QVariant current;
    // The ID is saved only when the query is open and on a row; otherwise no locate follows the
    // reload.
    if (protocols->isActive() && protocols->currentRow() >= 0)
        current = protocols->fieldByName(QStringLiteral("ID"))->value();
    if (protocols->sql() != sql)
        protocols->setSql(sql);
    ReloadDetail(dm->qBuilds(), protocols, QStringLiteral("BUILDID"));
    // After the reopen, locate looks for the saved protocol by ID in the new build's list.
    if (!current.isNull())
        protocols->locate(QStringLiteral("ID"), current);
}

// Events are only observed, never consumed: every branch ends in the base filter, which returns
// false, so each event still reaches its target.
bool TPageSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const TMainView& v = m_form.View();
        if (watched == v.PrikazGrid)
            FitColumns(v.PrikazGrid, v.PrikazGrid->width());
        else if (watched == v.LetVhGrid->parentWidget())
            FitColumns(v.LetVhGrid, static_cast<QWidget*>(watched)->width());
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusIn) {
        const TMainView& v = m_form.View();
        if (watched == v.Notebook) {
            const int page = v.Notebook->currentIndex();
            // An index outside the seven names leaves the status unchanged.
            if (page >= 0 && page < 7)
                m_form.SetStatus(0, QString::fromUtf16(kPageNames[page]));
        } else if (watched == v.BldBtn) {
            m_form.SetStatus(0, QStringLiteral("Стройки"));
        } else {
            // Any other watched object goes here, including the orders grid and the letters page
            // watched for resizes; GridFocused changes nothing for an object it does not list.
            GridFocused(watched);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Sets the window's current kind from the focused grid. For the project, notes, estimates and
// drawing grids it also names the grid in status panel 0.
void TPageSetup::GridFocused(QObject* grid) {
    const TMainView& v = m_form.View();
    struct Entry {
        QObject* grid;
        int kind;
        const char16_t* name; // null: panel 0 stays
    };
    const Entry entries[] = {{v.PrjGrid, ekProject, u"Проекты"},   {v.NGrid, ekNote, u"Записки"},
                             {v.SGrid, ekSmeta, u"Сметы"},         {v.DGrid, ekDraft, u"Чертежи"},
                             {v.PosGrid, ekPosition, u"Позиции"},  {v.D2Grid, ekDraft2, u"Чертежи Н.О."},
                             {v.LetIshGrid, ekLetterOut, nullptr}, {v.LetVhGrid, ekLetterIn, nullptr},
                             {v.GridProt, ekProtocol, nullptr},    {v.GridLists, ekList, nullptr}};
    for (const Entry& e : entries) {
        if (e.grid != grid)
            continue;
        m_form.SetCurrentKind(e.kind);
        if (e.name)
            m_form.SetStatus(0, QString::fromUtf16(e.name));
        break;
    }
    // With the details shown, the panel follows the grid of the drawings' pages.
    if (!m_form.MenuItem(QStringLiteral("Показать детали элементов"))->isChecked())
        return;
    const auto swap = [](QWidget* show, QWidget* hide) {
        // Hide first, then show, so the two panels of a pair are never visible together.
        hide->hide();
        show->show();
    };
    // DGrid and GridLists swap PanelDrafts1 and PanelLists; PosGrid and D2Grid swap PanelPos and
    // PanelDrafts2. Other grids swap nothing.
    if (grid == v.DGrid)
        swap(v.PanelDrafts1, v.PanelLists);
    else if (grid == v.GridLists)
        swap(v.PanelLists, v.PanelDrafts1);
    else if (grid == v.PosGrid)
        swap(v.PanelPos, v.PanelDrafts2);
    else if (grid == v.D2Grid)
        swap(v.PanelDrafts2, v.PanelPos);
}
