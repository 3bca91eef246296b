#pragma once

#include <QString>
#include <exception>
#include <string>

namespace plat {

// Base of every error the platform and the program raise. The message is what the
// standard error box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: ends the user's action with no message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EDatabaseError : public Exception {
public:
    // LockConflict: rows this transaction locks were changed by a transaction of another
    // connection that began or ended after this one began. RowChanged: the row to update or
    // delete is no longer as it was read (another user changed or deleted it).
    enum class Kind { General, KeyViolation, ConnectionFailed, LockConflict, RowChanged };
    explicit EDatabaseError(QString message, Kind kind = Kind::General)
        : Exception(std::move(message)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    bool isKeyViolation() const noexcept { return m_kind == Kind::KeyViolation; }
    bool isLockConflict() const noexcept { return m_kind == Kind::LockConflict; }
    bool isRowChanged() const noexcept { return m_kind == Kind::RowChanged; }

private:
    Kind m_kind;
};

} // namespace plat
