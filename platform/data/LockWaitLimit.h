#pragma once

class QSqlDriver;

namespace plat {

// Firebird lets a statement wait for a row that another transaction holds until that
// transaction ends, and its client takes no time limit for the wait from us. While a
// LockWaitLimit lives, the statement running on the Firebird connection of `driver` is
// cancelled once kLockWaitMilliseconds have passed. Other drivers are left alone.
class LockWaitLimit {
public:
    explicit LockWaitLimit(const QSqlDriver* driver);
    ~LockWaitLimit();
    LockWaitLimit(const LockWaitLimit&) = delete;
    LockWaitLimit& operator=(const LockWaitLimit&) = delete;

    // Whether the statement was cancelled for waiting too long.
    bool expired() const;

private:
    unsigned long long m_ticket = 0; // 0: not watched
};

} // namespace plat
