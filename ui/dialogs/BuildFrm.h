#pragma once

// The builds window ("Стройки") over the caller's builds dataset: it moves
// that very dataset's cursor, so the build current after closing is the
// user's choice. A double click on a record closes it with the OK result,
// Enter in the grid closes it with Cancel.

#include "ui/dialogs/BlankFrm.h"

class QLabel;
class TrDBGrid;

namespace platform::widgets {
class DBEdit;
class DBRichEdit;
} // namespace platform::widgets

class TBuildFrm : public TBlankFrm {
    Q_OBJECT

public:
    explicit TBuildFrm(QWidget* parent = nullptr);
    ~TBuildFrm() override;

    // The BUILDID of DS's current record; 0 when there is none.
    int CurrentBuildId() const;

    platform::widgets::DBEdit* BKeyEdit;      // "Код стройки"
    platform::widgets::DBRichEdit* BNameEdit; // "Наименование"
    platform::widgets::DBEdit* BKindEdit;     // "Вид стройки"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitColumns();

    // Enter went down in the grid: only its release there closes the window
    // (not the release of the key that opened it).
    bool m_enterPressed = false;
};
