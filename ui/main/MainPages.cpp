/*
 * Assembles the main window's widgets into a TMainView and wires them to data. BuildMainView
 * creates the data sources, the build panel and a vertical splitter. The splitter holds the
 * projects grid with its panel above the notebook's eight pages, each a grid or a splitter of two
 * grids above its detail panels. It also adds the status bar labels. The other functions
 * dereference the view's pointers, so they must run after BuildMainView. They bind the sources to
 * the data module's datasets and to queries the view owns, append a column and install the drawing
 * of the file mark. GridOfKind and DetailPanels map element kinds and panels back onto the built
 * widgets.
 */
#include "ui/main/MainPages.h"

#include "data/DataMod.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/Notebook.h"
#include "ui/main/PrikazPanel.h"
#include "ui/main/ProjectPanel.h"
#include "widgets/DBWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::DataSource;
using platform::widgets::GridColumn;

namespace {

// One column of a grid: a field and its title; "hidden" columns are there
// but not shown; an empty field makes an unbound column drawn by the window.
struct ColumnSpec {
    // Converted with Latin-1; an empty string makes the column unbound.
    const char* field;
    // A null title gives the column a null title string.
    const char16_t* title;
    bool visible = true;
};

// Converts the specs in order into grid columns, so a column's position in the list is its index
// in the grid.
QVector<GridColumn> columns(std::initializer_list<ColumnSpec> specs) {
    QVector<GridColumn> result;
    for (const ColumnSpec& s : specs) {
        GridColumn c;
        c.fieldName = QString::fromLatin1(s.field);
        c.title = s.title ? QString::fromUtf16(s.title) : QString();
        c.visible = s.visible;
        result << c;
    }
    return result;
}

// An empty hint sets no tool tip. The parent may be null for grids placed later in a splitter,
// because QSplitter::addWidget reparents them.
TrDBGrid* makeGrid(QWidget* parent, const char* name, const QString& hint, DataSource* source,
                   const QVector<GridColumn>& cols) {
    auto* grid = new TrDBGrid(parent);
    grid->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        grid->setToolTip(hint);
    grid->setDataSource(source);
    grid->setColumns(cols);
    return grid;
}

// The owner becomes the Qt parent, so the source is deleted with the window.
DataSource* makeSource(QObject* owner, const char* name) {
    auto* source = new DataSource(owner);
    source->setObjectName(QLatin1String(name));
    return source;
}

// A page of the page control: the list area above, the detail panels below.
QVBoxLayout* makePage(TNotebook* notebook, const QString& caption, QWidget* list) {
    auto* page = new QWidget(notebook);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    // The list gets stretch 1, so it takes any extra height; panels that callers append to the
    // returned layout sit below it at their natural height.
    list->setParent(page);
    layout->addWidget(list, 1);
    notebook->addTab(page, caption);
    return layout;
}

// Two lists side by side, the right one keeping its width when the window grows.
QSplitter* makeSideBySide(const char* name, QWidget* left, QWidget* right) {
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QLatin1String(name));
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Stretch 0 on the right pane matches ApplySplitter, which puts the stored size second for
    // these splitters.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Neither pane can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);
    return splitter;
}

} // namespace

// ekDraft maps to DGrid and ekDraft2 to D2Grid. ekList, ekOrder and any other value return null.
TrDBGrid* TMainView::GridOfKind(int kind) const {
    switch (kind) {
    case ekProject:
        return PrjGrid;
    case ekNote:
        return NGrid;
    case ekSmeta:
        return SGrid;
    case ekDraft:
        return DGrid;
    case ekDraft2:
        return D2Grid;
    case ekPosition:
        return PosGrid;
    case ekLetterOut:
        return LetIshGrid;
    case ekLetterIn:
        return LetVhGrid;
    case ekProtocol:
        return GridProt;
    default:
        return nullptr;
    }
}

QList<TDetailPanel*> TMainView::DetailPanels() const {
    // The nine panels that have a grid source; PrikazPanel and the project panel are not among
    // them.
    return {PanelNotes,   PanelSmets, PanelDrafts1, PanelLists, PanelPos,
            PanelDrafts2, PanelISH,   PanelVH,      PanelProt};
}

void BuildMainView(QMainWindow* window, TMainView& v) {
    // The data sources, bound to their datasets once the data module exists.
    v.DSBld = makeSource(window, "DSBld");
    v.DSPrj = makeSource(window, "DSPrj");
    v.DSNote = makeSource(window, "DSNote");
    v.DSSmet = makeSource(window, "DSSmet");
    v.DSDraft = makeSource(window, "DSDraft");
    v.DSLists = makeSource(window, "DSLists");
    v.DSPos = makeSource(window, "DSPos");
    v.DSDraftNo = makeSource(window, "DSDraftNo");
    v.DSLetIsh = makeSource(window, "DSLetIsh");
    v.DSLetVh = makeSource(window, "DSLetVh");
    v.DSProtocols = makeSource(window, "DSProtocols");
    v.PrikazDataSource = makeSource(window, "PrikazDataSource");

    auto* central = new QWidget(window);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    // The build panel.
    v.PanelBuild = new QWidget(central);
    v.PanelBuild->setObjectName(QStringLiteral("PanelBuild"));
    auto* build = new QHBoxLayout(v.PanelBuild);
    build->setContentsMargins(0, 0, 0, 0);
    build->addWidget(new QLabel(QStringLiteral("Стройки"), v.PanelBuild));
    v.BldBtn = new QToolButton(v.PanelBuild);
    v.BldBtn->setObjectName(QStringLiteral("BldBtn"));
    v.BldBtn->setText(QStringLiteral("..."));
    // The button starts disabled.
    v.BldBtn->setEnabled(false);
    build->addWidget(v.BldBtn);
    v.BkeyEdit = new platform::widgets::DBEdit(v.PanelBuild);
    v.BkeyEdit->setObjectName(QStringLiteral("BKEY"));
    v.BkeyEdit->setDataSource(v.DSBld);
    v.BkeyEdit->setDataField(QStringLiteral("BKEY"));
    v.BkeyEdit->setReadOnly(true);
    v.BkeyEdit->setMaximumWidth(80);
    // The fields are read-only and take focus only on click, so Tab does not stop on them.
    v.BkeyEdit->setFocusPolicy(Qt::ClickFocus);
    build->addWidget(v.BkeyEdit);
    v.BnameEdit = new platform::widgets::DBEdit(v.PanelBuild);
    v.BnameEdit->setObjectName(QStringLiteral("BNAME"));
    v.BnameEdit->setDataSource(v.DSBld);
    v.BnameEdit->setDataField(QStringLiteral("BNAME"));
    v.BnameEdit->setReadOnly(true);
    v.BnameEdit->setFocusPolicy(Qt::ClickFocus);
    build->addWidget(v.BnameEdit, 1);
    layout->addWidget(v.PanelBuild);

    // The projects area and the page control, one above the other.
    v.Splitter = new QSplitter(Qt::Vertical, central);
    v.Splitter->setObjectName(QStringLiteral("Splitter"));
    v.Splitter->setChildrenCollapsible(false);
    layout->addWidget(v.Splitter, 1);

    v.PanelProjMain = new QWidget(v.Splitter);
    v.PanelProjMain->setObjectName(QStringLiteral("PanelProjMain"));
    auto* projects = new QVBoxLayout(v.PanelProjMain);
    projects->setContentsMargins(0, 0, 0, 0);
    v.PrjGrid = makeGrid(v.PanelProjMain, "PrjGrid", QStringLiteral("Проекты"), v.DSPrj,
                         columns({{"PKIND", u"Стадия"},
                                  {"PKEY", u"№"},
                                  {"kod", u"Заказ"},
                                  {"GIP", u"ГИП"},
                                  {"PNAME", u"Наименование"}}));
    // Row selection is turned on for the projects grid.
    v.PrjGrid->setRowSelect(true);
    projects->addWidget(v.PrjGrid, 1);
    v.DetPanProj = new TProjectPanel(v.PanelProjMain);
    v.DetPanProj->Rebind(v.DSPrj);
    projects->addWidget(v.DetPanProj);
    v.Splitter->addWidget(v.PanelProjMain);

    auto* notebookPanel = new QWidget(v.Splitter);
    notebookPanel->setObjectName(QStringLiteral("PanelNotebook"));
    auto* notebookLayout = new QVBoxLayout(notebookPanel);
    notebookLayout->setContentsMargins(0, 0, 0, 0);
    v.Notebook = new TNotebook(notebookPanel);
    v.Notebook->setObjectName(QStringLiteral("Notebook"));
    // The notebook starts disabled.
    v.Notebook->setEnabled(false);
    notebookLayout->addWidget(v.Notebook);
    v.Splitter->addWidget(notebookPanel);
    // The projects area keeps its height while the notebook takes the growth, which is why
    // MainLayout saves PanelProjMain's height for this splitter.
    v.Splitter->setStretchFactor(0, 0);
    v.Splitter->setStretchFactor(1, 1);

    // Page 0: explanatory notes.
    v.NGrid = makeGrid(v.Notebook, "NGrid", QString(), v.DSNote,
                       columns({{"INVNUM", u"Инв №"},
                                {"MARK2", u"#"},
                                {"MARK_PDF", u"*.pdf"},
                                {"kod", u"Заказ"},
                                {"NKEY", u"Вид"},
                                {"NOTE", u"Наименование"},
                                {"DATA", u"Дата"},
                                {"DATE_OTPR", u"Отправ."},
                                {"NACLAD", u"Накладная"},
                                {"MARK", nullptr, false},
                                {"DATE_VYD", u"Дата выдачи"},
                                {"LOC_FIO", u"Кому выдан"},
                                {"PAGESCOUNT", u"Страниц"}}));
    QVBoxLayout* page = makePage(v.Notebook, QStringLiteral("Пояснительные записки"), v.NGrid);
    v.PanelNotes = new TNotePanel(v.Notebook);
    page->addWidget(v.PanelNotes);

    // Page 1: estimates.
    v.SGrid = makeGrid(v.Notebook, "SGrid", QString(), v.DSSmet,
                       columns({{"INVNUM", u"Инв.№"},
                                {"kod", u"Заказ"},
                                {"MARK2", nullptr},
                                {"SNOMER", u"№сметы"},
                                {"ABCNOMER", u"№ по ABC"},
                                {"MARK", nullptr, false},
                                {"SMETA", u"Наименование"},
                                {"DATA", u"Дата"},
                                {"DATE_OTPR", u"Отправ."},
                                {"NACLAD", u"Накладная"}}));
    page = makePage(v.Notebook, QStringLiteral("Сметы"), v.SGrid);
    v.PanelSmets = new TSmetPanel(v.Notebook);
    page->addWidget(v.PanelSmets);

    // Page 2: drawing sets and the sheets of the current set.
    v.DGrid = makeGrid(nullptr, "DGrid", QString(), v.DSDraft,
                       columns({{"INVNUM", u"Инв №"},
                                {"kod", u"Заказ"},
                                {"NOMENCLATURA", u"Вид"},
                                {"MARKA", u"Марка"},
                                {"NOMER", u"Номер", false},
                                {"SPEC", nullptr, false},
                                {"DRAFT", u"Наименование"},
                                {"DATA", u"Поступл"},
                                {"DATE_OTPR", u"Отправ."},
                                {"NACLAD", u"Накладная"},
                                {"FORMAT", u"Формат", false}}));
    v.GridLists = makeGrid(nullptr, "GridLists", QString(), v.DSLists,
                           columns({{"", u"#"},
                                    {"LKEY", u"Лист"},
                                    {"INDICATION", u"Обознач."},
                                    {"NAME", u"Наименование"},
                                    {"NUMLISTS", u"Кол-во листов"},
                                    {"FORMAT", u"Формат"},
                                    {"LISTID", nullptr, false},
                                    {"DRAFTID", nullptr, false}}));
    v.DraftSplitter = makeSideBySide("DraftSplitter", v.DGrid, v.GridLists);
    page = makePage(v.Notebook, QStringLiteral("Чертежи"), v.DraftSplitter);
    v.PanelDrafts1 = new TDraftPanel(v.Notebook);
    v.PanelLists = new TListPanel(v.Notebook);
    page->addWidget(v.PanelDrafts1);
    page->addWidget(v.PanelLists);

    // Page 3: equipment positions and the drawings of the current position.
    v.PosGrid = makeGrid(nullptr, "PosGrid", QString(), v.DSPos,
                         columns({{"invnum", u"Инв.№"},
                                  {"kod", u"Заказ", false},
                                  {"NAZNACH", u"Назн"},
                                  {"POSIT", u"Поз"},
                                  {"NAME", u"Наименование"},
                                  {"data_otpr", u"Отправ."},
                                  {"naclad", u"Накладная"},
                                  {"data", u"Дата"}}));
    v.D2Grid = makeGrid(nullptr, "D2Grid", QString(), v.DSDraftNo,
                        columns({{"NUM", u"№п/п"},
                                 {"INVNUM", u"Инв№", false},
                                 {"OBOZN1", u"Обозн"},
                                 {"OBOZN2", u" "},
                                 {"NAME", u"Наименование"},
                                 {"DATA", u"Дата", false},
                                 {"FORMAT", u"Формат"},
                                 {"DATA_OTPR", u"Отправ.", false},
                                 {"NACLAD", u"Накладная", false},
                                 {"NUMLIST", u"Кол-во листов"}}));
    v.PosSplitter = makeSideBySide("PosSplitter", v.PosGrid, v.D2Grid);
    page = makePage(v.Notebook, QStringLiteral("Чертежи Н.О."), v.PosSplitter);
    v.PanelPos = new TPositionPanel(v.Notebook);
    // This panel is constructed with DSPos, and the Rebind calls below bind it to DSDraftNo.
    v.PanelDrafts2 = new TDraft2Panel(v.DSPos, v.Notebook);
    page->addWidget(v.PanelPos);
    page->addWidget(v.PanelDrafts2);

    // Page 4: outgoing letters of the build.
    v.LetIshGrid = makeGrid(v.Notebook, "LetIshGrid", QString(), v.DSLetIsh,
                            columns({{"INVNUM", u"№№ п/п"},
                                     {"DATA", u"Дата"},
                                     {"", u"#"},
                                     {"MARK_WFILE", u"#", false},
                                     {"SHIFRPODR", u"Отдел"},
                                     {"SHIFRNOM", u"Объект"},
                                     {"ISPOLNIT", u"Исполнитель"},
                                     {"NAME", u"Содержание"},
                                     {"WHOM", u"Кому"},
                                     {"VIDOTPR", u"Вид отправки"},
                                     {"DATE_SEND", u"Дата отправки"}}));
    page = makePage(v.Notebook, QStringLiteral("Исходящие"), v.LetIshGrid);
    v.PanelISH = new TLetterOutPanel(v.Notebook);
    page->addWidget(v.PanelISH);

    // Page 5: incoming letters of the build.
    v.LetVhGrid = makeGrid(v.Notebook, "LetVhGrid", QString(), v.DSLetVh,
                           columns({{"INVNUM", u"Инв. номер"},
                                    {"DATE_RECIVE", u"Дата получения"},
                                    {"", u"#"},
                                    {"CONTENTS_VH", u"Содержание"},
                                    {"SHIFRNOM_VH", u"Объект"},
                                    {"INDEX_DOC", u"Индекс док-та"},
                                    {"DATE_SEND", u"Дата отправки"},
                                    {"SENDER_VH", u"Отправитель"},
                                    {"WHOM_VH", u"Кому"},
                                    {"MARK_VH", u"Отметка об исполнении"}}));
    page = makePage(v.Notebook, QStringLiteral("Входящие"), v.LetVhGrid);
    v.PanelVH = new TLetterInPanel(v.Notebook);
    page->addWidget(v.PanelVH);

    // Page 6: protocols of the build.
    v.GridProt = makeGrid(v.Notebook, "GridProt", QString(), v.DSProtocols,
                          columns({{"id", nullptr, false},
                                   {"invnum", u"№№ п/п"},
                                   {"data", u"Дата"},
                                   {"mark", u"#"},
                                   {"BKEY", u"Объект"},
                                   {"object", nullptr, false},
                                   {"type", u"Инв.№ ПЗ"},
                                   {"contents", u"Содержание"},
                                   {"buildid", nullptr, false},
                                   {"DIRECTORY", nullptr, false}}));
    // The protocols grid is read-only.
    v.GridProt->setReadOnly(true);
    page = makePage(v.Notebook, QStringLiteral("Протоколы"), v.GridProt);
    v.PanelProt = new TProtocolPanel(v.Notebook);
    page->addWidget(v.PanelProt);

    // Page 7: orders (a grid only in debug mode).
    v.PrikazGrid = makeGrid(v.Notebook, "PrikazGrid", QString(), v.PrikazDataSource, {});
    page = makePage(v.Notebook, QStringLiteral("Приказы"), v.PrikazGrid);
    v.PrikazPanel = new TPrikazPanel(v.Notebook);
    page->addWidget(v.PrikazPanel);

    // The panels that follow a grid's source start on it; the window rebinds
    // some of them when their grid shows another list.
    v.PanelNotes->Rebind(v.DSNote);
    v.PanelSmets->Rebind(v.DSSmet);
    v.PanelDrafts1->Rebind(v.DSDraft);
    v.PanelLists->Rebind(v.DSLists);
    v.PanelPos->Rebind(v.DSPos);
    v.PanelDrafts2->Rebind(v.DSDraftNo);
    v.PanelISH->Rebind(v.DSLetIsh);
    v.PanelVH->Rebind(v.DSLetVh);
    v.PanelProt->Rebind(v.DSProtocols);

    window->setCentralWidget(central);

    // The status bar: five text panels.
    const int widths[5] = {100, 100, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        v.StatusPanels[i] = new QLabel(window->statusBar());
        v.StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        v.StatusPanels[i]->setMinimumWidth(widths[i]);
        window->statusBar()->addWidget(v.StatusPanels[i]);
    }
}

// Only eight sources get data module datasets here. DSLists, DSLetIsh, DSLetVh and
// PrikazDataSource are bound by CreateWindowQueries and CreateOrdersQuery.
void BindDataSources(TMainView& v, TDM& dm) {
    v.DSBld->setDataSet(dm.qBuilds());
    v.DSPrj->setDataSet(dm.qProjects());
    v.DSNote->setDataSet(dm.qNotes());
    v.DSSmet->setDataSet(dm.qSmets());
    v.DSDraft->setDataSet(dm.qDrafts());
    v.DSPos->setDataSet(dm.qPos());
    v.DSDraftNo->setDataSet(dm.qDraft2());
    v.DSProtocols->setDataSet(dm.QProtocols());
}

void CreateWindowQueries(TMainView& v, TDM& dm) {
    // The query takes the build's ID and the bounds :Data1 and :Data2 on DATA.
    v.qLetterOutByBuild = dm.NewArchiveQuery(
        QStringLiteral("SELECT * FROM LETTERISH WHERE BUILDID = :ID and (DATA>=:Data1) and (DATA<=:Data2) "
                       "ORDER BY INVNUM"));
    v.qLetterOutByBuild->setObjectName(QStringLiteral("qLetterOutByBuild"));
    v.qLetterOutByBuild->setRequestLive(true);
    dm.NumberNewRows(v.qLetterOutByBuild.get(), QStringLiteral("DATA"));
    v.DSLetIsh->setDataSet(v.qLetterOutByBuild.get());
    v.DSLetVh->setDataSet(dm.qLetterIn());
    // Sheets are added and changed through the sheet panel and the sheets
    // window only: a keyed query, which finds a new sheet again by its key.
    auto sheets = std::make_unique<TRQuery>(dm.Base());
    sheets->setSql(QStringLiteral("SELECT * FROM LISTS WHERE DRAFTID = :ID ORDER BY INDICATION,LKEY"));
    sheets->UniqueField = QStringLiteral("LISTID");
    sheets->UniqueFieldTable = QStringLiteral("LISTS");
    sheets->AfterPostMetod = apmMaxUniqueValue;
    v.qListsOfDraft = std::move(sheets);
    v.qListsOfDraft->setObjectName(QStringLiteral("qListsOfDraft"));
    v.qListsOfDraft->setRequestLive(true);
    // The sheets grid is read-only; sheets change only through the panel and the sheets window.
    v.GridLists->setReadOnly(true);
    v.DSLists->setDataSet(v.qListsOfDraft.get());
}

void CreateOrdersQuery(TMainView& v, TDM& dm) {
    v.qPrikaz = dm.NewArchiveQuery(QStringLiteral("SELECT * FROM PRIKAZ"));
    v.qPrikaz->setObjectName(QStringLiteral("qPrikaz"));
    v.PrikazDataSource->setDataSet(v.qPrikaz.get());
    // The query is opened before the columns are set. cols[2] is the Name column, which is given a
    // width of 200.
    v.qPrikaz->open();
    QVector<GridColumn> cols = columns({{"Num", u"Номер"}, {"DATE_CREATE", u"Дата"}, {"Name", u"Название"}});
    cols[2].width = 200;
    v.PrikazGrid->setColumns(cols);
}

void AddOrganizationColumn(TMainView& v) {
    // The new column is appended after the existing ones; each call appends another copy.
    QVector<GridColumn> cols = v.LetIshGrid->columns();
    cols << columns({{"ORGANIZATION", u"Организация"}});
    v.LetIshGrid->setColumns(cols);
}

void InstallMarkDrawing(TMainView& v) {
    // The "#" columns are unbound: the window draws the mark of a document
    // whose file was found (the letters' W_FILE, the sheets' MARK_TIF not empty).
    const std::pair<TrDBGrid*, const char*> marked[] = {
        {v.LetIshGrid, "W_FILE"}, {v.LetVhGrid, "W_FILE"}, {v.GridLists, "MARK_TIF"}};
    for (const auto& [grid, markField] : marked) {
        const QString fieldName = QLatin1String(markField);
        // The handler returns false for a cell without a column or for a bound column, which
        // leaves that cell to the grid's own drawing. For an unbound column it draws the default
        // cell and then the mark when the field's text is non-blank after trimming. The field is
        // looked up by name on every paint, so a reopened dataset's new fields are found, and a
        // dataset without that field shows no mark.
        grid->setDrawCellHandler([grid, fieldName](const platform::widgets::DrawCellArgs& a) {
            if (!a.column || !a.column->fieldName.isEmpty())
                return false;
            grid->defaultDrawCell(a.painter, *a.option, a.index);
            platform::db::DataSet* ds = grid->dataModel()->dataSet();
            const platform::db::Field* mark = ds ? ds->findField(fieldName) : nullptr;
            if (mark && !ds->valueAt(a.row, mark).toString().trimmed().isEmpty())
                a.painter->drawText(a.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                    TDM::FileMark());
            return true;
        });
    }
}
