/*
 * A rich-text editor dialog with menus, a formatting toolbar, an indent ruler and a status bar. It
 * reads and writes RTF or plain text and prints the document. Whenever the cursor or selection
 * changes, SelectionChange copies the current formats into the toolbar controls and ruler, with
 * m_updating set so the control signals do not write them back. Control changes reach the text
 * through mergeFormat or setAlignment. A released ruler marker goes through ApplyRuler, which
 * converts pixels to points. New, Open, drop, reject and close all go through CheckSave. m_closing
 * keeps a close that has already been confirmed from asking again.
 */
#include "REditForm.h"

#include "Library.h"

#include "db/Win1251.h"
#include "desktop/Interaction.h"
#include "office/Rtf.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace folivo {

const QString TREditForm::kNewName = QStringLiteral("Report1");

namespace {

// Opening also offers all files. Saving offers only the two kinds, and writeFile chooses between
// them by the name's extension, not by the filter picked.
const QString kOpenFilter =
    QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt);;All files (*)");
const QString kSaveFilter = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");

// A text file: UTF-8 when it is valid UTF-8, else Windows-1251.
QString decodeText(const QByteArray& data) {
    // The whole buffer is decoded in one call and hasError is checked afterwards. A single byte
    // sequence that is not valid UTF-8 anywhere in the file switches the entire file to the
    // fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Each byte becomes exactly one character, so the result is as long as the input.
    QString cyrillic;
    cyrillic.reserve(data.size());
    for (const char c : data)
        cyrillic += QChar(platform::db::win1251::decode(uchar(c)));
    return cyrillic;
}

// writeFile uses this to choose plain text over RTF.
bool isTextName(const QString& path) {
    return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------- ruler

TRuler::TRuler(QWidget* parent)
    : QWidget(parent) {
    // The 24-pixel height leaves room for the down markers along the top and the up markers along
    // the bottom, each 7 pixels tall.
    setFixedHeight(24);
    setObjectName(QStringLiteral("Ruler"));
}

// Each position is the pixel x of a marker's left edge. update() schedules a repaint to show the
// new positions.
void TRuler::setPositions(int first, int left, int right) {
    m_pos[FirstIndent] = first;
    m_pos[LeftIndent] = left;
    m_pos[RightIndent] = right;
    update();
}

void TRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // The tick marks: a "|" every tab stop.
    QString ticks;
    for (int i = 0; i < 100; ++i)
        ticks += QStringLiteral("\t|");
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawText(rect().adjusted(6, 0, 0, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, ticks);
    painter.setPen(Qt::black);
    painter.setBrush(palette().button());
    const int h = height();
    // The first-line marker is a triangle pointing down from the top edge, and the other two point
    // up from the bottom edge.
    auto marker = [&](int x, bool down) {
        QPolygon p;
        if (down)
            p << QPoint(x, 0) << QPoint(x + kMarkerWidth, 0) << QPoint(x + kMarkerWidth / 2, 7);
        else
            p << QPoint(x, h - 1) << QPoint(x + kMarkerWidth, h - 1) << QPoint(x + kMarkerWidth / 2, h - 8);
        painter.drawPolygon(p);
    };
    marker(m_pos[FirstIndent], true);
    marker(m_pos[LeftIndent], false);
    marker(m_pos[RightIndent], false);
}

void TRuler::mousePressEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    const bool top = event->position().y() < height() / 2;
    m_dragging = -1;
    // A press in the top half can grab only the first-line marker, and one in the bottom half only
    // the left marker. The right marker can be grabbed from either half. The first marker whose
    // span contains x wins.
    for (int m : {int(FirstIndent), int(LeftIndent), int(RightIndent)}) {
        if ((m == FirstIndent) != top && m != RightIndent)
            continue;
        if (x >= m_pos[m] && x <= m_pos[m] + kMarkerWidth) {
            m_dragging = m;
            // The grip is always half the marker width, whatever point inside the marker was
            // pressed.
            m_grip = kMarkerWidth / 2;
            break;
        }
    }
}

void TRuler::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging < 0)
        return;
    // The marker's left edge follows the pointer less the grip and is kept between 0 and width
    // minus the marker width, so it never leaves the ruler.
    m_pos[m_dragging] =
        std::clamp(int(event->position().x()) - m_grip, 0, std::max(0, width() - kMarkerWidth));
    update();
}

// Only the release reports the change, so dragging moves the marker and touches the document only
// once the mouse is released.
void TRuler::mouseReleaseEvent(QMouseEvent*) {
    if (m_dragging < 0)
        return;
    const int marker = m_dragging;
    m_dragging = -1;
    Q_EMIT markerReleased(marker);
}

// ---------------------------------------------------------------- editor

TREditForm::TREditForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("REditForm"));
    setAcceptDrops(true);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With drops off on the editor, dragged files fall through to the dialog's dragEnterEvent and
    // dropEvent.
    m_editor->setAcceptDrops(false);

    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    // An empty key sequence leaves the action without a shortcut.
    auto add = [this](QMenu* menu, const QString& text, const QString& name, const QKeySequence& key,
                      auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu* file = menus->addMenu(QStringLiteral("&Файл"));
    QAction* newAction = add(file, QStringLiteral("&Новый"), QStringLiteral("FileNew"),
                             QKeySequence(Qt::CTRL | Qt::Key_N), [this]() { FileNew(); });
    QAction* openAction = add(file, QStringLiteral("&Открыть ..."), QStringLiteral("FileOpen"),
                              QKeySequence(Qt::CTRL | Qt::Key_O), [this]() { FileOpen(); });
    QAction* saveAction = add(file, QStringLiteral("&Сохранить"), QStringLiteral("FileSave"),
                              QKeySequence(Qt::CTRL | Qt::Key_S), [this]() { FileSave(); });
    add(file, QStringLiteral("Сохранить &как..."), QStringLiteral("FileSaveAs"), QKeySequence(),
        [this]() { FileSaveAs(); });
    QAction* printAction = add(file, QStringLiteral("&Печать"), QStringLiteral("FilePrint"),
                               QKeySequence(Qt::CTRL | Qt::Key_P), [this]() { FilePrint(); });
    file->addSeparator();
    add(file, QStringLiteral("Выход"), QStringLiteral("FileExit"), QKeySequence(Qt::ALT | Qt::Key_X),
        [this]() { close(); });
    QMenu* edit = menus->addMenu(QStringLiteral("&Редактировать"));
    QAction* undo = add(edit, QStringLiteral("&Отменить"), QStringLiteral("EditUndo"),
                        QKeySequence(Qt::CTRL | Qt::Key_Z), [this]() { m_editor->undo(); });
    QAction* cut = add(edit, QStringLiteral("&Вырезать"), QStringLiteral("EditCut"),
                       QKeySequence(Qt::CTRL | Qt::Key_X), [this]() { m_editor->cut(); });
    QAction* copy = add(edit, QStringLiteral("&Копитровать"), QStringLiteral("EditCopy"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), [this]() { m_editor->copy(); });
    QAction* paste = add(edit, QStringLiteral("&Вставить"), QStringLiteral("EditPaste"),
                         QKeySequence(Qt::CTRL | Qt::Key_V), [this]() { m_editor->paste(); });
    edit->addSeparator();
    // Applies the chosen font through mergeFormat, so it affects the selection if there is one and
    // the format for further typing.
    add(edit, QStringLiteral("&Шрифт..."), QStringLiteral("EditFont"), QKeySequence(), [this]() {
        QFontDialog dialog(m_editor->currentFont(), this);
        if (platform::interaction().execDialog(&dialog) != QDialog::Accepted)
            return;
        QTextCharFormat format;
        format.setFont(dialog.selectedFont());
        mergeFormat(format);
    });
    (void)newAction;

    // The toolbar: the part of a hint before "|" is the tooltip, the part after it the status text.
    auto* tools = new QToolBar(this);
    // The tooltip and status text are split at the first "|". For example, "Open|Open an existing
    // file" gives the tooltip "Open" and the status "Open an existing file". Without a "|", both
    // get the whole text.
    auto hint = [](QObject* object, const QString& text) {
        const int bar = int(text.indexOf(u'|'));
        const QString tip = bar < 0 ? text : text.left(bar);
        const QString status = bar < 0 ? text : text.mid(bar + 1);
        if (auto* action = qobject_cast<QAction*>(object)) {
            action->setToolTip(tip);
            action->setStatusTip(status);
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            widget->setToolTip(tip);
            widget->setStatusTip(status);
        }
    };
    // Each toolbar action forwards its trigger to the menu action and follows that action's
    // enabled state, so only the menu actions need updating.
    auto toolAction = [&](QAction* menuAction, const QString& text) {
        auto* a = new QAction(menuAction->text(), this);
        a->setObjectName(QStringLiteral("Tool") + menuAction->objectName());
        hint(a, text);
        connect(a, &QAction::triggered, menuAction, &QAction::trigger);
        connect(menuAction, &QAction::enabledChanged, a, &QAction::setEnabled);
        tools->addAction(a);
        return a;
    };
    toolAction(openAction, QStringLiteral("Open|Open an existing file"));
    toolAction(saveAction, QStringLiteral("Save|Save current file"));
    toolAction(printAction, QStringLiteral("Print|Print current file"));
    tools->addSeparator();
    toolAction(undo, QStringLiteral("Undo|Undo the last action"));
    toolAction(cut, QStringLiteral("Cut|Delete selected item"));
    toolAction(copy, QStringLiteral("Copy|Copy selected item to clipboard"));
    toolAction(paste, QStringLiteral("Paste|Paste contents of clipboard"));
    tools->addSeparator();
    m_fontName = new QFontComboBox(tools);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    hint(m_fontName, QStringLiteral("Font Name|Select font name"));
    tools->addWidget(m_fontName);
    m_fontSize = new QSpinBox(tools);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setRange(1, 400);
    hint(m_fontSize, QStringLiteral("Font Size|Select font size"));
    tools->addWidget(m_fontSize);
    auto toggle = [&](const QString& text, const QString& name, const QString& tip) {
        auto* b = new QToolButton(tools);
        b->setText(text);
        b->setObjectName(name);
        b->setCheckable(true);
        hint(b, tip);
        tools->addWidget(b);
        return b;
    };
    m_bold = toggle(QStringLiteral("Ж"), QStringLiteral("Bold"), QStringLiteral("Bold"));
    m_italic = toggle(QStringLiteral("К"), QStringLiteral("Italic"), QStringLiteral("Italic"));
    m_underline = toggle(QStringLiteral("Ч"), QStringLiteral("Underline"), QStringLiteral("Underline"));
    tools->addSeparator();
    m_left = toggle(QStringLiteral("⯇"), QStringLiteral("AlignLeft"), QStringLiteral("Align Left"));
    m_center = toggle(QStringLiteral("≡"), QStringLiteral("AlignCenter"), QStringLiteral("Center"));
    m_right = toggle(QStringLiteral("⯈"), QStringLiteral("AlignRight"), QStringLiteral("Align Right"));
    // The three alignment buttons share the toolbar as parent, so checking one unchecks the
    // others. The other checkable buttons are not exclusive.
    m_left->setAutoExclusive(true);
    m_center->setAutoExclusive(true);
    m_right->setAutoExclusive(true);
    tools->addSeparator();
    m_bullets =
        toggle(QStringLiteral("•"), QStringLiteral("Bullets"), QStringLiteral("Bullets|Enter bullet mode"));
    layout->addWidget(tools);

    m_ruler = new TRuler(this);
    layout->addWidget(m_ruler);
    layout->addWidget(m_editor, 1);

    m_status = new QStatusBar(this);
    m_position = new QLabel(m_status);
    m_position->setObjectName(QStringLiteral("PositionPanel"));
    m_modified = new QLabel(m_status);
    m_modified->setObjectName(QStringLiteral("ModifiedPanel"));
    m_third = new QLabel(m_status);
    m_status->addWidget(m_position);
    m_status->addWidget(m_modified);
    m_status->addWidget(m_third, 1);
    layout->addWidget(m_status);

    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TREditForm::SelectionChange);
    connect(m_editor, &QTextEdit::selectionChanged, this, &TREditForm::SelectionChange);
    connect(m_editor, &QTextEdit::copyAvailable, cut, &QAction::setEnabled);
    connect(m_editor, &QTextEdit::copyAvailable, copy, &QAction::setEnabled);
    connect(m_editor, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &TREditForm::updateModified);
    // While SelectionChange fills the controls, m_updating is true. Without that guard, each
    // programmatic setChecked or setValue would write the same format back into the text.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (m_updating)
            return;
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        mergeFormat(format);
    });
    connect(m_fontSize, qOverload<int>(&QSpinBox::valueChanged), this, [this](int size) {
        if (m_updating)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        mergeFormat(format);
    });
    connect(m_bold, &QToolButton::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    connect(m_italic, &QToolButton::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    connect(m_underline, &QToolButton::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    auto align = [this](Qt::Alignment alignment) {
        if (!m_updating)
            m_editor->setAlignment(alignment);
    };
    // Alignment reacts to clicked rather than toggled, so programmatic checking never sends it;
    // the guard covers a click during an update.
    connect(m_left, &QToolButton::clicked, this, [align]() { align(Qt::AlignLeft); });
    connect(m_center, &QToolButton::clicked, this, [align]() { align(Qt::AlignHCenter); });
    connect(m_right, &QToolButton::clicked, this, [align]() { align(Qt::AlignRight); });
    connect(m_bullets, &QToolButton::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        QTextCursor cursor = m_editor->textCursor();
        // Turning bullets on creates a disc list only when the block is not already in one.
        // Turning them off takes the block out of its list and sets its indent back to 0.
        if (on && !cursor.currentList()) {
            cursor.createList(QTextListFormat::ListDisc);
        } else if (!on) {
            if (QTextList* list = cursor.currentList()) {
                list->remove(cursor.block());
                QTextBlockFormat plain = cursor.blockFormat();
                plain.setIndent(0);
                cursor.setBlockFormat(plain);
            }
        }
    });
    connect(m_ruler, &TRuler::markerReleased, this, &TREditForm::ApplyRuler);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TREditForm::clipboardChanged);

    // These are disabled after the connections so that the mirrored toolbar actions receive
    // enabledChanged and are disabled too.
    cut->setEnabled(false);
    copy->setEnabled(false);
    undo->setEnabled(false);
    resetDocument();
}

TREditForm::~TREditForm() = default;

// Looks up a child action by the object name given in the constructor; an unknown name yields
// null.
QAction* TREditForm::action(const QString& name) const {
    return findChild<QAction*>(name);
}

void TREditForm::setFileName(const QString& name) {
    m_fileName = name;
    // m_fileName keeps the full path, while the title shows only the file name.
    setWindowTitle(QStringLiteral("Редактор отчета ") + QStringLiteral(" - ") + QFileInfo(name).fileName());
}

// Inner margins of 6 pixels on the left and right.
static void applyMargins(QTextDocument* document) {
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setLeftMargin(6);
    format.setRightMargin(6);
    document->rootFrame()->setFrameFormat(format);
}

void TREditForm::resetDocument() {
    // Clears the text, restores the 6-point side margins, marks the document unmodified and
    // editable, and names it kNewName so the next save asks for a path.
    m_editor->clear();
    applyMargins(m_editor->document());
    m_editor->document()->setModified(false);
    m_editor->setReadOnly(false);
    setFileName(kNewName);
    updateModified();
}

void TREditForm::AddLines(const QStringList& lines) {
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : lines) {
        // A new block is started only if the document already has content. Lines {"a","b"} added
        // to an empty document give two blocks, "a" and "b". An empty first line leaves the
        // document empty, so the next line goes into the same block.
        if (!m_editor->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(line);
    }
    // The filled text is not saved anywhere yet.
    m_editor->document()->setModified(true);
}

void TREditForm::ShowModal() {
    // Clearing m_closing lets the next close in this run ask about saving again.
    m_closing = false;
    platform::interaction().execDialog(this);
    // Each use starts as a new document: a later Ctrl+S must not overwrite the last file saved.
    resetDocument();
}

void TREditForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brings the controls, paste and undo states up to date, because text may have been added
    // before the dialog was shown.
    SelectionChange();
    clipboardChanged();
    action(QStringLiteral("EditUndo"))->setEnabled(m_editor->document()->isUndoAvailable());
    m_editor->setFocus();
    // The font is applied only if the family is installed. It is set after SelectionChange, so the
    // font controls show it only after the next cursor or selection change.
    QFont font(QStringLiteral("Courier New CYR"));
    if (QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
        m_editor->setCurrentFont(font);
}

void TREditForm::updateModified() {
    m_modified->setText(m_editor->document()->isModified() ? QStringLiteral("Modified") : QString());
}

void TREditForm::clipboardChanged() {
    action(QStringLiteral("EditPaste"))->setEnabled(m_editor->canPaste());
}

void TREditForm::mergeFormat(const QTextCharFormat& format) {
    QTextCursor cursor = m_editor->textCursor();
    // The selection gets the format, and so does the format used for the next typed text.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    m_editor->mergeCurrentCharFormat(format);
}

void TREditForm::SelectionChange() {
    m_updating = true;
    const QTextCursor cursor = m_editor->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    // Markers: first-line indent (absolute), left indent (from it), right indent; points to pixels by 4/3.
    const double first = block.leftMargin() + block.textIndent();
    const double left = -block.textIndent();
    const int w = m_ruler->width();
    m_ruler->setPositions(int(std::lround(first * 4 / 3 + 2)), int(std::lround((first + left) * 4 / 3 + 2)),
                          int(std::lround(w - (block.rightMargin() + 6) * 4 / 3 - 6)));
    const QTextCharFormat chars = cursor.charFormat();
    const QFont font = chars.font();
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    m_bullets->setChecked(cursor.currentList() != nullptr);
    // Fonts sized in pixels report a point size of 0 or less; the size box then shows 10.
    m_fontSize->setValue(int(std::lround(font.pointSizeF() > 0 ? font.pointSizeF() : 10)));
    m_fontName->setCurrentFont(font);
    const Qt::Alignment align = block.alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(align & Qt::AlignHCenter);
    m_right->setChecked(align & Qt::AlignRight);
    // Left is checked for any alignment that is neither center nor right, including justify.
    m_left->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight)));
    m_updating = false;

    // Line and column are 1-based, from the block number and the position within the block.
    const int line = cursor.blockNumber() + 1;
    const int column = cursor.positionInBlock() + 1;
    m_position->setText(QString::asprintf("Line: %3d   Col: %3d", line, column));
    const bool selected = cursor.hasSelection();
    action(QStringLiteral("EditCut"))->setEnabled(selected);
    action(QStringLiteral("EditCopy"))->setEnabled(selected);
}

// Converts marker pixels back to points by 0.75, the inverse of SelectionChange's 4/3. For
// example, if the first marker's position plus offset is 18, first = (18-6)*0.75 = 9. If the left
// marker's is 30, left = 24*0.75 - 9 = 9, giving a left margin of 18 and a text indent of -9. For
// the right marker, a width plus offset minus position of 40 gives a right margin of 38*0.75 - 12
// = 16.5. When only the left marker is released, first keeps the block's current value.
void TREditForm::ApplyRuler(int marker) {
    const int offset = m_ruler->gripOffset();
    QTextCursor cursor = m_editor->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    double first = block.leftMargin() + block.textIndent();
    double left = -block.textIndent();
    if (marker == TRuler::FirstIndent || marker == TRuler::LeftIndent) {
        // Releasing the first-line marker applies the left one as well.
        if (marker == TRuler::FirstIndent)
            first = (m_ruler->position(TRuler::FirstIndent) + offset - 6) * 0.75;
        left = (m_ruler->position(TRuler::LeftIndent) + offset - 6) * 0.75 - first;
        // The left margin is clamped at 0, and so is the right margin below.
        block.setLeftMargin(std::max(0.0, first + left));
        block.setTextIndent(-left);
    } else {
        const double right =
            (m_ruler->width() + offset - m_ruler->position(TRuler::RightIndent) - 2) * 0.75 - 12;
        block.setRightMargin(std::max(0.0, right));
    }
    cursor.setBlockFormat(block);
    m_editor->setFocus();
}

// Returns true when the caller may discard the text. That is the case when nothing is modified,
// after a No answer, or after Yes with a successful save. It returns false on Cancel, or when
// FileSave is cancelled or fails.
bool TREditForm::CheckSave() {
    if (!m_editor->document()->isModified())
        return true;
    const platform::Answer answer = platform::interaction().ask(
        this, windowTitle(), QStringLiteral("Сохранить изменения в %1?").arg(m_fileName));
    if (answer == platform::Answer::Cancel)
        return false;
    if (answer == platform::Answer::Yes)
        return FileSave();
    return true;
}

void TREditForm::FileNew() {
    if (!CheckSave())
        return;
    resetDocument();
}

void TREditForm::FileOpen() {
    if (!CheckSave())
        return;
    const QString path = platform::interaction().chooseOpenFile(
        this, QStringLiteral("Открыть"), QCoreApplication::applicationDirPath(), kOpenFilter);
    if (path.isEmpty())
        return;
    OpenFile(path);
}

bool TREditForm::OpenFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file error text is wrapped in an exception so that it reaches showError like the
        // other errors.
        showError(std::make_exception_ptr(std::runtime_error(file.errorString().toStdString())),
                  QStringLiteral("Ошибка открытия файла!"));
        return false;
    }
    const QByteArray data = file.readAll();
    // The content decides the format: RTF is detected in the data, and anything else is read as
    // text through decodeText.
    if (platform::office::isRtf(data))
        platform::office::readRtf(data, m_editor->document());
    else
        m_editor->setPlainText(decodeText(data));
    // The margins are set again after loading so that a loaded document has the same side margins
    // as a new one.
    applyMargins(m_editor->document());
    setFileName(path);
    m_editor->setFocus();
    // Marked unmodified after loading, since filling the document counts as a change.
    m_editor->document()->setModified(false);
    updateModified();
    return true;
}

bool TREditForm::writeFile(const QString& path) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. If writing
    // fails, the existing file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        showError(std::make_exception_ptr(std::runtime_error(file.errorString().toStdString())),
                  QStringLiteral("Ошибка открытия файла!"));
        return false;
    }
    // A text file gets the text, not the markup.
    const QByteArray data = isTextName(path) ? m_editor->toPlainText().toUtf8() + '\n'
                                             : platform::office::writeRtf(*m_editor->document());
    if (file.write(data) != data.size() || !file.commit()) {
        // The error text is read before cancelWriting, which can change it.
        const QString reason = file.errorString();
        file.cancelWriting();
        showError(std::make_exception_ptr(std::runtime_error(reason.toStdString())),
                  QStringLiteral("Ошибка записи файла!"));
        return false;
    }
    m_editor->document()->setModified(false);
    updateModified();
    return true;
}

bool TREditForm::FileSave() {
    // An untitled document, still named kNewName, goes through Save As to get a path.
    if (m_fileName == kNewName)
        return FileSaveAs();
    return writeFile(m_fileName);
}

// Returns false if the dialog is cancelled, if the user does not confirm overwriting an existing
// file, or if the write fails. The file name changes only after a successful write.
bool TREditForm::FileSaveAs() {
    const platform::SaveChoice choice = platform::interaction().chooseSaveFileWithFilter(
        this, QStringLiteral("Сохранить как"), QCoreApplication::applicationDirPath(), kSaveFilter, false);
    if (choice.path.isEmpty())
        return false;
    if (QFileInfo::exists(choice.path)) {
        const platform::Answer answer = platform::interaction().ask(
            this, windowTitle(), QStringLiteral("Сохранить поверх %1").arg(choice.path));
        if (answer != platform::Answer::Yes)
            return false;
    }
    if (!writeFile(choice.path))
        return false;
    setFileName(choice.path);
    return true;
}

void TREditForm::FilePrint() {
    try {
        // A fresh printer is created for each print, so settings do not carry over between prints,
        // unlike in the preview window.
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        if (platform::interaction().execDialog(&dialog) != QDialog::Accepted)
            return;
        printer.setDocName(m_fileName);
        m_editor->document()->print(&printer);
    } catch (...) {
        showError(std::current_exception(), QStringLiteral("Ошибка печати!"));
    }
}

bool TREditForm::event(QEvent* event) {
    // While the pointer rests on a control with a hint, the whole status bar shows it.
    if (event->type() == QEvent::StatusTip) {
        // The tip is consumed here so that hints from menus, toolbar and controls appear in the
        // dialog's own status bar; an empty tip clears it.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            m_status->clearMessage();
        else
            m_status->showMessage(tip);
        return true;
    }
    return QDialog::event(event);
}

void TREditForm::reject() {
    // Once a close has been confirmed, reject closes without asking. For example, Exit calls
    // close(), closeEvent runs CheckSave and sets m_closing, and QDialog::closeEvent then calls
    // reject, which passes straight through here.
    if (m_closing) {
        QDialog::reject();
        return;
    }
    if (!CheckSave())
        return; // closing is refused
    m_closing = true;
    QDialog::reject();
}

void TREditForm::closeEvent(QCloseEvent* event) {
    // A refused save keeps the window open.
    if (!m_closing && !CheckSave()) {
        event->ignore();
        return;
    }
    m_closing = true;
    QDialog::closeEvent(event);
}

void TREditForm::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts any drag carrying URLs; whether the item can be opened is checked only on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TREditForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and only if it is a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    if (CheckSave())
        OpenFile(urls.first().toLocalFile());
}

} // namespace folivo
