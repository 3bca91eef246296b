#pragma once

#include <QChar>
#include <QString>

namespace plat {

// The regional number settings the display formats use.
struct FormatSettings {
    QChar thousandSeparator = QLatin1Char(',');
    QChar decimalSeparator = QLatin1Char('.');
    QString currencyString = QStringLiteral("$");

    // Read from the process locale (LC_NUMERIC / LC_MONETARY as set by the environment).
    static FormatSettings fromSystem();
};

// The settings in force; initialised from the system on first use. Tests may replace them.
const FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

// Display masks such as "#,##0.000000", "#,##0.00##", "#,##0.###", "#,##0", "#,##0.000 ".
QString formatFloat(const QString& mask, double value);
QString formatFloat(const QString& mask, double value, const FormatSettings& settings);

// printf-like "%n" family: "%8.6n", "%8.2n", "%n" (default 2 decimals), with thousands
// separators, rounded, '-' for negatives, left-padded with blanks to the width.
QString formatNumber(const QString& format, double value);
QString formatNumber(const QString& format, double value, const FormatSettings& settings);

// Currency display ("%m"-like) used for currency fields shown in the system's currency format.
QString formatCurrency(double value);

// Machine formats, independent of any locale (SQL literals, files).
QString machineNumber(double value);

} // namespace plat
