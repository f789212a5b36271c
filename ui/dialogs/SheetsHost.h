#pragma once

// What the sheets and copies windows read of the main window: its data
// module, its current note and its current equipment drawing. The main
// window implements it (ui/main/SheetsHostAdapter.h); tests give their own.

class QWidget;
class TDM;

class ISheetsHost {
public:
    virtual ~ISheetsHost() = default;

    // The window the sheets and copies windows belong to (may be null).
    virtual QWidget* HostWindow() const = 0;
    // The data module: the archive and reference databases and the equipment
    // drawing sheets query (qLists2).
    virtual TDM* DataModule() const = 0;
    // NOTEID of the note current in the notes list the main window shows
    // (a project's notes or all notes); 0 when there is none.
    virtual int CurrentNoteId() const = 0;
    // DRAFT2ID of the current equipment drawing; 0 when there is none.
    virtual int CurrentEquipmentDrawingId() const = 0;
};
