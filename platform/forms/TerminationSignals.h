#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace plat {

// Turns SIGTERM and SIGINT into a call of `onSignal` from the message loop (a signal
// handler may do no more than write to a pipe).
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers, replacing those of libraries loaded meanwhile (the Firebird
    // client installs its own when it connects).
    void install();

private:
    void received();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace plat
