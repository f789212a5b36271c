#pragma once

// The parts of the main window, by the names the rest of the program knows
// them: the build panel, the projects area, the page control with its
// grids and detail panels, the data sources and the queries the window owns.
// The widgets belong to the window (Qt parents); the queries to this view.

#include "data/MainWindowState.h"
#include "db/DataSource.h"
#include "db/Query.h"

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QSplitter;
class QToolButton;
class QWidget;
class TrDBGrid;
class TNotebook;
class TDetailPanel;
class TProjectPanel;
class TNotePanel;
class TSmetPanel;
class TDraftPanel;
class TListPanel;
class TPositionPanel;
class TDraft2Panel;
class TLetterOutPanel;
class TLetterInPanel;
class TProtocolPanel;
class TPrikazPanel;

namespace platform::widgets {
class DBEdit;
}

// The kind of element the per-kind commands act on.
enum TElementKind {
    ekProject = 0,
    ekNote = 1,
    ekSmeta = 2,
    ekDraft = 3,
    ekDraft2 = 4,
    ekPosition = 5,
    ekLetterOut = 6,
    ekLetterIn = 7,
    ekProtocol = 8,
    ekList = 9,
    ekOrder = 10
};

// The pages of the page control.
enum TMainPage {
    pgNotes = 0,
    pgSmets = 1,
    pgDrafts = 2,
    pgPositions = 3,
    pgLettersOut = 4,
    pgLettersIn = 5,
    pgProtocols = 6,
    pgOrders = 7
};

// What the window remembers while it runs.
struct TWindowState {
    // What "Добавить", "Изменить", "Удалить" and the per-kind commands act on.
    int CurrentKind = ekNote;
    TEditMode EditMode = emBrowse;
    // The estimates grid shows the estimates of all projects.
    bool AllSmetsMode = false;
    // The protocols grid shows the protocols of all builds.
    bool AllProtocolsMode = false;
    // Set by "Перейти к стройке": the next project change puts the letter
    // grids back on their per-build lists.
    bool BackToBuildList = false;
    // The year of the letters added since the start (0: none yet).
    int LetterOutYear = 0;
    int LetterInYear = 0;
    // The last confirmed search: the text and the field (dataset and name;
    // fields are made anew when a dataset reopens).
    QString SearchText;
    QPointer<platform::db::DataSet> SearchDataSet;
    QString SearchFieldName;
};

struct TMainView {
    // The build panel.
    QWidget* PanelBuild = nullptr;
    platform::widgets::DBEdit* BkeyEdit = nullptr;
    platform::widgets::DBEdit* BnameEdit = nullptr;
    QToolButton* BldBtn = nullptr;

    // The projects area above the page control.
    QSplitter* Splitter = nullptr;
    QWidget* PanelProjMain = nullptr;
    TrDBGrid* PrjGrid = nullptr;
    TProjectPanel* DetPanProj = nullptr;

    // The page control and its grids.
    TNotebook* Notebook = nullptr;
    TrDBGrid* NGrid = nullptr;
    TrDBGrid* SGrid = nullptr;
    QSplitter* DraftSplitter = nullptr;
    TrDBGrid* DGrid = nullptr;
    TrDBGrid* GridLists = nullptr;
    QSplitter* PosSplitter = nullptr;
    TrDBGrid* PosGrid = nullptr;
    TrDBGrid* D2Grid = nullptr;
    TrDBGrid* LetIshGrid = nullptr;
    TrDBGrid* LetVhGrid = nullptr;
    TrDBGrid* GridProt = nullptr;
    TrDBGrid* PrikazGrid = nullptr;

    // The detail panels.
    TNotePanel* PanelNotes = nullptr;
    TSmetPanel* PanelSmets = nullptr;
    TDraftPanel* PanelDrafts1 = nullptr;
    TListPanel* PanelLists = nullptr;
    TPositionPanel* PanelPos = nullptr;
    TDraft2Panel* PanelDrafts2 = nullptr;
    TLetterOutPanel* PanelISH = nullptr;
    TLetterInPanel* PanelVH = nullptr;
    TProtocolPanel* PanelProt = nullptr;
    TPrikazPanel* PrikazPanel = nullptr;

    // The data sources; bound to their datasets once the data module exists.
    platform::db::DataSource* DSBld = nullptr;
    platform::db::DataSource* DSPrj = nullptr;
    platform::db::DataSource* DSNote = nullptr;
    platform::db::DataSource* DSSmet = nullptr;
    platform::db::DataSource* DSDraft = nullptr;
    platform::db::DataSource* DSLists = nullptr;
    platform::db::DataSource* DSPos = nullptr;
    platform::db::DataSource* DSDraftNo = nullptr;
    platform::db::DataSource* DSLetIsh = nullptr;
    platform::db::DataSource* DSLetVh = nullptr;
    platform::db::DataSource* DSProtocols = nullptr;
    platform::db::DataSource* PrikazDataSource = nullptr;

    // The queries the window makes itself once both databases are connected.
    std::unique_ptr<platform::db::Query> qLetterOutByBuild;
    std::unique_ptr<platform::db::Query> qListsOfDraft;
    std::unique_ptr<platform::db::Query> qPrikaz; // debug mode only

    // The status bar's five panels.
    QLabel* StatusPanels[5] = {};

    // The grid of a kind (ekProject to ekProtocol); null for the others.
    TrDBGrid* GridOfKind(int kind) const;
    // The detail panels that RebindPanel binds to their grid's source.
    QList<TDetailPanel*> DetailPanels() const;
};
