#pragma once

// The procedure journals in the main window: "Отчеты" / "Журналы" with the
// journals of notes, estimates, drawing sets and equipment drawings and the
// estimates of the current project (NJNotesClick ... NSmetByProjClick).

class TMainForm;

void ConnectProcJournals(TMainForm& form);
