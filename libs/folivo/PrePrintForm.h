#pragma once

// The field choice of the list report: the fields that can be printed on
// the left, the chosen ones in print order on the right.

#include "db/DataSet.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QToolButton;

namespace folivo {

class TPrePrintForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrePrintForm(QWidget* parent = nullptr);
    ~TPrePrintForm() override;

    // Offers the dataset's visible fields of the printable kinds, in order.
    void Fill(const platform::db::DataSet& dataSet);

    QListWidget* available() const { return m_left; }
    QListWidget* chosen() const { return m_right; }
    // The names of the chosen fields, top to bottom.
    QStringList ChosenNames() const;

    // The buttons' work (each does nothing without a selection).
    void MoveRight();
    void MoveLeft();
    static void MoveUp(QListWidget* list);
    static void MoveDown(QListWidget* list);

private:
    static void transfer(QListWidget* from, QListWidget* to);
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
};

} // namespace folivo
