#pragma once

// The dictionaries as the other windows open them: each function creates the
// window with `parent` as its owner, shows it modally through the interaction
// service and frees it. A failure while the window is made or shown (the
// dictionary cannot be read) is shown in the error window; nothing is thrown.

#include <QString>

class QWidget;
class TDM;
class TRQuery;

// The main window's menu "Справочники".
void ShowEmployees(QWidget* parent, TDM& dm);     // "Сотрудники" (F4)
void ShowDepartments(QWidget* parent, TDM& dm);   // "Отделы" (F5)
void ShowGips(QWidget* parent, TDM& dm);          // "ГИПы" (F6): with its editing menu
void ShowOrganizations(QWidget* parent, TDM& dm); // "Организации"

// The builds window over `builds` (the main window's builds dataset), whose
// cursor it moves: the build current afterwards is the one the user left
// highlighted, whichever way the window was closed. Returns the BUILDID of
// that build when the user chose it (double click), 0 otherwise.
int ChooseBuild(QWidget* parent, TRQuery* builds);

// Selection mode: true and the chosen key (and name) when the window was
// closed with "Выбрать", false otherwise (the outputs are then left alone).
bool SelectGip(QWidget* parent, TDM& dm, int& gipId);
bool SelectOtdel(QWidget* parent, TDM& dm, int& otdelId);
bool SelectSotrud(QWidget* parent, TDM& dm, int& sotrId, QString& fio);
bool SelectOrganization(QWidget* parent, TDM& dm, int& id, QString& name);
