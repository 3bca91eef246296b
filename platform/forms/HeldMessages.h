#pragma once

#include <QStringList>

namespace plat {

// Holds back the plain messages (showMessage) shown while it lives, to show them when the
// holder says: a command shows what its steps said only once its database transaction
// has ended, so that no lock waits for the user to read a message.
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages(); // messages never shown are dropped
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Stops holding and shows the held messages, in the order they came.
    void show();

    // Used by showMessage: whether a holder took the message.
    static bool hold(const QString& text);

private:
    QStringList m_texts;
    HeldMessages* m_previous;
    bool m_holding = true;
};

} // namespace plat
