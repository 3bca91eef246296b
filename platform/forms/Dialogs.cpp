/*
 * Answers a request for a dialog in show(): from the installed DialogScript if there is one, else
 * with the default answer and a line on stderr if no application object exists yet, else from a
 * modal message box. createMessageBox() stores each button's TMsgDlgBtn as a property and
 * resultOf() reads it back after exec(), so the two must agree on it. Plain messages pass through
 * HeldMessages first and reach show() only if no holder takes them. Scripts form a stack through
 * s_current, so they must be destroyed in the reverse order of their creation.
 */
#include "platform/forms/Dialogs.h"

#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/HeldMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

namespace plat {

namespace {

// The script installed last; null sends dialogs to the screen or to stderr.
DialogScript* s_current = nullptr;

const char* const kButtonProperty = "platButton";

bool contains(const std::vector<TMsgDlgBtn>& buttons, TMsgDlgBtn b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

TModalResult resultFor(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::Yes:
        return TModalResult::Yes;
    case TMsgDlgBtn::No:
        return TModalResult::No;
    case TMsgDlgBtn::OK:
        return TModalResult::OK;
    case TMsgDlgBtn::Cancel:
        return TModalResult::Cancel;
    case TMsgDlgBtn::Abort:
        return TModalResult::Abort;
    case TMsgDlgBtn::Retry:
        return TModalResult::Retry;
    case TMsgDlgBtn::Ignore:
        return TModalResult::Ignore;
    case TMsgDlgBtn::All:
        return TModalResult::All;
    case TMsgDlgBtn::Help:
        return TModalResult::None;
    }
    // Reached only by a value outside the enum, which the casts from an int property in resultOf()
    // could bring.
    return TModalResult::None;
}

QMessageBox::Icon iconFor(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// The close box (and Esc when no button takes it) ends the box without a button.
class PlatMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The base class would count the close box as a press of the escape button. Rejecting here
    // leaves clickedButton() null, so resultOf() can tell the two apart: on a Yes/No box Esc gives
    // No and the close box gives Closed.
    void closeEvent(QCloseEvent* event) override {
        if (clickedButton()) {
            QMessageBox::closeEvent(event);
            return;
        }
        event->accept();
        reject();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Here escapeButton() is the QMessageBox member, null when createMessageBox() found no
        // button for Esc, as with Abort, Retry and Ignore. Rejecting then ends the box with
        // Closed.
        if (event->matches(QKeySequence::Cancel) && !escapeButton()) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

TModalResult show(const ShownDialog& dialog) {
    // An empty button list gives OK here, matching the single OK that createMessageBox() adds.
    const TModalResult byDefault = resultFor(defaultButton(dialog.buttons));
    // Asked before qApp, so a script also answers where no application exists.
    if (DialogScript* script = DialogScript::current())
        return script->take(dialog, byDefault);
    if (!qApp) { // before the application exists: at least keep the text
        std::fprintf(stderr, "%s: %s\n", qPrintable(dialog.caption), qPrintable(dialog.text));
        return byDefault;
    }
    const std::unique_ptr<QMessageBox> box = createMessageBox(dialog);
    // exec() runs an event loop in which the owner may be destroyed; the QPointer then reads null.
    const QPointer<QWidget> owner = box->parentWidget();
    box->exec();
    // The window the box came from takes the keys again, with or without a window manager.
    if (owner && owner->isVisible())
        owner->activateWindow();
    return resultOf(*box);
}

} // namespace

// lastIndexOf() gives -1 for a missing separator, so a bare name is taken whole from index 0. For
// "/opt/PLANT.v2.bin" slash is 4, the name is "PLANT.v2.bin", its first point is at 5, and the
// result is "Plant".
QString titleFromExecutable(const QString& filePath) {
    const qsizetype slash = std::max(filePath.lastIndexOf(u'/'), filePath.lastIndexOf(u'\\'));
    QString name = filePath.mid(slash + 1);
    const qsizetype point = name.indexOf(u'.');
    if (point >= 0)
        name.truncate(point);
    // Empty for a path that ends in a separator or a name that starts with a point.
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() {
    if (!QCoreApplication::instance())
        return QString();
    return titleFromExecutable(QCoreApplication::applicationFilePath());
}

QString errorBoxText(const QString& text) {
    // The empty test comes first because back() needs at least one character. "File not found"
    // gains a point, while "Retry?" and "(code 5)" stay as they are.
    if (!text.isEmpty() && text.back().isLetterOrNumber())
        return text + u'.';
    return text;
}

// An ampersand marks the letter that works with Alt; "OK" and "Cancelar" have none.
QString buttonCaption(TMsgDlgBtn button) {
    switch (button) {
    case TMsgDlgBtn::Yes:
        return QStringLiteral("&Sim");
    case TMsgDlgBtn::No:
        return QStringLiteral("&Não");
    case TMsgDlgBtn::OK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::Cancel:
        return QStringLiteral("Cancelar");
    case TMsgDlgBtn::Abort:
        return QStringLiteral("&Abortar");
    case TMsgDlgBtn::Retry:
        return QStringLiteral("&Tentar");
    case TMsgDlgBtn::Ignore:
        return QStringLiteral("&Ignorar");
    case TMsgDlgBtn::All:
        return QStringLiteral("&Todos");
    case TMsgDlgBtn::Help:
        return QStringLiteral("&Ajuda");
    }
    return QString();
}

QString dialogCaption(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Aviso");
    case TMsgDlgType::Error:
        return QStringLiteral("Erro");
    case TMsgDlgType::Information:
        return QStringLiteral("Informação");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirmar");
    case TMsgDlgType::Custom:
        return applicationTitle();
    }
    return QString();
}

// OK wins over Yes, and Yes over the order of the list; Abort, Retry, Ignore gives Abort, the
// first.
TMsgDlgBtn defaultButton(const std::vector<TMsgDlgBtn>& buttons) {
    if (contains(buttons, TMsgDlgBtn::OK))
        return TMsgDlgBtn::OK;
    if (contains(buttons, TMsgDlgBtn::Yes))
        return TMsgDlgBtn::Yes;
    return buttons.empty() ? TMsgDlgBtn::OK : buttons.front();
}

std::optional<TMsgDlgBtn> escapeButton(const std::vector<TMsgDlgBtn>& buttons) {
    if (contains(buttons, TMsgDlgBtn::Cancel))
        return TMsgDlgBtn::Cancel;
    if (contains(buttons, TMsgDlgBtn::No))
        return TMsgDlgBtn::No;
    // A lone button answers Esc too, so on a box with just OK that key gives OK rather than
    // Closed.
    if (buttons.size() == 1)
        return buttons.front();
    return std::nullopt;
}

std::unique_ptr<QMessageBox> createMessageBox(const ShownDialog& dialog) {
    // Over the active window; while none is (one has just closed), over the main form.
    QWidget* owner = QApplication::activeWindow();
    TForm* mainForm = Application::instance() ? Application::instance()->mainForm() : nullptr;
    if ((!owner || !owner->isVisible()) && mainForm && mainForm->isVisible())
        owner = mainForm;
    auto box = std::make_unique<PlatMessageBox>(owner);
    box->setWindowTitle(dialog.caption);
    box->setText(dialog.text);
    // By default Qt guesses the format, and a message containing tags could be drawn as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconFor(dialog.type));
    std::vector<TMsgDlgBtn> buttons = dialog.buttons;
    // Qt gives a box without buttons one of its own, which would lack the property that resultOf()
    // reads.
    if (buttons.empty())
        buttons.push_back(TMsgDlgBtn::OK);
    const TMsgDlgBtn byDefault = defaultButton(buttons);
    const std::optional<TMsgDlgBtn> byEscape = escapeButton(buttons);
    for (TMsgDlgBtn b : buttons) {
        // One role for all keeps the buttons in the order given.
        QPushButton* button = box->addButton(buttonCaption(b), QMessageBox::ActionRole);
        button->setProperty(kButtonProperty, static_cast<int>(b));
        if (b == byDefault)
            box->setDefaultButton(button);
        if (byEscape && b == *byEscape)
            box->setEscapeButton(button);
    }
    return box;
}

// The box must come from createMessageBox(): a button without the property would read as 0, which
// is Yes.
TModalResult resultOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    if (!clicked) {
        // The close box answers "Cancelar" where the dialog has it.
        for (const QAbstractButton* button : box.buttons())
            if (static_cast<TMsgDlgBtn>(button->property(kButtonProperty).toInt()) == TMsgDlgBtn::Cancel)
                return TModalResult::Cancel;
        return TModalResult::Closed;
    }
    return resultFor(static_cast<TMsgDlgBtn>(clicked->property(kButtonProperty).toInt()));
}

TModalResult messageDlg(const QString& text, TMsgDlgType type, const std::vector<TMsgDlgBtn>& buttons) {
    return show({dialogCaption(type), text, type, buttons});
}

void showMessage(const QString& text) {
    // Held before show() is reached, so an installed script records the text only once the holder
    // lets it go.
    if (HeldMessages::hold(text))
        return;
    messageDlg(text, TMsgDlgType::Custom, {TMsgDlgBtn::OK});
}

void showError(const QString& text) {
    // Goes straight to show() because messageDlg() would set the caption "Erro". Errors do not
    // pass through HeldMessages, so they appear at once even while a holder lives.
    show({applicationTitle(), errorBoxText(text), TMsgDlgType::Error, {TMsgDlgBtn::OK}});
}

// The close box returns Closed, not No, so a caller must test for Yes to know that the user
// agreed.
TModalResult confirmYesNo(const QString& text) {
    return messageDlg(text, TMsgDlgType::Confirmation, {TMsgDlgBtn::Yes, TMsgDlgBtn::No});
}

// Enter answers OK and so confirms; Esc and the close box both give Cancel.
TModalResult confirmDeleteRecord() {
    return messageDlg(QStringLiteral("Delete record?"), TMsgDlgType::Confirmation,
                      {TMsgDlgBtn::OK, TMsgDlgBtn::Cancel});
}

DialogScript::DialogScript() : m_previous(s_current) {
    s_current = this;
}

DialogScript::~DialogScript() {
    s_current = m_previous;
}

DialogScript* DialogScript::current() {
    return s_current;
}

QStringList DialogScript::texts() const {
    QStringList result;
    for (const ShownDialog& d : m_shown)
        result << d.text;
    return result;
}

// Records the dialog whether or not an answer is queued. With the one answer No and two Yes/No
// dialogs, the first returns No and the second its default, Yes. The answer is not checked against
// the dialog's buttons.
TModalResult DialogScript::take(const ShownDialog& dialog, TModalResult defaultResult) {
    m_shown.push_back(dialog);
    if (m_answers.empty())
        return defaultResult;
    const TModalResult answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
}

} // namespace plat
