#pragma once

#include <QString>

namespace plat {

// Read-only reader of Windows settings files (GetPrivateProfileString semantics):
// section and key names are case-insensitive, blanks around names and values are
// ignored, a value in matching quotes is unquoted, ';' comment lines are ignored,
// the first occurrence of a section or key wins, values are cut to 2047 characters.
// A missing file, section or key gives the default; a present but empty key gives "".
class TIniFile {
public:
    explicit TIniFile(QString fileName);
    QString fileName() const { return m_fileName; }
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Whether any line of the file sets `key`, in whatever section (or before the first).
    bool containsKey(const QString& key) const;

private:
    QString m_fileName;
};

} // namespace plat
