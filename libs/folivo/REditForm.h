#pragma once

// The report editor: a small rich-text editor for the text version of a
// list report, filled line by line by the report and shown modally. Closing
// it clears the text and starts the next use as a new document "Report1".

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QSpinBox;
class QStatusBar;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace folivo {

// The ruler over the text: first-line, left and right indent markers of
// the current paragraph, dragged with the mouse.
class TRuler : public QWidget {
    Q_OBJECT

public:
    explicit TRuler(QWidget* parent = nullptr);

    enum Marker { FirstIndent, LeftIndent, RightIndent };
    // Marker positions in pixels from the ruler's left edge.
    int position(Marker marker) const { return m_pos[marker]; }
    void setPositions(int first, int left, int right);

Q_SIGNALS:
    void markerReleased(int marker);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    static constexpr int kMarkerWidth = 9;
    int gripOffset() const { return m_grip; }

private:
    int m_pos[3] = {2, 2, 100};
    int m_dragging = -1;
    int m_grip = kMarkerWidth / 2;
};

class TREditForm : public QDialog {
    Q_OBJECT

public:
    explicit TREditForm(QWidget* parent = nullptr);
    ~TREditForm() override;

    static const QString kNewName;

    const QString& FileName() const { return m_fileName; }
    QTextEdit* editor() const { return m_editor; }
    QLabel* positionPanel() const { return m_position; }
    QLabel* modifiedPanel() const { return m_modified; }
    QAction* action(const QString& name) const;

    // Appends lines to the text (the text then counts as unsaved).
    void AddLines(const QStringList& lines);
    // Shows the window modally through the interaction service; afterwards
    // the text is cleared and the name is "Report1" again.
    void ShowModal();

    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    void FilePrint();
    // Opens `path` as the document (rich text when it starts so, else text).
    bool OpenFile(const QString& path);
    // Asks to save a modified text; false when the user cancelled.
    bool CheckSave();

    void SelectionChange();
    // Applies a ruler marker to the current paragraph.
    void ApplyRuler(int marker);

protected:
    bool event(QEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setFileName(const QString& name);
    bool writeFile(const QString& path);
    void mergeFormat(const QTextCharFormat& format);
    void clipboardChanged();
    void updateModified();
    void resetDocument();

    QString m_fileName;
    QTextEdit* m_editor = nullptr;
    TRuler* m_ruler = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_modified = nullptr;
    QLabel* m_third = nullptr;
    QStatusBar* m_status = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QToolButton* m_left = nullptr;
    QToolButton* m_center = nullptr;
    QToolButton* m_right = nullptr;
    QToolButton* m_bullets = nullptr;
    bool m_updating = false;
    bool m_closing = false;
};

} // namespace folivo
