#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMessageBox;

namespace plat {

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };
enum class TMsgDlgBtn { Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help };
// What a dialog returned. Closed: the dialog's close box (or Esc where no button takes it).
enum class TModalResult { None, OK, Cancel, Abort, Retry, Ignore, Yes, No, All, Closed };

// The application title: the executable's file name without its folder and without
// everything from its first point, the first character as it is, every other in lower case.
QString applicationTitle();
// The same rule for a given executable path ("C:\\Prog\\QUINDELMAR.EXE" -> "Quindelmar").
QString titleFromExecutable(const QString& filePath);

// Plain message box: one "OK", no icon, the application title as caption. Held back
// while a HeldMessages lives (HeldMessages.h).
void showMessage(const QString& text);
// The standard error box: the text with a full stop added when it ends in a letter or a
// digit, the error icon, one "OK", the application title as caption.
void showError(const QString& text);
QString errorBoxText(const QString& text);
// The platform's message dialog with Portuguese captions ("Aviso", "Erro", "Informação",
// "Confirmar") and buttons ("&Sim", "&Não", "OK", "Cancelar", ...).
TModalResult messageDlg(const QString& text, TMsgDlgType type, const std::vector<TMsgDlgBtn>& buttons);
// Yes/No confirmation: caption "Confirmar", question icon, "&Sim" (default) and "&Não" (Esc).
TModalResult confirmYesNo(const QString& text);
// The grid's "Delete record?": caption "Confirmar", question icon, "OK" and "Cancelar".
TModalResult confirmDeleteRecord();

// Test seam: when installed, every dialog above is answered by the script instead of
// being shown, and its caption and text are recorded.
struct ShownDialog {
    QString caption;
    QString text;
    TMsgDlgType type;
    std::vector<TMsgDlgBtn> buttons;
};
class DialogScript {
public:
    DialogScript();  // installs itself
    ~DialogScript(); // uninstalls
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    // Answers given in order; when they run out, the dialog's default button answers.
    void answer(TModalResult result) { m_answers.push_back(result); }
    const std::vector<ShownDialog>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }
    static DialogScript* current();
    TModalResult take(const ShownDialog& dialog, TModalResult defaultResult);

private:
    std::vector<TModalResult> m_answers;
    std::vector<ShownDialog> m_shown;
    DialogScript* m_previous;
};

// The button that Enter answers and the one that Esc answers (nullopt: Esc answers
// Closed, as the close box does).
TMsgDlgBtn defaultButton(const std::vector<TMsgDlgBtn>& buttons);
std::optional<TMsgDlgBtn> escapeButton(const std::vector<TMsgDlgBtn>& buttons);
QString buttonCaption(TMsgDlgBtn button);
QString dialogCaption(TMsgDlgType type);

// Builds, without showing it, the box every dialog above shows; each button carries its
// TMsgDlgBtn in the property "platButton". resultOf() maps the box's answer after exec().
std::unique_ptr<QMessageBox> createMessageBox(const ShownDialog& dialog);
TModalResult resultOf(const QMessageBox& box);

} // namespace plat
