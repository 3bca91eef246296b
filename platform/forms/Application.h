#pragma once

#include <QPointer>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

class QApplication;
class QLocale;

namespace plat {

class TForm;
class TerminationSignals;
class WaitCursor;

// Qt's own texts (the edit boxes' menus, standard dialogs) in the language of `locale`,
// from Qt's translations installed on the machine; replaces the ones installed before.
// False when the machine has none for that language: Qt's texts stay English. The
// platform's own texts are not translated.
bool installQtTranslations(const QLocale& locale);

// The one application object of the process: owns the Qt application and every form.
// Layout is in pixels at 96 dpi: Qt's screen scaling is switched off before the Qt
// application is created.
class Application {
public:
    // Creates the Qt application; when one exists already (tests), uses it as it is. Qt's
    // own texts follow the system's language (installQtTranslations).
    Application(int& argc, char** argv);
    ~Application(); // destroys the forms, newest first, then the Qt application
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    // Creates a form owned by the application; the first one becomes the main form.
    // After construction the form's creation event (TForm::onCreate) runs, guarded:
    // an error in it is shown and the form is still returned.
    template <class T, class... Args> T* createForm(Args&&... args) {
        T* form = new T(std::forward<Args>(args)...);
        adopt(form);
        return form;
    }
    TForm* mainForm() const;

    // Shows the main form and handles messages until the main form closes. SIGTERM and
    // SIGINT close the main form as its close box does; the program ends even when its
    // close handler fails.
    void run();
    // Ends the program's message loop (the main form closing calls it); every modal
    // loop ends too, and terminated() tells waiting loops to stop.
    void terminate();
    bool terminated() const { return m_terminated; }

    // Handles the messages that are pending, without waiting.
    static void processMessages();
    // Waits for at least one message and handles it.
    static void handleMessage();

    // The one place where an error nobody caught is shown: the silent abort shows
    // nothing, plat::Exception its message, std::exception its what(), anything else
    // "Unknown error"; nothing is shown once the program is ending. Never throws.
    static void handleException(std::exception_ptr error) noexcept;

private:
    void adopt(TForm* form);
    void endBySignal();

    std::unique_ptr<QApplication> m_ownQt;
    std::unique_ptr<WaitCursor> m_waitCursor;
    std::unique_ptr<TerminationSignals> m_signals;
    std::vector<QPointer<TForm>> m_forms;
    bool m_terminated = false;
};

} // namespace plat
