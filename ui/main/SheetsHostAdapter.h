#pragma once

// The main window as the sheets and copies windows read it: its data
// module, the note current in its notes grid (a project's notes or all
// notes) and its current equipment drawing. Made with the window, it
// registers the sheets and copies windows for the window's "Листы
// (экземпляры)" and takes them back when it goes.

#include "ui/dialogs/SheetsHost.h"

class TMainForm;

class TMainSheetsHost : public ISheetsHost {
public:
    explicit TMainSheetsHost(TMainForm& form);
    ~TMainSheetsHost() override;
    TMainSheetsHost(const TMainSheetsHost&) = delete;
    TMainSheetsHost& operator=(const TMainSheetsHost&) = delete;

    QWidget* HostWindow() const override;
    TDM* DataModule() const override;
    int CurrentNoteId() const override;
    int CurrentEquipmentDrawingId() const override;

private:
    TMainForm& m_form;
};
