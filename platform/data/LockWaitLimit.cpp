/*
 * Cancels a Firebird statement that runs past its time, using one background thread shared by all
 * LockWaitLimit objects. The constructor hands the attachment to the Watchdog and keeps a ticket,
 * the destructor gives the ticket back, and expired asks whether that ticket was the one
 * cancelled. The Watchdog holds one statement at a time, so a new watch replaces the previous one
 * and its result. All its state is guarded by one mutex.
 */
#include "platform/data/LockWaitLimit.h"

#include "platform/data/Database.h"

#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <dlfcn.h>
#include <mutex>
#include <thread>

namespace plat {

namespace {

// fb_cancel_operation of the Firebird client library (ibase.h), which the Qt driver has
// loaded already: cancels what runs on an attachment, from any thread.
using CancelOperation = intptr_t (*)(intptr_t* status, unsigned int* attachment, unsigned short option);
constexpr unsigned short kCancelRaise = 3; // fb_cancel_raise

CancelOperation cancelOperation() {
    static const CancelOperation function = []() -> CancelOperation {
        // RTLD_NOLOAD finds the library only if the process has it loaded, so the call goes to the
        // copy that the driver's attachment belongs to. A null result switches the limit off.
        void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            library = dlopen("libfbclient.so", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<CancelOperation>(dlsym(library, "fb_cancel_operation")) : nullptr;
    }();
    return function;
}

// One thread that watches the statement running now, if any.
class Watchdog {
public:
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // Joined after the lock is released, since run needs the mutex to wake up and see
        // m_stopping.
        if (m_thread.joinable())
            m_thread.join();
    }

    unsigned long long watch(unsigned int attachment) {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_attachment = attachment;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMilliseconds);
        // Tickets start at 1, which leaves 0 free to mean that nothing is watched.
        m_watched = ++m_tickets;
        m_expired = 0;
        m_wake.notify_all();
        return m_watched;
    }

    void release(unsigned long long ticket) {
        std::lock_guard lock(m_mutex);
        // A later watch may have taken over; its ticket must stay in place.
        if (m_watched == ticket)
            m_watched = 0;
        m_wake.notify_all();
    }

    bool expired(unsigned long long ticket) {
        std::lock_guard lock(m_mutex);
        return m_expired == ticket;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_watched == 0) {
                m_wake.wait(lock);
                continue;
            }
            const unsigned long long ticket = m_watched;
            // True means stopped, released or replaced, and the loop looks at the state afresh.
            // False means the deadline passed with the same ticket still watched.
            if (m_wake.wait_until(lock, m_deadline, [&] { return m_stopping || m_watched != ticket; }))
                continue;
            // Still the same statement, still running: cancel it (under the lock, so the
            // statement cannot end and another begin meanwhile).
            intptr_t status[20] = {};
            unsigned int attachment = m_attachment;
            // Not null here: the constructor starts a watch only after finding the function.
            cancelOperation()(status, &attachment, kCancelRaise);
            m_expired = ticket;
            m_watched = 0;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
    unsigned int m_attachment = 0;
    std::chrono::steady_clock::time_point m_deadline;
    unsigned long long m_tickets = 0;
    unsigned long long m_watched = 0;
    unsigned long long m_expired = 0;
};

Watchdog& watchdog() {
    static Watchdog instance;
    return instance;
}

} // namespace

LockWaitLimit::LockWaitLimit(const QSqlDriver* driver) {
    if (!driver || driver->dbmsType() != QSqlDriver::Interbase || !cancelOperation())
        return;
    const QVariant handle = driver->handle();
    // The handle is read below through a raw pointer, so a variant holding another type has to be
    // turned away first.
    if (handle.metaType() != QMetaType::fromType<unsigned int>())
        return;
    m_ticket = watchdog().watch(*static_cast<const unsigned int*>(handle.constData()));
}

LockWaitLimit::~LockWaitLimit() {
    if (m_ticket)
        watchdog().release(m_ticket);
}

bool LockWaitLimit::expired() const {
    return m_ticket && watchdog().expired(m_ticket);
}

} // namespace plat
