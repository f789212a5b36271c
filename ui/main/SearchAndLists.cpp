/*
 * Carries out the main window's search, its lists of all documents, the return from such a list to
 * a build, and the opening of inventory lists. The constructor ties these methods to the window's
 * hooks and to double clicks on the document grids. Search and PositionSearch ask for the text and
 * store the dataset, field and text in the window state. RunSearch and RunKindAndMarkSearch step
 * through the stored dataset, and RepeatSearch points it at the current grid's dataset before
 * stepping on. AllDocuments puts a query of all projects or builds behind a page, and GoToBuild
 * locates the build and returns the page to its per-project or per-build list.
 */
#include "ui/main/SearchAndLists.h"

#include "ui/main/InventoryHostAdapter.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DolgSotrForm.h"
#include "ui/dialogs/GridSearch.h"
#include "ui/dialogs/SearchDraft2Form.h"
#include "ui/dialogs/SearchInputForm.h"
#include "ui/main/Cascades.h"
#include "ui/main/CommandHandlers.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <memory>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Field;
using platform::db::FieldType;
using platform::db::Query;

namespace {

// Estimates of all projects joined with their project and build; AllDocuments opens it without
// requesting it live.
const QString kAllSmets = QStringLiteral(
    "select a.*, b.projid, b.buildid, b.pkey, b.pkind, c.buildid, c.bkey from smets2 a, projects b, builds c "
    "where (a.projid = b.projid) and (b.buildid = c.buildid) order by a.InvNum");
// The same join limited to one project through :ID, which LeaveAllSmets fills from the current
// project before opening it live.
const QString kProjectSmets = QStringLiteral(
    "select a.*, b.projid, b.buildid, b.pkey, b.pkind, c.buildid, c.bkey from smets2 a, projects b, builds c "
    "where (a.projid = b.projid) and (b.buildid = c.buildid) and (a.projid=:ID) order by a.InvNum");
// All protocols by inventory number; AllDocuments opens it and moves to its last row.
const QString kAllProtocols = QStringLiteral("SELECT * FROM PROTOCOLS ORDER BY INVNUM");

// Only the Browse state counts, so a dataset in any other state, such as an edit in progress, is
// neither searched nor stepped through.
bool browsing(const DataSet* ds) {
    return ds && ds->state() == DataSetState::Browse;
}

// The value of a column of the current row; null without one.
QVariant currentValue(const DataSet* ds, const QString& field) {
    // A missing, closed or empty dataset gives a null value, and so does a missing column; callers
    // test isNull to stop.
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return QVariant();
    const Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

// The lower-cased text of a field's value ("" for null).
QString lowerText(const Field* field, const QLocale& locale) {
    const QVariant value = field->value();
    // Lowering with the locale makes kind and mark compare without regard to case; a null value
    // adds nothing to the joined text.
    return value.isNull() ? QString() : locale.toLower(value.toString());
}

} // namespace

std::function<void(TMainForm&, int)>& TSearchAndLists::InventoryListOpener() {
    // One opener is shared process-wide and made on first use; by default it ignores the page and
    // shows the main inventory list, and it can be replaced through the returned reference.
    static std::function<void(TMainForm&, int)> opener = [](TMainForm& form, int) {
        ShowMainInventoryList(form);
    };
    return opener;
}

TSearchAndLists::TSearchAndLists(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    setObjectName(QStringLiteral("SearchAndLists"));
    TCommandHooks& hooks = form.Hooks();
    // Each hook forwards to this object, which is a child of the window.
    hooks.Search = [this] {
        Search();
    };
    hooks.RepeatSearch = [this] {
        RepeatSearch();
    };
    hooks.AllDocuments = [this] {
        AllDocuments();
    };
    hooks.GoToBuild = [this] {
        GoToBuild();
    };
    hooks.InventoryList = [this] {
        InventoryList();
    };
    hooks.EmployeeDebts = [this] {
        // Without a data module the employee debts window is not shown.
        if (TDM* dm = m_form.DM())
            ShowEmployeeDebts(&m_form, *dm);
    };
    // A double click on a document grid goes to the build of its row (in a
    // per-project list it only switches the two commands back).
    const TMainView& v = form.View();
    for (TrDBGrid* grid : {v.NGrid, v.SGrid, v.DGrid, v.LetIshGrid, v.LetVhGrid, v.GridProt})
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            // The double click acts only in browse mode, and RunGuarded turns any failure into a
            // message instead of letting it leave the slot.
            if (m_form.EditMode() == emBrowse)
                RunGuarded([this] { GoToBuild(); });
        });
}

TSearchAndLists* ConnectSearchAndLists(TMainForm& form) {
    return new TSearchAndLists(form);
}

void TSearchAndLists::RunGuarded(const std::function<void()>& work) {
    // A database Abort is dropped silently, a database Error goes to the data error box with its
    // message, and any other std::exception goes to an error window; other throws pass on.
    try {
        work();
    } catch (const platform::db::Abort&) {
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка выполнения команды!"), e.message());
    } catch (const std::exception& e) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка выполнения команды!"),
                        QString::fromLocal8Bit(e.what()));
    }
}

// ------------------------------------------------------------------- search

TrDBGrid* TSearchAndLists::BrowsingGrid() const {
    // The grid is chosen by the window's current kind, not by the notebook page; a grid without a
    // model, or with a dataset that is closed or not browsing, gives null.
    TrDBGrid* grid = m_form.GridOfKind(m_form.CurrentKind());
    if (!grid || !grid->dataModel())
        return nullptr;
    DataSet* ds = grid->dataModel()->dataSet();
    return ds && ds->isActive() && browsing(ds) ? grid : nullptr;
}

void TSearchAndLists::Search() {
    TWindowState& s = m_form.State();
    const TMainView& v = m_form.View();
    // On the positions page a selected POSIT column gets its own dialog; any other column there
    // goes through the general search below.
    if (m_form.CurrentKind() == ekPosition) {
        const Field* field = TGridSearch::SelectedField(*v.PosGrid);
        if (field && field->fieldName().toUpper() == u"POSIT") {
            PositionSearch();
            return;
        }
    }
    TrDBGrid* grid = BrowsingGrid();
    if (!grid)
        return;
    DataSet* ds = grid->dataModel()->dataSet();
    Field* field = TGridSearch::SelectedField(*grid);
    // Columns of a type the search cannot compare are ignored.
    if (!field || !TGridSearch::Searchable(field->dataType()))
        return;
    // The current row's value fills the dialog in advance; an empty dataset gives an empty text.
    const QString value = ds->currentRow() >= 0 ? field->asString() : QString();
    const int length = TGridSearch::InputLength(*field, value);
    // A field for which no positive input length comes out is not searched.
    if (length <= 0)
        return;
    // The dataset and field are stored in the window state, because RunSearch reads them from
    // there and takes no arguments for them.
    s.SearchDataSet = ds;
    s.SearchFieldName = field->fieldName();

    const bool drafts = m_form.CurrentKind() == ekDraft;
    auto dialog = std::make_unique<TSearchInputForm>(&m_form);
    dialog->CheckBox1->setVisible(false);
    // The kind and mark boxes and their labels show only on the drafts page.
    for (QWidget* w : {static_cast<QWidget*>(dialog->Label3), static_cast<QWidget*>(dialog->Label1),
                       static_cast<QWidget*>(dialog->Label2), static_cast<QWidget*>(dialog->Edit2),
                       static_cast<QWidget*>(dialog->Edit3)})
        w->setVisible(drafts);
    dialog->SetMaxLength(length);
    dialog->SetText(value);
    bool kindAndMark = false;
    // Accepting keeps the text and enables the repeat command; cancelling clears the text, which
    // stops this method and any later RepeatSearch.
    if (platform::interaction().execDialog(dialog.get()) == QDialog::Accepted) {
        s.SearchText = dialog->Text();
        // When both kind and mark are filled, their concatenation replaces the main text: kind
        // "ab" with mark "cd" searches for "abcd".
        if (drafts && !dialog->Edit2->text().isEmpty() && !dialog->Edit3->text().isEmpty()) {
            s.SearchText = dialog->Edit2->text() + dialog->Edit3->text();
            kindAndMark = true;
        }
        m_form.MenuItem(QStringLiteral("Повтор поиска\tF3"))->setEnabled(true);
    } else {
        s.SearchText.clear();
    }
    // The dialog is destroyed before any stepping starts, and the mode is stored even on cancel,
    // where it is false.
    dialog.reset();
    m_kindAndMark = kindAndMark;

    if (s.SearchText.isEmpty())
        return;
    if (kindAndMark) {
        // The field name becomes NOMENCLATURA so that RepeatSearch, which checks that the stored
        // field exists, still accepts the dataset.
        s.SearchFieldName = QStringLiteral("NOMENCLATURA");
        RunKindAndMarkSearch(true);
    } else if (TGridSearch::Target(field->dataType(), s.SearchText)) {
        RunSearch(true);
    }
}

void TSearchAndLists::PositionSearch() {
    TWindowState& s = m_form.State();
    DataSet* positions = m_form.View().PosGrid->dataModel()->dataSet();
    // The positions grid's dataset must be open, browsing and have a POSIT column.
    if (!positions || !positions->isActive() || !browsing(positions))
        return;
    Field* posit = positions->findField(QStringLiteral("POSIT"));
    if (!posit)
        return;
    auto dialog = std::make_unique<TSearchDraft2Form>(&m_form);
    dialog->SetText(positions->currentRow() >= 0 ? posit->asString() : QString());
    s.SearchDataSet = positions;
    s.SearchFieldName = posit->fieldName();
    // A position search is never a kind-and-mark search, so RepeatSearch uses RunSearch after it.
    m_kindAndMark = false;
    if (platform::interaction().execDialog(dialog.get()) == QDialog::Accepted) {
        s.SearchText = dialog->Text();
        m_form.MenuItem(QStringLiteral("Повтор поиска\tF3"))->setEnabled(true);
    } else {
        s.SearchText.clear();
    }
    dialog.reset();
    if (!s.SearchText.isEmpty() && TGridSearch::Target(posit->dataType(), s.SearchText))
        RunSearch(true);
}

void TSearchAndLists::RepeatSearch() {
    TWindowState& s = m_form.State();
    TrDBGrid* grid = m_form.GridOfKind(m_form.CurrentKind());
    if (!grid || s.SearchText.isEmpty() || s.SearchFieldName.isEmpty())
        return;
    // The search goes on in the dataset the current grid shows, in the field
    // searched last (a reopened dataset has made its fields anew).
    DataSet* ds = grid->dataModel()->dataSet();
    if (!ds || !ds->findField(s.SearchFieldName))
        return;
    s.SearchDataSet = ds;
    // The mode of the last confirmed search picks the loop; neither loop wraps, so a repeat past
    // the last match goes back to that match and returns false.
    if (m_kindAndMark)
        RunKindAndMarkSearch(false);
    else
        RunSearch(false);
}

bool TSearchAndLists::RunSearch(bool fromFirst) {
    const TWindowState& s = m_form.State();
    DataSet* ds = s.SearchDataSet;
    // Every stored piece must still hold: the text, the field name, and an open dataset in browse
    // state.
    if (s.SearchText.isEmpty() || s.SearchFieldName.isEmpty() || !ds || !ds->isActive() || !browsing(ds))
        return false;
    Field* field = ds->findField(s.SearchFieldName);
    if (!field)
        return false;
    const FieldType type = field->dataType();
    // Controls stay disabled while the cursor steps row by row and are enabled again on every
    // exit, so bound grids follow only the final row.
    ds->disableControls();
    // The starting row is restored when no match is found or an error stops the search.
    const platform::db::Bookmark start = ds->bookmark();
    bool found = false;
    try {
        // A new search starts from the first row; a repeat starts after the current row, so the
        // current match is skipped.
        if (fromFirst)
            ds->first();
        else
            ds->next();
        // A text that is no value of the field's type ends the search on the
        // row it moved to.
        const std::optional<QVariant> target = TGridSearch::Target(type, s.SearchText);
        if (!target) {
            ds->enableControls();
            return false;
        }
        // The loop stops at the first match; if the end comes with no match, the cursor goes back
        // to the starting row.
        while (!ds->eof()) {
            if (TGridSearch::Matches(type, field->value(), *target)) {
                found = true;
                break;
            }
            ds->next();
        }
        // A null bookmark, as on an empty dataset, leaves the cursor at the end.
        if (!found && start)
            ds->gotoBookmark(start);
    } catch (...) {
        try {
            // The start row is restored only if its bookmark is still valid; then controls are
            // enabled and the first error is rethrown.
            if (start && ds->bookmarkValid(start))
                ds->gotoBookmark(start);
        } catch (...) {
            // The error that ended the search is the one to tell.
        }
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    return found;
}

bool TSearchAndLists::RunKindAndMarkSearch(bool fromFirst) {
    const TWindowState& s = m_form.State();
    DataSet* ds = s.SearchDataSet;
    if (s.SearchText.isEmpty() || !ds || !ds->isActive() || !browsing(ds))
        return false;
    const Field* kind = ds->findField(QStringLiteral("NOMENCLATURA"));
    const Field* mark = ds->findField(QStringLiteral("MARKA"));
    if (!kind || !mark)
        return false;
    const QLocale locale;
    // The default locale lowers both the search text and each row's kind and mark, so case does
    // not matter.
    const QString text = locale.toLower(s.SearchText);
    ds->disableControls();
    const platform::db::Bookmark start = ds->bookmark();
    bool found = false;
    try {
        if (fromFirst)
            ds->first();
        else
            ds->next();
        while (!ds->eof()) {
            // The text may lie anywhere in the kind followed by the mark: kind "ab" with mark "cd"
            // matches "bc", because the text spans the joint.
            if (QString(lowerText(kind, locale) + lowerText(mark, locale)).contains(text)) {
                found = true;
                break;
            }
            ds->next();
        }
        if (!found && start)
            ds->gotoBookmark(start);
    } catch (...) {
        try {
            if (start && ds->bookmarkValid(start))
                ds->gotoBookmark(start);
        } catch (...) {
        }
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    return found;
}

// ------------------------------------------------------------ all documents

namespace {

// The notes panel's caption "Заказ": the order belongs to a project, and the
// list of all notes has none.
QLabel* orderLabel(TNotePanel* panel) {
    // Looks for the label whose buddy is the Kod box; if no such label exists it gives null, and
    // ShowNotesOrderLabel then does nothing.
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->buddy() == static_cast<QWidget*>(panel->Kod))
            return label;
    return nullptr;
}

void showDetails(TMainForm& form) {
    // The menu item is checked first so that it agrees with the details the window then shows.
    form.MenuItem(QStringLiteral("Показать детали элементов"))->setChecked(true);
    form.ShowDetails();
}

} // namespace

void ShowNotesOrderLabel(TMainForm& form, bool shown) {
    if (QLabel* label = orderLabel(form.View().PanelNotes))
        label->setVisible(shown);
}

void LeaveAllSmets(TMainForm& form) {
    TDM* dm = form.DM();
    TMainView& v = form.View();
    TWindowState& s = form.State();
    // The mode is cleared, and the grid and panel are bound back to DSSmet, before the query
    // reopens.
    s.AllSmetsMode = false;
    v.SGrid->setDataSource(v.DSSmet);
    v.PanelSmets->Rebind(v.SGrid->dataSource());
    Query* smets = dm->qSmets();
    // The query is closed before its statement and parameter are changed.
    smets->close();
    smets->setSql(kProjectSmets);
    smets->paramByName(QStringLiteral("ID"))
        .setValue(QVariant(qlonglong(currentValue(dm->qProjects(), QStringLiteral("PROJID")).toLongLong())));
    // The query is requested live again, whereas the list of all estimates is opened not live.
    smets->setRequestLive(true);
    smets->open();
}

void TSearchAndLists::AllDocuments() {
    TDM* dm = m_form.DM();
    if (!dm)
        return;
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    // The commands are switched on first; the project kind switches them off again, and kinds with
    // no case below leave them on.
    m_form.UpdateAllDocsCommands(true);
    // The protocols mode is cleared on every call and set again only when the protocols list is
    // the one opened.
    s.AllProtocolsMode = false;
    switch (m_form.CurrentKind()) {
    case ekProject:
        m_form.UpdateAllDocsCommands(false);
        break;
    case ekNote:
        // Notes of all projects have no order, so its caption is hidden, and the grid and panel
        // are bound to the all-notes query.
        ShowNotesOrderLabel(m_form, false);
        dm->qNotesAll()->open();
        v.NGrid->setDataSource(v.DSNote);
        v.DSNote->setDataSet(dm->qNotesAll());
        v.PanelNotes->Rebind(v.DSNote);
        v.PanelNotes->show();
        break;
    case ekSmeta: {
        // The estimates keep their grid and data source and only swap the query's statement, so
        // AllSmetsMode is what records which statement is open.
        s.AllSmetsMode = true;
        Query* smets = dm->qSmets();
        smets->close();
        smets->setSql(kAllSmets);
        smets->setRequestLive(false);
        smets->open();
        v.PanelSmets->Rebind(v.SGrid->dataSource());
        v.PanelSmets->show();
        break;
    }
    case ekDraft:
        dm->qDraftsAll()->open();
        v.DGrid->setDataSource(v.DSDraft);
        v.DSDraft->setDataSet(dm->qDraftsAll());
        v.PanelDrafts1->show();
        break;
    case ekLetterOut: {
        Query* letters = dm->qLetterOutAll();
        letters->close();
        // Letters of all builds are limited to the span from the pages' YearStart to YearEnd.
        letters->paramByName(QStringLiteral("Data1")).setValue(m_form.Pages().YearStart());
        letters->paramByName(QStringLiteral("Data2")).setValue(m_form.Pages().YearEnd());
        letters->open();
        v.LetIshGrid->setDataSource(v.DSLetIsh);
        v.DSLetIsh->setDataSet(letters);
        showDetails(m_form);
        break;
    }
    case ekLetterIn: {
        Query* letters = dm->qLetterInAll();
        letters->close();
        letters->paramByName(QStringLiteral("data1")).setValue(m_form.Pages().YearStart());
        letters->paramByName(QStringLiteral("data2")).setValue(m_form.Pages().YearEnd());
        letters->open();
        v.LetVhGrid->setDataSource(v.DSLetVh);
        v.DSLetVh->setDataSet(letters);
        showDetails(m_form);
        break;
    }
    case ekProtocol: {
        Query* protocols = dm->QProtocols();
        protocols->close();
        protocols->setSql(kAllProtocols);
        protocols->open();
        // The cursor ends on the last protocol, the one with the highest inventory number.
        protocols->last();
        showDetails(m_form);
        s.AllProtocolsMode = true;
        break;
    }
    default:
        break;
    }
}

// ------------------------------------------------------------ go to build

void TSearchAndLists::GoToBuild() {
    TDM* dm = m_form.DM();
    if (!dm)
        return;
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    TPageSetup& pages = m_form.Pages();
    // The commands are switched off, and BackToBuildList is set, before any cascade runs.
    m_form.UpdateAllDocsCommands(false);
    s.BackToBuildList = true;
    bool stillAll = false;
    // The notebook page, not the current kind, picks the list; each branch acts only while its
    // page still shows all documents.
    switch (v.Notebook->currentIndex()) {
    case pgNotes:
        if (pages.NotesShowAll() && dm->qNotesAll()->isActive()) {
            m_form.Cascades().LocateDocument(dm->qNotesAll(), ekNote);
            // The flag is read again after locating, so it is still set only if the list still
            // shows all documents; in that case the commands are switched back on below.
            stillAll = pages.NotesShowAll();
        }
        break;
    case pgSmets:
        if (s.AllSmetsMode) {
            m_form.Cascades().LocateDocument(dm->qSmets(), ekSmeta);
            stillAll = s.AllSmetsMode;
        }
        break;
    case pgDrafts:
        if (pages.DraftsShowAll() && dm->qDraftsAll()->isActive()) {
            m_form.Cascades().LocateDocument(dm->qDraftsAll(), ekDraft);
            stillAll = pages.DraftsShowAll();
        }
        break;
    case pgLettersOut:
        if (pages.LettersOutShowAll()) {
            GoToLetterBuild(true);
            stillAll = pages.LettersOutShowAll();
        }
        break;
    case pgLettersIn:
        if (pages.LettersInShowAll()) {
            GoToLetterBuild(false);
            stillAll = pages.LettersInShowAll();
        }
        break;
    case pgProtocols:
        GoToProtocolBuild();
        stillAll = s.AllProtocolsMode;
        break;
    default:
        break;
    }
    // A row whose project or build is gone leaves the list as it was.
    if (stillAll)
        m_form.UpdateAllDocsCommands(true);
}

void TSearchAndLists::GoToLetterBuild(bool outgoing) {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    TPageSetup& pages = m_form.Pages();
    TrDBGrid* grid = outgoing ? v.LetIshGrid : v.LetVhGrid;
    DataSet* list = grid->dataModel()->dataSet();
    const QString key = outgoing ? QStringLiteral("LETID") : QStringLiteral("LETVHID");
    const QString dateField = outgoing ? QStringLiteral("DATA") : QStringLiteral("DATE_RECIVE");
    // Read before anything moves: the cascade closes the list.
    const QVariant letter = currentValue(list, key);
    const QVariant buildId = currentValue(list, QStringLiteral("BUILDID"));
    const QDate date = currentValue(list, dateField).toDate();
    // A letter without a key or without a build stops here.
    if (letter.isNull() || buildId.isNull())
        return;
    // If the build cannot be located, everything stays as it was.
    if (!dm->qBuilds()->locate(QStringLiteral("BUILDID"), buildId))
        return;
    // The build was current already: nothing moved, the list goes back as a
    // project change takes it back.
    if (outgoing ? pages.LettersOutShowAll() : pages.LettersInShowAll())
        m_form.Cascades().ProjectChanged();
    // A letter of another year (shown by "Показать док-ты за год...") is in
    // that year's list of its build.
    Query* perBuild = outgoing ? v.qLetterOutByBuild.get() : dm->qLetterIn();
    // When the letter's year differs from the year of YearStart, the per-build query is reopened
    // for the whole of that year, first of January to thirty-first of December, through
    // ReloadDetail on the current build.
    if (perBuild && date.isValid() && date.year() != pages.YearStart().year()) {
        perBuild->close();
        perBuild->paramByName(QStringLiteral("Data1")).setValue(QDate(date.year(), 1, 1));
        perBuild->paramByName(QStringLiteral("Data2")).setValue(QDate(date.year(), 12, 31));
        ReloadDetail(dm->qBuilds(), perBuild, QStringLiteral("BUILDID"));
    }
    // The grid's dataset is fetched again because the cascade or the reload may have replaced it;
    // then the letter is located by its key.
    DataSet* shown = grid->dataModel()->dataSet();
    if (shown && shown->isActive())
        shown->locate(key, letter);
}

void TSearchAndLists::GoToProtocolBuild() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    DataSet* list = v.GridProt->dataModel()->dataSet();
    const QVariant id = currentValue(list, QStringLiteral("ID"));
    const QVariant object = currentValue(list, QStringLiteral("OBJECT"));
    // OBJECT holds the build's id; a row without an id or a build stops here.
    if (id.isNull() || object.isNull())
        return;
    if (!dm->qBuilds()->locate(QStringLiteral("BUILDID"), object))
        return;
    // The list of all builds ends here, whether or not the build moved.
    if (s.AllProtocolsMode) {
        s.AllProtocolsMode = false;
        m_form.Pages().ReloadProtocols();
    }
    // The dataset is fetched again after the reload, and the protocol is located by its ID.
    DataSet* shown = v.GridProt->dataModel()->dataSet();
    if (shown && shown->isActive())
        shown->locate(QStringLiteral("ID"), id);
}

// ------------------------------------------------------------ inventory list

void TSearchAndLists::InventoryList() {
    const int page = m_form.View().Notebook->currentIndex();
    // Only pages from pgNotes to pgPositions have inventory lists, and an empty opener does
    // nothing.
    if (page < pgNotes || page > pgPositions)
        return;
    if (const auto& open = InventoryListOpener())
        open(m_form, page);
}
