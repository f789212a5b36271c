#pragma once

// The preview window: the prepared pages of the library's printer object,
// paging, zoom, orientation, printing, saving and the report editor, for a
// report controller that does the report's own part.

#include "print/PreviewWidget.h"
#include "print/ReportEngine.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;

namespace folivo {

class TPrviewFrm : public QDialog {
    Q_OBJECT

public:
    explicit TPrviewFrm(platform::print::TPrevRep* controller, QWidget* parent = nullptr);
    ~TPrviewFrm() override;

    void Refresh();

    QSpinBox* pageEdit() const { return m_page; }
    QSpinBox* zoomEdit() const { return m_zoom; }
    QPushButton* orientationButton() const { return m_orientation; }
    platform::print::TPreviewWidget* preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageChanged(int page);
    void zoomChanged(int zoom);
    void orientationClick();
    void editorClick();
    void saveClick();
    void printClick();
    void cancelClick();
    bool printing() const;

    platform::print::TPrevRep* m_controller;
    platform::print::TPreviewWidget* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_count = nullptr;
    QSpinBox* m_zoom = nullptr;
    QPushButton* m_orientation = nullptr;
    QPushButton* m_editor = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

// Makes the preview window for `controller`, shows it modally through the
// interaction service and frees it.
void ShowPreview(platform::print::TPrevRep* controller, const QString& caption);

} // namespace folivo
