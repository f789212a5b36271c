#pragma once

// The project panel (DetPanProj) under the projects grid.

#include "ui/main/DetailPanel.h"

class QCheckBox;

class TProjectPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TProjectPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* Pkind;     // "Стадия", the first editor
    platform::widgets::DBEdit* Pkey;      // "№"
    platform::widgets::DBEdit* Kod;       // "Заказ" (kod), read-only, bold
    platform::widgets::DBEdit* Gip;       // "ГИП", no tab stop
    QToolButton* GipBtn;                  // "..." beside "ГИП"
    platform::widgets::DBRichEdit* Pname; // "Наименование"
    // "Старый проект": not data-aware; the window sets it from ISOLD and copies it back.
    QCheckBox* OldProject;
};
