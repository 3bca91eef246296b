#pragma once

#include "platform/forms/Dialogs.h"

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QEventLoop;

namespace plat {

// Controls are placed with setGeometry(left, top, width, height) in pixels of their
// parent; fonts are requested by family and pixel height (the machine may map a family
// it lacks, "MS Sans Serif" or "Times New Roman", to a substitute).
QFont pixelFont(const QString& family, int pixelHeight);
// The text colour of a label, an edit box or a group box caption.
void setFontColor(QWidget* control, const QColor& color);

// Docking inside the parent: Top controls are stacked along the parent's top edge at full
// width (keeping their height), the Client control takes what is left; kept on resizing.
enum class TAlign { None, Top, Client };
void setAlign(QWidget* control, TAlign align);

enum class TCloseAction { Hide, Free };

// A window of the program. Create it through Application::createForm, which runs its
// creation event once the constructor of the most derived class has finished: a derived
// form sets onCreate (and its other events) in its constructor.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    void setCaption(const QString& caption) { setWindowTitle(caption); }
    QString caption() const { return windowTitle(); }
    void setClientSize(int width, int height) { resize(width, height); }
    // The outer size as designed: the client area inside a sizeable frame of FrameWidth
    // pixels on each side with a caption bar of CaptionHeight pixels above it.
    static constexpr int FrameWidth = 4;
    static constexpr int CaptionHeight = 19;
    void setOuterSize(int width, int height);
    int outerWidth() const { return width() + 2 * FrameWidth; }
    void setOuterWidth(int width) { setOuterSize(width, height() + 2 * FrameWidth + CaptionHeight); }
    // Off: only the close box (with the system menu) in the title bar. Set it before showing.
    void setMinimizeMaximize(bool on);
    // On: onKeyDown sees every key pressed in any control of the form, before the control.
    void setKeyPreview(bool on);
    bool keyPreview() const { return m_keyPreview; }

    // Shows the form modally and returns once it has closed. Nothing in the program sets a
    // modal result, so a closed form always answers Cancel.
    TModalResult showModal();

    // Events; each runs through guarded().
    std::function<void()> onCreate;
    std::function<void()> onShow;               // every time the form is shown
    std::function<void(TCloseAction&)> onClose; // action starts as Hide
    // Set key to 0 to consume the key.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> onKeyDown;

    // Runs onKeyDown for a key; true when the handler consumed it.
    bool keyDown(const QKeyEvent& event);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Application;
    void create();

    bool m_keyPreview = false;
    bool m_positioned = false;
    QEventLoop* m_modalLoop = nullptr;
};

class TPanel : public QFrame {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent);
};

// The caption and, unless they set their own, the controls inside take the box's font.
class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    TGroupBox(const QString& caption, QWidget* parent);
};

// Text at the top, left-aligned, plain text; sized to its text unless autoSize is off.
// Word wrap breaks lines only at blanks (and at line breaks): a word wider than the label,
// a number say, stays whole on its line, drawn condensed to the label's width.
class TLabel : public QLabel {
    Q_OBJECT

public:
    TLabel(const QString& caption, QWidget* parent);

    void setCaption(const QString& caption);
    QString caption() const { return text(); }
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }
    // The lines of the caption as the label paints them.
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_autoSize = true;
    bool m_wordWrap = false;
};

class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent);

    // Off: Tab passes the box by; a click still focuses it.
    void setTabStop(bool on);

    // Runs after every change of the text: typing, paste, setText().
    std::function<void()> onChange;
    // Runs for Enter (as QChar(13)) and for every typed character before the box takes
    // it; setting the character to 0 swallows the key, another character is typed instead.
    std::function<void(QChar& key)> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A flat button with a 16 x 16 glyph, no caption and no focus; a greyed image generated
// from the glyph shows while it is disabled, and its hint (tool tip) shows in both states.
class TSpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit TSpeedButton(QWidget* parent);

    void setGlyph(const QPixmap& glyph);

    std::function<void()> onClick;
};

} // namespace plat
