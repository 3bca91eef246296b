/*
 * Builds forms, labels, edit lines and buttons on Qt widgets, with behaviour attached through
 * callback members such as onShow or onKeyPress. The handlers run through guarded(), whose false
 * result closeEvent() and the edit line take as a failed handler. A modal form runs its own event
 * loop, which hiding the form ends. Docked children are laid out by an event filter on their
 * parent, and wrapped labels break and paint their own lines.
 */
#include "platform/forms/Controls.h"

#include "platform/forms/Application.h"
#include "platform/forms/Guard.h"
#include "platform/forms/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

namespace plat {

namespace {

// The docking is stored on the child as a dynamic property; a child that never went through
// setAlign() reads as 0.
const char* const kAlignProperty = "platAlign";

// Lays out the docked children of one parent whenever it is resized.
class AlignFilter : public QObject {
    Q_OBJECT

public:
    // Being a child of the watched widget, the filter is deleted with it and can be found again by
    // setAlign().
    explicit AlignFilter(QWidget* parent) : QObject(parent), m_parent(parent) {
        parent->installEventFilter(this);
    }

    // Top children keep their height and stack in child order; the client child gets what is left,
    // so it is placed after the loop. In a 400 by 300 area, top children 30 and 20 high land at 0
    // and 30, and the client starts at 50 with a height of 250.
    void realign() {
        QRect free = m_parent->contentsRect();
        QWidget* client = nullptr;
        for (QObject* child : m_parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Child objects that are not widgets, such as this filter, have no geometry, and child
            // windows have a position of their own.
            if (!w || w->isWindow())
                continue;
            const auto align = static_cast<TAlign>(w->property(kAlignProperty).toInt());
            if (align == TAlign::Top) {
                w->setGeometry(free.left(), free.top(), free.width(), w->height());
                free.setTop(free.top() + w->height());
            } else if (align == TAlign::Client) {
                client = w;
            }
        }
        if (client)
            client->setGeometry(free);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_parent && event->type() == QEvent::Resize)
            realign();
        // The event is only observed: returning false lets the parent handle its resize as usual.
        return false;
    }

private:
    QWidget* m_parent;
};

} // namespace

QFont pixelFont(const QString& family, int pixelHeight) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}

void setFontColor(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    // Both roles are set because labels draw their text with WindowText and edit lines with Text.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

void setAlign(QWidget* control, TAlign align) {
    QWidget* parent = control->parentWidget();
    Q_ASSERT(parent);
    control->setProperty(kAlignProperty, static_cast<int>(align));
    // Only direct children are searched: a filter found deeper would lay out a nested container
    // instead of this parent.
    auto* filter = parent->findChild<AlignFilter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new AlignFilter(parent);
    filter->realign();
}

// --- TForm

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAutoFillBackground(true);
    QPalette p = palette();
    // The automatic background fill uses the Window role, so that role takes the button colour.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
}

void TForm::create() {
    if (onCreate)
        guarded(onCreate);
}

void TForm::setOuterSize(int width, int height) {
    // resize() counts without the window frame, so both frame edges and the caption are taken off
    // first.
    resize(width - 2 * FrameWidth, height - 2 * FrameWidth - CaptionHeight);
}

void TForm::setMinimizeMaximize(bool on) {
    // With CustomizeWindowHint the title bar has just the parts asked for, so title, system menu
    // and close button must be named too.
    Qt::WindowFlags flags = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMinimizeButtonHint, on);
    flags.setFlag(Qt::WindowMaximizeButtonHint, on);
    // Changing the flags hides a window that is showing; it then needs show() again.
    setWindowFlags(flags);
}

void TForm::setKeyPreview(bool on) {
    m_keyPreview = on;
    if (on)
        installKeyRouting();
}

// The handler gets a local copy of the key code and claims the key by setting it to 0, which makes
// the result true.
bool TForm::keyDown(const QKeyEvent& event) {
    if (!onKeyDown)
        return false;
    int key = event.key();
    const Qt::KeyboardModifiers shift = event.modifiers();
    guarded([&] { onKeyDown(key, shift); });
    return key == 0;
}

TModalResult TForm::showModal() {
    // The form can be deleted while its loop runs, so its members are touched afterwards only if
    // this pointer still holds.
    QPointer<TForm> self(this);
    // The window that was active gets the focus back when this one closes.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    // Must come before show(): modality changed on a visible window has no effect until it is
    // hidden and shown again.
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_modalLoop = &loop;
    // onShow may have closed the form already, before m_modalLoop was set; no hide would then
    // follow to end the loop.
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (self) {
        m_modalLoop = nullptr;
        setWindowModality(Qt::NonModal);
        // A closed form stays until the program ends: it lets its window and the window's
        // image buffer go (the next show makes them again).
        if (!isVisible())
            destroy();
    }
    if (previous && previous->isVisible())
        previous->activateWindow();
    return TModalResult::Cancel;
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // must not run onShow again.
    if (event->spontaneous())
        return;
    // Only the first show centres the form; later ones leave it where it was. An 800 by 600 frame
    // on a free area of 1920 by 1040 at the origin goes to 560, 220.
    if (!m_positioned) {
        m_positioned = true;
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    if (onShow)
        guarded(onShow);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimising also hides, but spontaneously, and must not end the modal loop.
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->exit();
}

// The handler may change the action, which starts as Hide. If it fails, the event is ignored and
// the form stays open. Otherwise Qt hides the form after this returns, and hideEvent() then ends a
// modal loop.
void TForm::closeEvent(QCloseEvent* event) {
    TCloseAction action = TCloseAction::Hide;
    if (onClose && !guarded([&] { onClose(action); })) {
        event->ignore();
        return;
    }
    event->accept();
    Application* app = Application::instance();
    if (app && app->mainForm() == this)
        app->terminate();
    // Deletion is put off because Qt still works with the widget after this handler returns.
    if (action == TCloseAction::Free)
        deleteLater();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // With key preview the router has shown the key to onKeyDown already.
    if (!m_keyPreview && keyDown(*event))
        return;
    QWidget::keyPressEvent(event);
}

// --- TPanel

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

// --- TGroupBox

TGroupBox::TGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

// --- TLabel

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
    // Captions are shown literally, so one containing angle brackets is not taken for rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCaption(caption);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    if (m_autoSize)
        adjustSize();
}

void TLabel::setAutoSize(bool on) {
    m_autoSize = on;
    if (on)
        adjustSize();
}

// Kept in a flag of this class, as lines() and paintEvent() do the wrapping themselves instead of
// QLabel.
void TLabel::setWordWrap(bool on) {
    m_wordWrap = on;
    update();
}

QStringList TLabel::lines() const {
    // The two-character break stands first in the pattern so that it counts as one break, not two.
    const QStringList paragraphs = text().split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    if (!m_wordWrap)
        return paragraphs;
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        // Greedy: as many blank-separated words as fit; the blanks at a break are not drawn.
        // Blanks before the first word belong to it (padding, as in "   50,00").
        qsizetype start = 0;
        qsizetype breakAt = -1; // end of the last word that fits
        qsizetype pos = 0;
        const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
        while (pos < paragraph.size() && isBlank(paragraph.at(pos)))
            ++pos;
        while (pos < paragraph.size()) {
            qsizetype end = pos;
            while (end < paragraph.size() && !isBlank(paragraph.at(end)))
                ++end;
            // A line is closed before the word that would overflow it. With room for 9 equally
            // wide characters, "red green blue" gives "red green" and "blue". The first word of a
            // paragraph never causes a break, and a word too wide by itself is left whole for
            // paintEvent() to condense.
            if (breakAt >= 0 && metrics.horizontalAdvance(paragraph.mid(start, end - start)) > width) {
                lines << paragraph.mid(start, breakAt - start);
                start = pos;
            }
            breakAt = end;
            pos = end;
            while (pos < paragraph.size() && isBlank(paragraph.at(pos)))
                ++pos;
        }
        // The rest of the paragraph is the last line; an empty paragraph adds an empty line and so
        // keeps its height.
        lines << paragraph.mid(start);
    }
    return lines;
}

void TLabel::paintEvent(QPaintEvent* event) {
    if (!m_wordWrap) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect();
    const QStringList shown = lines();
    const int lineHeight = fontMetrics().height();
    const int height = lineHeight * int(shown.size());
    // The whole block is placed vertically here. Two lines of 15 in an area 40 high start 10 down
    // when bottom-aligned and 5 down when centred; bottom() is the last row inside, hence the 1
    // added.
    int top = area.top();
    if (alignment() & Qt::AlignBottom)
        top = area.bottom() + 1 - height;
    else if (alignment() & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    // Each line is aligned sideways on its own, but always to the top of its strip, since the
    // block's offset is already in top.
    const int flags = int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine;
    for (const QString& line : shown) {
        const int advance = fontMetrics().horizontalAdvance(line);
        if (advance <= area.width()) {
            style()->drawItemText(&painter, QRect(area.left(), top, area.width(), lineHeight), flags,
                                  palette(), isEnabled(), line, foregroundRole());
        } else {
            // A word wider than the label (a large total): condensed to the label's width,
            // so that none of its digits is cut off.
            painter.save();
            painter.translate(area.left(), top);
            painter.scale(qreal(area.width()) / advance, 1);
            style()->drawItemText(&painter, QRect(0, 0, advance, lineHeight), flags, palette(), isEnabled(),
                                  line, foregroundRole());
            painter.restore();
        }
        top += lineHeight;
    }
}

// --- TEdit

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // textChanged comes for text set by the program as well as for typing, so onChange runs for
    // both.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onChange)
            guarded(onChange);
    });
}

void TEdit::setTabStop(bool on) {
    // ClickFocus takes the edit out of the Tab order while a click can still focus it.
    setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// Offers Enter, as character 13, and printable characters to onKeyPress before the edit line acts.
// The handler drops the key by making it null, or puts another in its place; an unchanged key goes
// on to the normal handling. Control combinations are not offered.
void TEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    const bool character =
        !enter && !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (onKeyPress && (enter || character)) {
        const QChar typed = enter ? QChar(13) : text.at(0);
        QChar key = typed;
        // A handler that fails has ended the key's action: the key goes no further.
        if (!guarded([&] { onKeyPress(key); }) || key.isNull()) {
            event->accept();
            return;
        }
        if (key != typed) { // another character in its place
            // insert() also works on a read-only line, so that is checked here. If a typed "." is
            // changed to ",", the comma goes in at the cursor over any selection. A changed Enter,
            // or a change to 13, inserts nothing.
            if (!enter && key != QChar(13) && !isReadOnly())
                insert(QString(key));
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// --- TSpeedButton

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    // Without focus of its own, the button leaves it in the control being edited when clicked.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    connect(this, &QToolButton::clicked, this, [this] {
        if (onClick)
            guarded(onClick);
    });
}

void TSpeedButton::setGlyph(const QPixmap& glyph) {
    QIcon icon;
    icon.addPixmap(glyph, QIcon::Normal);
    QStyleOption option;
    option.initFrom(this);
    // The greyed picture comes from the style, using this button's current state and palette, and
    // is made once per glyph.
    icon.addPixmap(style()->generatedIconPixmap(QIcon::Disabled, glyph, &option), QIcon::Disabled);
    setIcon(icon);
}

} // namespace plat

#include "Controls.moc"
