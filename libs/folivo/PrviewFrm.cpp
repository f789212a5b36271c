/*
 * Shows the library printer's prepared pages in a maximized modal dialog and connects its toolbar
 * to the report controller and the printer object. The page and zoom spin boxes drive the preview
 * widget. The orientation, editor and save buttons call the controller or the printer object.
 * Printing goes through a QPrinter that is kept between jobs. Refresh reloads the page count, page
 * range and orientation label from the printer object, and runs at construction, at each show and
 * after each orientation change. Most handlers do nothing while the printer object reports that it
 * is printing.
 */
#include "PrviewFrm.h"

#include "Library.h"

#include "Ostrak.h"
#include "desktop/Interaction.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

using platform::print::TPrinterObject;

namespace folivo {

namespace {

// saveClick compares the filter chosen in the save dialog with kTextFilter, so both strings must
// match exactly the text passed to the dialog.
const QString kPdfFilter = QStringLiteral("Отчеты PDF (*.pdf)");
const QString kTextFilter = QStringLiteral("Текстовые файлы (*.txt)");

// One orientation change at a time for the whole library.
bool g_toggling = false;

} // namespace

TPrviewFrm::TPrviewFrm(platform::print::TPrevRep* controller, QWidget* parent)
    : QDialog(parent)
    , m_controller(controller) {
    setObjectName(QStringLiteral("PrviewFrm"));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(35);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, 2, 4, 2);

    row->addWidget(new QLabel(QStringLiteral("Стр-ца:"), toolbar));
    m_page = new QSpinBox(toolbar);
    m_page->setObjectName(QStringLiteral("PageEdit"));
    // With the inner line edits read-only, page and zoom change only through the arrows and step
    // keys, never by typing.
    m_page->findChild<QLineEdit*>()->setReadOnly(true);
    row->addWidget(m_page);
    row->addWidget(new QLabel(QStringLiteral("из"), toolbar));
    m_count = new QLabel(toolbar);
    m_count->setObjectName(QStringLiteral("PageCount"));
    row->addWidget(m_count);
    row->addWidget(new QLabel(QStringLiteral("Масштаб:"), toolbar));
    m_zoom = new QSpinBox(toolbar);
    m_zoom->setObjectName(QStringLiteral("ZoomEdit"));
    // The zoom value goes to the preview unchanged, as a percentage from 10 to 300 in steps of 10,
    // starting at 100.
    m_zoom->setRange(10, 300);
    m_zoom->setSingleStep(10);
    m_zoom->setValue(100);
    m_zoom->findChild<QLineEdit*>()->setReadOnly(true);
    row->addWidget(m_zoom);

    auto button = [&](const QString& text, const QString& name, const QString& hint) {
        auto* b = new QPushButton(text, toolbar);
        b->setObjectName(name);
        // With autoDefault off, a focused toolbar button does not become the dialog's default, so
        // Enter does not click it.
        b->setAutoDefault(false);
        if (!hint.isEmpty())
            b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    m_orientation = button(QStringLiteral("&Ландшафт"), QStringLiteral("OrientationButton"), QString());
    m_editor = button(QStringLiteral("&Редактор"), QStringLiteral("EditorButton"),
                      QStringLiteral("Редактор журнала"));
    m_save = button(QStringLiteral("&Сохранить"), QStringLiteral("SaveButton"),
                    QStringLiteral("Записать журнал в файл"));
    m_print = button(QStringLiteral("&Печать"), QStringLiteral("PrintButton"),
                     QStringLiteral("Печать на принтер. "));
    m_cancel = button(QStringLiteral("&Отменить"), QStringLiteral("CancelButton"), QString());
    row->addStretch(1);
    layout->addWidget(toolbar);

    m_preview = new platform::print::TPreviewWidget(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setPrinter(libraryPrinter());
    layout->addWidget(m_preview, 1);

    // Backspace and Delete would erase a spin edit's value: they do nothing there.
    for (QSpinBox* spin : {m_page, m_zoom}) {
        // The filter goes on both the spin box and its inner line edit, because key presses reach
        // whichever of the two has focus.
        spin->installEventFilter(this);
        spin->findChild<QLineEdit*>()->installEventFilter(this);
    }

    connect(m_page, qOverload<int>(&QSpinBox::valueChanged), this, &TPrviewFrm::pageChanged);
    connect(m_zoom, qOverload<int>(&QSpinBox::valueChanged), this, &TPrviewFrm::zoomChanged);
    connect(m_orientation, &QPushButton::clicked, this, &TPrviewFrm::orientationClick);
    connect(m_editor, &QPushButton::clicked, this, &TPrviewFrm::editorClick);
    connect(m_save, &QPushButton::clicked, this, &TPrviewFrm::saveClick);
    connect(m_print, &QPushButton::clicked, this, &TPrviewFrm::printClick);
    connect(m_cancel, &QPushButton::clicked, this, &TPrviewFrm::cancelClick);
    // Refreshing here makes the page range and count valid before the first show; showEvent
    // refreshes again.
    Refresh();
}

TPrviewFrm::~TPrviewFrm() = default;

// With no printer object this returns false, so the handlers it guards still run.
bool TPrviewFrm::printing() const {
    const TPrinterObject* printer = libraryPrinter();
    return printer && printer->isPrinting();
}

void TPrviewFrm::Refresh() {
    TPrinterObject* printer = libraryPrinter();
    const int pages = printer ? printer->pageCount() : 0;
    m_preview->setPrinter(printer);
    {
        // The blocker keeps pageChanged from firing while the range and value are reset; the
        // preview page is set directly below instead.
        const QSignalBlocker block(m_page);
        m_page->setRange(1, std::max(1, pages));
        // With one page or none the step is 0, so the arrows do nothing. For example, 0 pages
        // gives range 1..1, step 0, and a count label of "0".
        m_page->setSingleStep(pages > 1 ? 1 : 0);
        m_page->setValue(1);
    }
    m_preview->setPageNumber(1);
    m_preview->setZoom(m_zoom->value());
    m_count->setText(QString::number(pages));
    // The button names the orientation a press gives.
    if (printer && printer->orientation() == QPageLayout::Landscape) {
        m_orientation->setText(QStringLiteral("&Портрет"));
        m_orientation->setToolTip(QStringLiteral("Ориентация отчета - портрет."));
    } else {
        m_orientation->setText(QStringLiteral("&Ландшафт"));
        m_orientation->setToolTip(QStringLiteral("Ориентация отчета - ландшафт."));
    }
}

// Refreshes again at each show to pick up the printer object's current page count and orientation.
void TPrviewFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Refresh();
    m_orientation->setFocus();
}

void TPrviewFrm::keyPressEvent(QKeyEvent* event) {
    // Escape presses "&Отменить".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Clicking the cancel button runs cancelClick's printing check and printer release.
        // QDialog's own Escape handling would call reject directly and skip both.
        m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true swallows the key, so the spin box never sees it. Backspace or Delete with any
// modifier still passes through.
bool TPrviewFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) &&
            key->modifiers() == Qt::NoModifier)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// While printing, the spin box still shows the new value but the preview does not follow it.
void TPrviewFrm::pageChanged(int page) {
    if (printing())
        return;
    m_preview->setPageNumber(page);
}

void TPrviewFrm::zoomChanged(int zoom) {
    if (printing())
        return;
    m_preview->setZoom(zoom);
}

void TPrviewFrm::orientationClick() {
    if (printing() || g_toggling || !m_controller)
        return;
    // The flag is shared across all preview windows and is cleared after the catch, so an
    // exception from the controller does not leave it set.
    g_toggling = true;
    try {
        m_controller->ToggleOrientation();
        TPrinterObject* printer = libraryPrinter();
        // Keeps an already created QPrinter in step with the new orientation; printClick also
        // syncs it before each dialog.
        if (printer && m_printer)
            m_printer->setPageOrientation(printer->orientation());
    } catch (...) {
        showError(std::current_exception());
    }
    g_toggling = false;
    // Refresh runs whether or not the toggle succeeded, so the button text matches the printer
    // object's actual orientation.
    Refresh();
}

void TPrviewFrm::editorClick() {
    if (!m_controller)
        return;
    try {
        m_controller->ShowInEditor();
    } catch (...) {
        showError(std::current_exception());
    }
}

void TPrviewFrm::saveClick() {
    if (printing())
        return;
    try {
        const platform::SaveChoice choice = platform::interaction().chooseSaveFileWithFilter(
            this, QStringLiteral("Сохранить отчет"), QStringLiteral("*.pdf"),
            kPdfFilter + u";;" + kTextFilter, false);
        if (choice.path.isEmpty())
            return;
        QString name = choice.path;
        const QString upper = name.toUpper();
        // The extension test ignores case and looks anywhere in the name. "report" becomes
        // "report.txt", while "Report.TXT" is kept as it is.
        if (choice.filter == kTextFilter) {
            if (!upper.contains(QStringLiteral(".TXT")))
                name += QStringLiteral(".txt");
            if (m_controller)
                m_controller->SaveAsText(name);
        } else {
            if (!upper.contains(QStringLiteral(".PDF")))
                name += QStringLiteral(".pdf");
            // PDF output is written by the printer object, and text output by the controller.
            if (TPrinterObject* printer = libraryPrinter())
                printer->save(name);
        }
    } catch (...) {
        showError(std::current_exception(), QStringLiteral("Ошибка записи файла!"));
    }
}

void TPrviewFrm::printClick() {
    if (printing())
        return;
    TPrinterObject* printer = libraryPrinter();
    if (!printer)
        return;
    try {
        // The QPrinter outlives each dialog, so the user's printer and settings carry over to the
        // next print from this window.
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageOrientation(printer->orientation());
        QPrintDialog dialog(m_printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // The dialog offers at least page 1 even when the printer object reports no pages.
        dialog.setMinMax(1, std::max(1, printer->pageCount()));
        if (platform::interaction().execDialog(&dialog) != QDialog::Accepted)
            return;
        // from and to stay 0 for any choice other than a page range.
        int from = 0;
        int to = 0;
        if (m_printer->printRange() == QPrinter::PageRange) {
            from = m_printer->fromPage();
            to = m_printer->toPage();
        }
        printer->print(*m_printer, from, to);
    } catch (...) {
        // The job is aborted; the window stays open.
        showError(std::current_exception(), QStringLiteral("Ошибка печати!"));
    }
}

void TPrviewFrm::cancelClick() {
    if (printing())
        return;
    // Releases the printer object's pages before the preview is refreshed and the dialog closes.
    if (TPrinterObject* printer = libraryPrinter())
        printer->release();
    m_preview->refresh();
    reject();
}

// The form lives on the stack, so it is destroyed when the modal run returns.
void ShowPreview(platform::print::TPrevRep* controller, const QString& caption) {
    TPrviewFrm form(controller);
    form.setWindowTitle(caption);
    platform::interaction().execDialog(&form);
}

} // namespace folivo
