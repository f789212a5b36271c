#pragma once

// How the main window is put together: the build panel, the projects area,
// the page control with the grids and detail panels of its eight pages, the
// status bar's panels, and the data sources, which get their datasets once
// the data module exists. Also the window's own queries and the grid
// columns added at start.

#include "ui/main/MainView.h"

class QMainWindow;
class TDM;

// Builds everything into the window's central widget and status bar.
void BuildMainView(QMainWindow* window, TMainView& view);

// Binds the data sources to the data module's datasets.
void BindDataSources(TMainView& view, TDM& dm);

// Once both databases are connected: qLetterOutByBuild (live, DSLetIsh),
// qLetterIn of the data module (DSLetVh) and qListsOfDraft (read-only, DSLists).
void CreateWindowQueries(TMainView& view, TDM& dm);

// Debug mode: qPrikaz over "SELECT * FROM PRIKAZ", opened, with the three
// columns of the orders grid.
void CreateOrdersQuery(TMainView& view, TDM& dm);

// The column ORGANIZATION "Организация" appended to the outgoing letters' grid.
void AddOrganizationColumn(TMainView& view);

// The file mark of the letter grids' unbound "#" column and of the sheets'
// MARK_TIF, drawn in the grid's own font.
void InstallMarkDrawing(TMainView& view);
