/*
 * Sets up Qt for a layout at 96 dpi, owns the forms and runs the message loop until the program
 * ends. The constructor registers the single instance, adopt() records each form, and run() shows
 * the first one and stays in Qt's loop. terminate() sets a flag and leaves the loop; run(),
 * endBySignal() and handleException() check that flag so that nothing is started, repeated or
 * shown once the end has begun.
 */
#include "platform/forms/Application.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/TerminationSignals.h"
#include "platform/forms/WaitCursor.h"
#include "platform/text/Exceptions.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstdio>

namespace plat {

namespace {

Application* s_instance = nullptr;

} // namespace

bool installQtTranslations(const QLocale& locale) {
    static QPointer<QTranslator> installed;
    // Deleting a translator also uninstalls it, so a failed load below leaves Qt's English texts.
    // The pointer is null if the application has already destroyed its child.
    delete installed.data();
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

Application::Application(int& argc, char** argv) {
    Q_ASSERT(!s_instance);
    if (!QApplication::instance()) {
        // Qt reads these variables while its application is being created, so they are set before;
        // a value the user has set wins.
        if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
            qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
            qputenv("QT_FONT_DPI", "96");
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        m_ownQt = std::make_unique<QApplication>(argc, argv);
    }
    // The main form's closing ends the program, whatever other windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtTranslations(QLocale::system());
    s_instance = this;
    m_waitCursor = std::make_unique<WaitCursor>();
    m_signals = std::make_unique<TerminationSignals>([this] { endBySignal(); });
}

Application::~Application() {
    // A form deleted earlier has left a null pointer here, and deleting null does nothing.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        delete it->data();
    m_forms.clear();
    m_signals.reset();
    m_waitCursor.reset();
    s_instance = nullptr;
    m_ownQt.reset();
}

Application* Application::instance() {
    return s_instance;
}

TForm* Application::mainForm() const {
    // Once the first form is gone this gives null; the next form does not take its place.
    return m_forms.empty() ? nullptr : m_forms.front().data();
}

void Application::adopt(TForm* form) {
    // Recorded before its creation event, so mainForm() already finds the first form there.
    m_forms.emplace_back(form);
    form->create();
}

void Application::run() {
    TForm* main = mainForm();
    if (!main || m_terminated)
        return;
    main->show();
    // After the main form's creation: connecting may have installed other handlers.
    m_signals->install();
    // Leaving a loop that has not started has no effect, so a terminate() during the steps above
    // is caught by the flag.
    if (!m_terminated)
        QApplication::exec();
}

void Application::endBySignal() {
    if (TForm* main = mainForm())
        main->close();
    // Still not terminated means that closing did not end the program, so it is ended here.
    if (!m_terminated)
        terminate();
}

void Application::terminate() {
    m_terminated = true;
    QCoreApplication::exit(0);
}

void Application::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::handleMessage() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Application::handleException(std::exception_ptr error) noexcept {
    try {
        if (s_instance && s_instance->m_terminated)
            return;
        QString message;
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            message = e.message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Unknown error");
        }
        WaitCursor::dropQueuedInput();
        showError(message);
    } catch (...) {
        // An exception leaving a noexcept function would abort the process, so a failure to show
        // the message ends on stderr.
        std::fputs("Unexpected error while showing an error\n", stderr);
    }
}

} // namespace plat
