#pragma once

// The build-and-project chooser "Перенос док-та в другой проект/стройку ":
// the builds on the left, the projects of the current build on the right,
// "Выбрать" below. The caller places it on a build (LocateBuild) and, after
// the OK result, reads ChosenBuildID and ChosenProjectID.
//
// The projects follow the builds with a delay: every change of the builds'
// current row restarts a single-shot timer of 600 ms (Timer1), and only when
// it fires are the projects of the then current build read, so scrolling
// through the builds reads the projects once. A chooser changes nothing:
// both grids are read-only and the queries are read-only too.
//
// "Поиск" and "Повтор поиска" of each panel search its own grid (the record
// search of the table windows, from the first record; the repeat from the
// next one); both panels share one search value and field. F7 searches the
// grid used last (a click in it, or the focus entering it), the builds when
// none was used yet; Shift+F7 repeats on the grid used last, nothing when
// none was used.

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class TDM;
class TGridSearch;
class TrDBGrid;

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db

class TSearchPrjForm : public QDialog {
    Q_OBJECT

public:
    enum class TGridUsed { None, Builds, Projects };

    explicit TSearchPrjForm(TDM& dm, QWidget* parent = nullptr);
    ~TSearchPrjForm() override;

    // Reads the builds (done by the show when not done before). Database
    // errors reach the caller.
    void Open();

    // Moves the builds to BUILDID = buildId (exact); false when there is no
    // such build (the builds then stay where they were).
    bool LocateBuild(int buildId);
    // Reads the projects of the current build at once (the timer stopped)
    // and moves them to PROJID = projId; false when the build has no such project.
    bool LocateProject(int projId);

    // BUILDID of the current build; 0 when there is none.
    int ChosenBuildID() const;
    // PROJID of the current project when the projects shown are those of the
    // chosen build; 0 otherwise (no project current, or the builds moved and
    // the projects have not been read for the new build yet).
    int ChosenProjectID() const;

    platform::db::Query* Builds() const { return m_builds.get(); }
    platform::db::Query* Projects() const { return m_projects.get(); }
    // The BUILDID the projects were last read for; 0 before the first reading.
    int ProjectsBuildID() const { return m_projectsBuildId; }
    // How many times the projects were read.
    int ProjectReads() const { return m_projectReads; }
    TGridUsed LastGrid() const { return m_lastGrid; }

    QLabel* BuildsTitle;   // "Стройки"
    QLabel* ProjectsTitle; // "Проекты по стройке"
    QToolButton* BuildSearchButton;
    QToolButton* BuildRepeatButton;
    QToolButton* ProjectSearchButton;
    QToolButton* ProjectRepeatButton;
    TrDBGrid* DBGrid1; // builds
    TrDBGrid* DBGrid2; // projects
    platform::db::DataSource* DSBuilds;
    platform::db::DataSource* DSProjects;
    QSplitter* Splitter1;
    QPushButton* OkButton;  // "Выбрать"
    QMenuBar* MainMenu1;    // hidden; its keys work
    QMenu* NService;        // "Сервис"
    QAction* NSearch;       // "Поиск" F7
    QAction* NRepeatSearch; // "Повтор поиска" Shift+F7
    QTimer* Timer1;

    // The shared search state.
    QString SearchText() const;

public Q_SLOTS:
    // The timer: reads the projects of the current build.
    void Timer1Timer();
    void NSearchClick();
    void NRepeatSearchClick();
    void SearchBuilds();
    void RepeatSearchBuilds();
    void SearchProjects();
    void RepeatSearchProjects();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ReadProjects();
    void RunSearch(TGridUsed grid, bool repeat);
    TGridSearch& SearchOf(TGridUsed grid);

    TDM& m_dm;
    std::unique_ptr<platform::db::Query> m_builds;
    std::unique_ptr<platform::db::Query> m_projects;
    std::unique_ptr<TGridSearch> m_buildSearch;
    std::unique_ptr<TGridSearch> m_projectSearch;
    TGridUsed m_lastGrid = TGridUsed::None;
    int m_projectsBuildId = 0;
    QString m_projectsBuildKey;
    int m_projectReads = 0;
};

// Opens the chooser with `caption` (the chooser's own when empty), placed on
// the build `buildId` and its project `projectId`, modal. True only on the
// OK result; then *chosenBuildId and *chosenProjectId (each may be null) get
// ChosenBuildID and ChosenProjectID. Errors go to the error window (false).
// The first form uses the data module the program connected through.
bool ChooseBuildAndProject(QWidget* parent, const QString& caption, int buildId, int projectId,
                           int* chosenBuildId, int* chosenProjectId);
bool ChooseBuildAndProject(TDM& dm, QWidget* parent, const QString& caption, int buildId, int projectId,
                           int* chosenBuildId, int* chosenProjectId);
