/*
 * Checks how numbers become display text and machine text. The formatFloat and formatNumber rows
 * give one value with its expected text in two styles, and the settings for both are passed as
 * arguments. The slots for currency, current settings and machine text replace the process-wide
 * settings instead, and cleanup() restores them afterwards. Malformed formats and non-finite
 * values must raise EConvertError. The last slot reads the system's settings and checks that the C
 * locale stays as it was.
 */
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace plat;

namespace {

// "1.234,50" style and "1,234.50" style.
FormatSettings brazilian() {
    // The order is thousands separator, decimal separator, currency text. The first two have the
    // same type, so swapping them would still compile.
    return FormatSettings{u'.', u',', QStringLiteral("R$")};
}

FormatSettings american() {
    return FormatSettings{u',', u'.', QStringLiteral("$")};
}

} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void formatFloat_data();
    void formatFloat();
    void formatNumber_data();
    void formatNumber();
    void formatNumberInvalid_data();
    void formatNumberInvalid();
    void formatCurrency_data();
    void formatCurrency();
    void currentSettingsApply();
    void machineNumber_data();
    void machineNumber();
    void machineNumberRefusesNonFinite();
    void fromSystemLeavesGlobalLocale();

private:
    // Initialised when the test object is built, before any slot runs, so it holds the settings
    // the process started with.
    const FormatSettings m_saved = formatSettings();
};

// Qt Test calls this after each test function, even a failed one. A failing QCOMPARE leaves its
// slot at once, so a restore at the end of the slot would be skipped.
void TestNumberFormat::cleanup() {
    setFormatSettings(m_saved);
}

// In a mask ',' asks for grouping and '.' marks the decimals, whatever the settings; the
// characters printed come from the settings. A '0' after the point is a decimal that is always
// shown, a '#' one that is shown when needed.
void TestNumberFormat::formatFloat_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("brazilian");
    QTest::addColumn<QString>("american");

    const QString qty = QStringLiteral("#,##0.000000");
    QTest::newRow("qty 2.5") << qty << 2.5 << "2,500000"
                             << "2.500000";
    QTest::newRow("qty 1234.5") << qty << 1234.5 << "1.234,500000"
                                << "1,234.500000";
    // Six decimals are kept and the seventh, a 7, rounds up: .1234567 becomes .123457.
    QTest::newRow("qty negative, rounded") << qty << -1234567.1234567 << "-1.234.567,123457"
                                           << "-1,234,567.123457";
    QTest::newRow("qty half up") << qty << 0.0000005 << "0,000001"
                                 << "0.000001";
    // The minus is decided after rounding: -0.0000004 has six zero decimals left, so no sign is
    // shown.
    QTest::newRow("qty negative rounds to zero") << qty << -0.0000004 << "0,000000"
                                                 << "0.000000";

    const QString cost = QStringLiteral("#,##0.00");
    QTest::newRow("cost 22") << cost << 22.0 << "22,00"
                             << "22.00";
    QTest::newRow("cost 1234.5") << cost << 1234.5 << "1.234,50"
                                 << "1,234.50";
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 follows the decimal digits as written. The same holds for 1.005
    // below.
    QTest::newRow("cost half away from zero") << cost << 2.675 << "2,68"
                                              << "2.68";
    QTest::newRow("cost negative half away from zero") << cost << -2.675 << "-2,68"
                                                       << "-2.68";
    QTest::newRow("cost 1.005") << cost << 1.005 << "1,01"
                                << "1.01";
    // Rounding carries through all the nines and adds a fourth integer digit, so grouping has to
    // be applied to the rounded number: 999.995 becomes 1000.00, then 1.000,00.
    QTest::newRow("cost carry into thousands") << cost << 999.995 << "1.000,00"
                                               << "1,000.00";
    QTest::newRow("cost negative zero") << cost << -0.004 << "0,00"
                                        << "0.00";
    // This double carries a sign bit although it equals zero, and the sign must not reach the
    // text.
    QTest::newRow("cost -0.0") << cost << -0.0 << "0,00"
                               << "0.00";
    // The fraction .125 is exact in binary, so this is a true tie: half away from zero gives .13,
    // where half to even would give .12.
    QTest::newRow("cost billions") << cost << 1234567890.125 << "1.234.567.890,13"
                                   << "1,234,567,890.13";

    // Two decimals are fixed and two optional: 10.5 is filled up to 10.50, 10.123 shows three
    // decimals, and 10.12345 is rounded at the fourth to 10.1235.
    const QString price = QStringLiteral("#,##0.00##");
    QTest::newRow("price whole") << price << 10.0 << "10,00"
                                 << "10.00";
    QTest::newRow("price one decimal") << price << 10.5 << "10,50"
                                       << "10.50";
    QTest::newRow("price three decimals") << price << 10.123 << "10,123"
                                          << "10.123";
    QTest::newRow("price rounded to four") << price << 10.12345 << "10,1235"
                                           << "10.1235";
    QTest::newRow("price thousands") << price << 1234.1 << "1.234,10"
                                     << "1,234.10";

    // With optional decimals alone, the decimal separator disappears too when none are left.
    const QString stock = QStringLiteral("#,##0.###");
    QTest::newRow("stock whole, no point") << stock << 1234.0 << "1.234"
                                           << "1,234";
    QTest::newRow("stock fraction") << stock << 0.5 << "0,5"
                                    << "0.5";
    QTest::newRow("stock rounded up") << stock << 2.0005 << "2,001"
                                      << "2.001";
    // Rounded to three decimals this is 2.000. The zeros are dropped after rounding, and the
    // separator goes with them.
    QTest::newRow("stock rounded down to whole") << stock << 2.0004 << "2"
                                                 << "2";
    QTest::newRow("stock negative") << stock << -1.25 << "-1,25"
                                    << "-1.25";
    QTest::newRow("stock zero") << stock << 0.0 << "0"
                                << "0";

    const QString balance = QStringLiteral("#,##0.####");
    QTest::newRow("balance rounded") << balance << 12.34567 << "12,3457"
                                     << "12.3457";
    QTest::newRow("balance whole") << balance << -3.0 << "-3"
                                   << "-3";

    // The blank after the digits is literal text of the mask and is copied to the result.
    QTest::newRow("report qty, trailing blank") << "#,##0.00000 " << -2.5 << "-2,50000 "
                                                << "-2.50000 ";
    QTest::newRow("report qty zero") << "#,##0.00000 " << 0.0 << "0,00000 "
                                     << "0.00000 ";
    QTest::newRow("report unit") << "#,##0 " << 1234.0 << "1.234 "
                                 << "1,234 ";
    QTest::newRow("report unit rounded") << "#,##0 " << 1234.5 << "1.235 "
                                         << "1,235 ";
    QTest::newRow("report unit millions") << "#,##0 " << 1000000.0 << "1.000.000 "
                                          << "1,000,000 ";
    QTest::newRow("report unit negative zero") << "#,##0 " << -0.4 << "0 "
                                               << "0 ";
    QTest::newRow("report input qty") << "#,##0.000 " << 1.0005 << "1,001 "
                                      << "1.001 ";
    QTest::newRow("report percentage") << "#,##0.00 " << 33.333 << "33,33 "
                                       << "33.33 ";
    // Halves go away from zero for negative values too: -1234.5 becomes -1235, not -1234.
    QTest::newRow("whole, negative half") << "#,##0" << -1234.5 << "-1.235"
                                          << "-1,235";
    // The leading text comes from the mask and not from the settings' currency text, so it stays
    // "R$ " in the American style.
    QTest::newRow("leading literal") << "R$ #,##0.00" << 5.0 << "R$ 5,00"
                                     << "R$ 5.00";
    // Without a ',' in the mask no grouping takes place, even though the settings have a thousands
    // separator.
    QTest::newRow("no grouping") << "0.00" << 1234.5 << "1234,50"
                                 << "1234.50";
}

void TestNumberFormat::formatFloat() {
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, brazilian);
    QFETCH(QString, american);
    // QFETCH has declared locals named brazilian and american, which hide the functions; the
    // leading :: reaches those. plat:: is needed because the slot has the same name as the
    // function under test.
    QCOMPARE(plat::formatFloat(mask, value, ::brazilian()), brazilian);
    QCOMPARE(plat::formatFloat(mask, value, ::american()), american);
}

// The format is '%', an optional width, an optional point with the number of decimals, and 'n'.
// The width is a minimum filled with blanks on the left, and grouping is always applied.
void TestNumberFormat::formatNumber_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("brazilian");
    QTest::addColumn<QString>("american");

    // The result "2,500000" has exactly 8 characters, so nothing is padded.
    QTest::newRow("quantity total") << "%8.6n" << 2.5 << "2,500000"
                                    << "2.500000";
    // "22,00" has 5 characters, so 3 blanks bring it to the width of 8.
    QTest::newRow("cost total, padded") << "%8.2n" << 22.0 << "   22,00"
                                        << "   22.00";
    // Twelve characters in a width of 8: a longer result is kept whole, not cut.
    QTest::newRow("quantity total, thousands") << "%8.6n" << 1234.5 << "1.234,500000"
                                               << "1,234.500000";
    QTest::newRow("cost total, thousands") << "%8.2n" << 1234.5 << "1.234,50"
                                           << "1,234.50";
    QTest::newRow("quantity total zero") << "%8.6n" << 0.0 << "0,000000"
                                         << "0.000000";
    QTest::newRow("cost total zero") << "%8.2n" << 0.0 << "    0,00"
                                     << "    0.00";
    QTest::newRow("quantity total negative") << "%8.6n" << -2.5 << "-2,500000"
                                             << "-2.500000";
    // The minus counts towards the width and stays next to the digits: 6 characters and 2 blanks.
    QTest::newRow("cost total negative, padded") << "%8.2n" << -22.0 << "  -22,00"
                                                 << "  -22.00";
    QTest::newRow("cost total rounded") << "%8.2n" << 2.675 << "    2,68"
                                        << "    2.68";
    QTest::newRow("cost total negative rounds to zero") << "%8.2n" << -0.004 << "    0,00"
                                                        << "    0.00";
    // Without a precision two decimals are shown, and without a width there is no padding.
    QTest::newRow("report amount") << "%n" << 1234.5 << "1.234,50"
                                   << "1,234.50";
    QTest::newRow("report amount negative") << "%n" << -1234.567 << "-1.234,57"
                                            << "-1,234.57";
    QTest::newRow("report amount half up") << "%n" << 0.005 << "0,01"
                                           << "0.01";
    QTest::newRow("report amount millions") << "%n" << 1234567.891 << "1.234.567,89"
                                            << "1,234,567.89";
    QTest::newRow("report amount zero") << "%n" << 0.0 << "0,00"
                                        << "0.00";
    // Zero decimals also drop the separator. The tie goes away from zero to 3, where printf-style
    // half to even would give 2.
    QTest::newRow("no decimals") << "%.0n" << 2.5 << "3"
                                 << "3";
    QTest::newRow("width only") << "%6n" << 1.0 << "  1,00"
                                << "  1.00";
}

void TestNumberFormat::formatNumber() {
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, brazilian);
    QFETCH(QString, american);
    QCOMPARE(plat::formatNumber(format, value, ::brazilian()), brazilian);
    QCOMPARE(plat::formatNumber(format, value, ::american()), american);
}

// The syntax is narrower than printf's: conversions other than 'n' and a '-' for left alignment
// are errors, not ignored.
void TestNumberFormat::formatNumberInvalid_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("empty") << "";
    QTest::newRow("other conversion") << "%8.2f";
    QTest::newRow("no percent sign") << "8.2n";
    QTest::newRow("letters in width") << "%x.2n";
    QTest::newRow("sign in width") << "%-8.2n";
    QTest::newRow("two points") << "%8.2.1n";
}

void TestNumberFormat::formatNumberInvalid() {
    QFETCH(QString, format);
    try {
        plat::formatNumber(format, 1.0, brazilian());
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        // A single arg() call replaces %1 in the template and does not scan the inserted text
        // again, so a format such as "%8.2f" appears in the message unchanged.
        QCOMPARE(e.message(),
                 QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    }
}

// formatCurrency is called with the value alone, so a row carries a flag that selects which
// settings to install first.
void TestNumberFormat::formatCurrency_data() {
    QTest::addColumn<bool>("isBrazilian");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands") << true << 1234.5 << "R$ 1.234,50";
    // The minus goes before the currency text, not between it and the digits.
    QTest::newRow("negative") << true << -1.0 << "-R$ 1,00";
    QTest::newRow("zero") << true << 0.0 << "R$ 0,00";
    // -0.001 rounds to 0.00 at two decimals, and the sign is dropped as in the other formats.
    QTest::newRow("negative rounds to zero") << true << -0.001 << "R$ 0,00";
    QTest::newRow("rounded") << true << 10.125 << "R$ 10,13";
    QTest::newRow("other separators") << false << -1234.5 << "-$ 1,234.50";
}

void TestNumberFormat::formatCurrency() {
    QFETCH(bool, isBrazilian);
    QFETCH(double, value);
    QFETCH(QString, expected);
    setFormatSettings(isBrazilian ? brazilian() : american());
    QCOMPARE(plat::formatCurrency(value), expected);
}

// Makes the same calls before and after a switch of settings. A result or separator remembered
// from the first style would fail the second half.
void TestNumberFormat::currentSettingsApply() {
    setFormatSettings(brazilian());
    QCOMPARE(formatSettings().decimalSeparator, QChar(u','));
    QCOMPARE(plat::formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    QCOMPARE(plat::formatNumber(QStringLiteral("%8.2n"), 22.0), QStringLiteral("   22,00"));
    setFormatSettings(american());
    QCOMPARE(plat::formatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    QCOMPARE(plat::formatNumber(QStringLiteral("%8.2n"), 22.0), QStringLiteral("   22.00"));
}

void TestNumberFormat::machineNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("negative fraction") << -0.1 << "-0.1";
    QTest::newRow("whole") << 22.0 << "22";
    QTest::newRow("no thousands separator") << 1234567.125 << "1234567.125";
    // The sum is not the double nearest to 0.3, so it takes 17 digits to write a text that reads
    // back as the same value.
    QTest::newRow("full precision") << 0.1 + 0.2 << "0.30000000000000004";
    // Large values may come out in exponent form, so a reader of machine text has to accept it.
    QTest::newRow("large") << 1e20 << "1e+20";
}

void TestNumberFormat::machineNumber() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    setFormatSettings(brazilian()); // display settings do not reach machine text
    QCOMPARE(plat::machineNumber(value), expected);
}

// Both must raise an error instead of giving words such as "nan" or "inf", which are not numbers a
// reader could parse as digits.
void TestNumberFormat::machineNumberRefusesNonFinite() {
    QVERIFY_THROWS_EXCEPTION(EConvertError, plat::machineNumber(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY_THROWS_EXCEPTION(EConvertError, plat::machineNumber(std::numeric_limits<double>::infinity()));
}

// Under the C locale the defaults apply; reading the system settings never changes the
// process's C locale.
void TestNumberFormat::fromSystemLeavesGlobalLocale() {
    // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the
    // machine. Setting it alters the environment, not the current C locale.
    qputenv("LC_ALL", "C.UTF-8");
    // With nullptr setlocale() just reports the current locale. The text is copied because a later
    // call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const FormatSettings system = FormatSettings::fromSystem();
    QCOMPARE(std::string(std::setlocale(LC_ALL, nullptr)), before);
    // The C locale has an empty thousands separator and currency symbol, so the ',' and '$'
    // expected below have to come from the defaults.
    QCOMPARE(system.decimalSeparator, QChar(u'.'));
    QCOMPARE(system.thousandSeparator, QChar(u','));
    QCOMPARE(system.currencyString, QStringLiteral("$"));
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
