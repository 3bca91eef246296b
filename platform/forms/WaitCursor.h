#pragma once

#include "platform/data/WaitIndicator.h"

#include <QElapsedTimer>

namespace plat {

// The wait cursor over every window while the program waits for the database.
// Keys and clicks that arrive during a long wait were given blind, against a frozen
// window; dropQueuedInput() throws them away before an error box could take them.
class WaitCursor : public WaitIndicator {
public:
    WaitCursor(); // installs itself
    ~WaitCursor() override;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Drops the user input still queued from a long wait that has just ended, if any.
    static void dropQueuedInput();

protected:
    void beginWait() override;
    void endWait() override;

private:
    QElapsedTimer m_waiting;
};

} // namespace plat
