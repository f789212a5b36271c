/*
 * Lets the user pick a build and one of its projects: the left grid lists every build, and the
 * right grid lists the projects read for one build. A change of the current build restarts a
 * single-shot 600 ms timer, and only its timeout rereads the projects. Meanwhile ChosenProjectID
 * answers 0, because the rows shown still belong to the earlier build. Both grids share one search
 * value and field. A search is started from the grid's buttons or with F7 / Shift+F7, which act on
 * the grid last focused or clicked. ChooseBuildAndProject makes the dialog, places it at the given
 * build and project, runs it and reads back the chosen ids.
 */
#include "ui/dialogs/SearchPrjForm.h"

#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/GridSearch.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::DataSet;
using platform::db::DataSource;
using platform::db::FieldDef;
using platform::db::FieldKind;
using platform::db::FieldType;
using platform::db::Query;

namespace {

// The build's id is bound to :ID in ReadProjects, and the projects come in PKEY order.
const QString kProjectsSql = QStringLiteral("select * from projects where BUILDID= :ID ORDER BY PKEY");

// Makes a flat tool button with a standard icon from the parent's style and the hint as its
// tooltip.
QToolButton* newButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
}

// Gives 0 for a null or inactive data set, for no current row, for a missing field or for a null
// value, so callers take 0 as no choice.
int currentInteger(const DataSet* ds, const QString& field) {
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return 0;
    const platform::db::Field* f = ds->findField(field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

} // namespace

TSearchPrjForm::TSearchPrjForm(TDM& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm) {
    setObjectName(QStringLiteral("SearchPrjForm"));
    setWindowTitle(QStringLiteral("Перенос док-та в другой проект/стройку "));

    // The builds' statement never changes; Open opens the query.
    m_builds = dm.NewArchiveQuery(QStringLiteral("SELECT * FROM BUILDS ORDER BY BKEY"));
    m_builds->setObjectName(QStringLiteral("qBuilds"));
    // Created empty: the timer gives it its statement.
    m_projects = dm.NewArchiveQuery(QString());
    m_projects->setObjectName(QStringLiteral("qProjects"));
    // The calculated string field of 30 characters is added before the query is first opened, so
    // onCalcFields has a field to fill.
    FieldDef kod;
    kod.name = QStringLiteral("kod");
    kod.kind = FieldKind::Calculated;
    kod.type = FieldType::String;
    kod.size = 30;
    kod.displayLabel = QStringLiteral("Заказ");
    m_projects->addField(kod);
    // An old project's order is its number; a newer one's the build key and the number.
    m_projects->onCalcFields = [this](DataSet& ds) {
        // Example: ISOLD "F" with build key "12" and PKEY "5" gives "12.5", and any other ISOLD,
        // or no such field, gives "5". The key is the one ReadProjects stored for the build the
        // rows were read for, not the builds grid's current row.
        const QString pkey = ds.fieldByName(QStringLiteral("PKEY"))->asString();
        const platform::db::Field* isOld = ds.findField(QStringLiteral("ISOLD"));
        ds.fieldByName(QStringLiteral("kod"))
            ->setValue(isOld && isOld->asString() == QLatin1String("F") ? m_projectsBuildKey + u'.' + pkey
                                                                        : pkey);
    };

    // The data sources are children of the dialog, while the queries are held by its members. The
    // destructor therefore detaches each source from its query.
    DSBuilds = new DataSource(this);
    DSBuilds->setObjectName(QStringLiteral("DSBuilds"));
    DSBuilds->setDataSet(m_builds.get());
    DSProjects = new DataSource(this);
    DSProjects->setObjectName(QStringLiteral("DSProjects"));
    DSProjects->setDataSet(m_projects.get());

    // The hidden menu whose keys work.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setVisible(false);
    NService = MainMenu1->addMenu(QStringLiteral("Сервис"));
    NSearch = new QAction(QStringLiteral("Поиск"), this);
    NSearch->setObjectName(QStringLiteral("NSearch"));
    NSearch->setShortcut(QKeySequence(Qt::Key_F7));
    NRepeatSearch = new QAction(QStringLiteral("Повтор поиска"), this);
    NRepeatSearch->setObjectName(QStringLiteral("NRepeatSearch"));
    NRepeatSearch->setShortcut(QKeySequence(Qt::ShiftModifier | Qt::Key_F7));
    for (QAction* item : {NSearch, NRepeatSearch}) {
        // A window context, and adding each action to the dialog itself, keep F7 and Shift+F7
        // working while the menu bar is hidden, because Qt fires an action's shortcut only for an
        // action added to a visible widget.
        item->setShortcutContext(Qt::WindowShortcut);
        NService->addAction(item);
        addAction(item);
    }
    connect(NSearch, &QAction::triggered, this, &TSearchPrjForm::NSearchClick);
    connect(NRepeatSearch, &QAction::triggered, this, &TSearchPrjForm::NRepeatSearchClick);

    // Left: the builds.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelBuilds"));
    BuildsTitle = new QLabel(QStringLiteral("Стройки"), left);
    BuildSearchButton =
        newButton(left, "BuildSearchButton", QStyle::SP_FileDialogContentsView, QStringLiteral("Поиск"));
    BuildRepeatButton =
        newButton(left, "BuildRepeatButton", QStyle::SP_ArrowForward, QStringLiteral("Повтор поиска"));
    DBGrid1 = new TrDBGrid(left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DSBuilds);
    DBGrid1->setColumns({TableColumn("BKEY", QStringLiteral("Код")),
                         TableColumn("BNAME", QStringLiteral("Наименование"), 280)});
    auto* leftBar = new QHBoxLayout;
    leftBar->addWidget(BuildsTitle);
    leftBar->addStretch(1);
    leftBar->addWidget(BuildSearchButton);
    leftBar->addWidget(BuildRepeatButton);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addLayout(leftBar);
    leftLayout->addWidget(DBGrid1, 1);

    // Right: the projects of the current build.
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("PanelProjects"));
    ProjectsTitle = new QLabel(QStringLiteral("Проекты по стройке"), right);
    ProjectSearchButton =
        newButton(right, "ProjectSearchButton", QStyle::SP_FileDialogContentsView, QStringLiteral("Поиск"));
    ProjectRepeatButton =
        newButton(right, "ProjectRepeatButton", QStyle::SP_ArrowForward, QStringLiteral("Повтор поиска"));
    DBGrid2 = new TrDBGrid(right);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setDataSource(DSProjects);
    // OLD stays in the column list but is not displayed.
    platform::widgets::GridColumn old = TableColumn("OLD", QString());
    old.visible = false;
    DBGrid2->setColumns({TableColumn("PKIND", QStringLiteral("Стадия"), 50),
                         TableColumn("PKEY", QStringLiteral("№"), 51),
                         TableColumn("kod", QStringLiteral("Заказ"), 57),
                         TableColumn("PNAME", QStringLiteral("Наименование"), 227),
                         TableColumn("GIP", QStringLiteral("ГИП"), 105), old});
    auto* rightBar = new QHBoxLayout;
    rightBar->addWidget(ProjectsTitle);
    rightBar->addStretch(1);
    rightBar->addWidget(ProjectSearchButton);
    rightBar->addWidget(ProjectRepeatButton);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    rightLayout->addLayout(rightBar);
    rightLayout->addWidget(DBGrid2, 1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(left);
    Splitter1->addWidget(right);
    Splitter1->setStretchFactor(1, 1);
    // The builds get 401 pixels and the projects get the rest of the 1029-pixel window. The
    // stretch factor gives the projects any extra width too.
    Splitter1->setSizes({401, 1029 - 401});

    OkButton = new QPushButton(QStringLiteral("Выбрать"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // The button is not auto-default, so giving it the focus does not make it the button that
    // Enter presses.
    OkButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(OkButton);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Splitter1, 1);
    layout->addLayout(bottom);

    // Example: moving down five builds with less than 600 ms between moves restarts the wait each
    // time. The projects are then read once, for the last build, 600 ms after the last move.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(600);
    connect(Timer1, &QTimer::timeout, this, &TSearchPrjForm::Timer1Timer);
    // Every change of the builds' current row starts the wait anew.
    connect(DSBuilds, &DataSource::dataChanged, this, [this] { Timer1->start(); });

    m_buildSearch = std::make_unique<TGridSearch>(DBGrid1, DSBuilds, nullptr);
    m_projectSearch = std::make_unique<TGridSearch>(DBGrid2, DSProjects, nullptr);
    connect(BuildSearchButton, &QToolButton::clicked, this, &TSearchPrjForm::SearchBuilds);
    connect(BuildRepeatButton, &QToolButton::clicked, this, &TSearchPrjForm::RepeatSearchBuilds);
    connect(ProjectSearchButton, &QToolButton::clicked, this, &TSearchPrjForm::SearchProjects);
    connect(ProjectRepeatButton, &QToolButton::clicked, this, &TSearchPrjForm::RepeatSearchProjects);

    // Focus-in events reach the grid and mouse presses reach its viewport, so both are filtered to
    // track which grid was used last.
    for (TrDBGrid* grid : {DBGrid1, DBGrid2}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    resize(1029, 766);
}

TSearchPrjForm::~TSearchPrjForm() {
    // Stops a pending read. Each data source then drops its query before the members holding the
    // queries are destroyed, while the sources live on until QDialog deletes its children.
    Timer1->stop();
    DSBuilds->setDataSet(nullptr);
    DSProjects->setDataSet(nullptr);
}

// Opens the builds only when they are not yet open, so the calls from showEvent, LocateBuild and
// ChooseBuildAndProject open the query once.
void TSearchPrjForm::Open() {
    if (!m_builds->isActive())
        m_builds->open();
}

void TSearchPrjForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program causes opens the table, not a spontaneous one sent by the window
    // system.
    if (!event->spontaneous())
        RunGuarded([this] { Open(); }, QStringLiteral("Ошибка открытия таблицы!"));
}

bool TSearchPrjForm::LocateBuild(int buildId) {
    // Opening first lets this work before the dialog is shown.
    Open();
    return m_builds->locate(QStringLiteral("BUILDID"), buildId);
}

bool TSearchPrjForm::LocateProject(int projId) {
    // The timer is stopped and the projects are read at once for the current build, so the project
    // can be located now. A timeout still pending would otherwise reread them and lose the row
    // found.
    Timer1->stop();
    ReadProjects();
    return m_projects->isActive() && m_projects->locate(QStringLiteral("PROJID"), projId);
}

int TSearchPrjForm::ChosenBuildID() const {
    return currentInteger(m_builds.get(), QStringLiteral("BUILDID"));
}

int TSearchPrjForm::ChosenProjectID() const {
    // Example: the builds row is moved to build 7 while the rows of build 3 are loaded; the answer
    // is 0 until the timer has read build 7's projects.
    const int buildId = ChosenBuildID();
    // Projects read for another build (the timer not fired yet) are not the chosen build's.
    if (buildId == 0 || !m_projects->isActive() || m_projectsBuildId != buildId)
        return 0;
    return currentInteger(m_projects.get(), QStringLiteral("PROJID"));
}

// The id and the build key are stored before open, because the kod field is calculated while the
// query opens and reads m_projectsBuildKey. With no current build the id is 0 and the key empty,
// and the statement is run with BUILDID 0.
void TSearchPrjForm::ReadProjects() {
    const int buildId = ChosenBuildID();
    // The query is closed before its statement and parameter are replaced.
    m_projects->close();
    m_projects->setSql(kProjectsSql);
    m_projects->paramByName(QStringLiteral("ID")).setValue(buildId);
    m_projectsBuildId = buildId;
    m_projectsBuildKey = m_builds->isActive() && m_builds->currentRow() >= 0
                             ? m_builds->fieldByName(QStringLiteral("BKEY"))->asString()
                             : QString();
    ++m_projectReads;
    m_projects->open();
}

void TSearchPrjForm::Timer1Timer() {
    Timer1->stop();
    RunGuarded([this] { ReadProjects(); }, QStringLiteral("Ошибка чтения данных!"));
}

QString TSearchPrjForm::SearchText() const {
    // This equals the projects' text, because RunSearch copies the value to both grids after each
    // search.
    return m_buildSearch->SearchText;
}

TGridSearch& TSearchPrjForm::SearchOf(TGridUsed grid) {
    return grid == TGridUsed::Projects ? *m_projectSearch : *m_buildSearch;
}

void TSearchPrjForm::RunSearch(TGridUsed grid, bool repeat) {
    // The other grid gets the value and field after every search, repeats included, so a value
    // entered in one grid is what a repeat in the other looks for.
    TGridSearch& search = SearchOf(grid);
    TGridSearch& other = grid == TGridUsed::Projects ? *m_buildSearch : *m_projectSearch;
    RunGuarded([&] {
        if (repeat)
            search.RepeatSearch();
        else
            search.Search(this);
    });
    // One search value and field for both grids.
    other.SearchText = search.SearchText;
    other.SearchField = search.SearchField;
}

void TSearchPrjForm::SearchBuilds() {
    RunSearch(TGridUsed::Builds, false);
}

void TSearchPrjForm::RepeatSearchBuilds() {
    RunSearch(TGridUsed::Builds, true);
}

void TSearchPrjForm::SearchProjects() {
    RunSearch(TGridUsed::Projects, false);
}

void TSearchPrjForm::RepeatSearchProjects() {
    RunSearch(TGridUsed::Projects, true);
}

void TSearchPrjForm::NSearchClick() {
    // Before any grid has been focused or clicked, F7 searches the builds.
    if (m_lastGrid == TGridUsed::None)
        m_lastGrid = TGridUsed::Builds;
    RunSearch(m_lastGrid, false);
}

void TSearchPrjForm::NRepeatSearchClick() {
    // Shift+F7 does nothing until a grid has been used.
    if (m_lastGrid != TGridUsed::None)
        RunSearch(m_lastGrid, true);
}

bool TSearchPrjForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Records the grid on focus-in or mouse press and leaves the event to the base filter.
    if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress) {
        if (watched == DBGrid1 || watched == DBGrid1->viewport())
            m_lastGrid = TGridUsed::Builds;
        else if (watched == DBGrid2 || watched == DBGrid2->viewport())
            m_lastGrid = TGridUsed::Projects;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ opening

bool ChooseBuildAndProject(TDM& dm, QWidget* parent, const QString& caption, int buildId, int projectId,
                           int* chosenBuildId, int* chosenProjectId) {
    try {
        // The dialog lives on the stack for this call only.
        TSearchPrjForm form(dm, parent);
        if (!caption.isEmpty())
            form.setWindowTitle(caption);
        form.Open();
        // The project is located only when the build was found, and LocateProject reads that
        // build's projects at once.
        if (form.LocateBuild(buildId))
            form.LocateProject(projectId);
        // The ids are written only after the dialog is accepted, and only through pointers that
        // are not null.
        if (platform::interaction().execDialog(&form) != QDialog::Accepted)
            return false;
        if (chosenBuildId)
            *chosenBuildId = form.ChosenBuildID();
        if (chosenProjectId)
            *chosenProjectId = form.ChosenProjectID();
        return true;
    } catch (...) {
        // An exception from making, opening, locating or running the dialog shows the error window
        // and answers false.
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Произошла ошибка в окне выбора стройки"),
                        ErrorMessage(std::current_exception()));
        return false;
    }
}

bool ChooseBuildAndProject(QWidget* parent, const QString& caption, int buildId, int projectId,
                           int* chosenBuildId, int* chosenProjectId) {
    // Without a data module the answer is false, and no error window is shown.
    TDM* dm = TArchiveCore::Instance().DataModule();
    if (!dm)
        return false;
    return ChooseBuildAndProject(*dm, parent, caption, buildId, projectId, chosenBuildId, chosenProjectId);
}
