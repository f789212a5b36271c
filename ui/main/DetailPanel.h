#pragma once

// The base of the main window's detail panels: a frame with the fields of the
// current document in data-aware editors laid out as a grid of caption and
// editor pairs. A panel is hidden and disabled when created; the window shows
// and enables it. Every editor's object name is the name of its field.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform::db {
class DataSource;
} // namespace platform::db

namespace platform::widgets {
class DataAware;
class DBEdit;
class DBRichEdit;
class DBValueComboBox;
} // namespace platform::widgets

// A detail panel of the main window: the fields of the current document in data-aware editors.
class TDetailPanel : public QFrame {
    Q_OBJECT

public:
    explicit TDetailPanel(QWidget* parent = nullptr);
    ~TDetailPanel() override;

    // Binds every editor that follows the panel's grid to `source` (the
    // window's RebindPanel: the same panel serves the per-project list and the
    // all-documents list).
    virtual void Rebind(platform::db::DataSource* source);
    platform::db::DataSource* Source() const;
    // The editor that takes the focus when a record is added.
    virtual QWidget* FirstEditor() const;
    // "Сохранить" and "Отмена" where the panel has them; null otherwise.
    // While they are shown and enabled, Enter in an editor that does not use
    // it clicks "Сохранить" and Escape clicks "Отмена".
    QPushButton* SaveButton() const;
    QPushButton* CancelButton() const;

    // The editors that follow the panel's grid, in the order they were made (the tab order).
    QList<QWidget*> Editors() const;
    // The editor of those bound to `field` (any letter case), or null.
    QWidget* EditorFor(const QString& field) const;

    // The items and stored values of the "Состояние" lists.
    static QStringList StateItems();
    static QStringList StateValues();

protected:
    // Registers an editor of the panel's own source, bound to `field`.
    void AddEditor(platform::widgets::DataAware* editor, const QString& field);
    void SetFirstEditor(QWidget* editor) { m_firstEditor = editor; }
    void SetButtons(QPushButton* save, QPushButton* cancel);

    // Editors of the panel's own source, registered and named after their
    // field. A read-only editor refuses typing and is no tab stop.
    platform::widgets::DBEdit* NewEdit(const QString& field, bool readOnly = false);
    platform::widgets::DBRichEdit* NewRichEdit(const QString& field, int maxLength = 0);
    platform::widgets::DBValueComboBox* NewStateList(const QString& field);
    // A plain read-only edit the window fills.
    QLineEdit* NewPlainEdit(const QString& name);
    QToolButton* NewDotsButton(const QString& name);
    QPushButton* NewButton(const QString& caption, const QString& name);

    // The grid: `pairs` caption and editor pairs a row. Place puts a caption
    // (none when empty) and a widget spanning `span` pairs into the next free
    // place, starting a new row when the current one is full.
    void SetPairsPerRow(int pairs) { m_pairs = pairs; }
    QLabel* Place(const QString& caption, QWidget* widget, int span = 1);
    // Places the caption and the widget, both hidden.
    void PlaceHidden(const QString& caption, QWidget* widget);
    void NewRow();
    // An editor followed by a button, for one place of the grid.
    QWidget* Beside(QWidget* editor, QWidget* button);
    // A row of buttons at the right, below everything placed so far.
    void PlaceButtons(const QList<QPushButton*>& buttons);
    // Keeps a short field's editor about `chars` characters wide.
    static void SetWidthInChars(QWidget* editor, int chars);

    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<platform::db::DataSource> m_source;
    QList<platform::widgets::DataAware*> m_editors;
    QPointer<QWidget> m_firstEditor;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_cancelButton;
    QGridLayout* m_grid;
    int m_pairs = 3;
    int m_row = 0;
    int m_column = 0;
};
