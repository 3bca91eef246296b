/*
 * Checks the conversions between text and numbers: text to int, text to double, and 64-bit integer
 * to text. Qt Test runs a slot once for each row of the table built by the slot of the same name
 * plus _data. Accepted and refused texts have separate tables, because a refused text is judged by
 * the message of the EConvertError it raises. The float tables hand their separators over as an
 * argument, while strToFloatUsesCurrentSettings replaces the process-wide settings and puts them
 * back at its end.
 */
#include "platform/text/Convert.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

#include <QTest>

using namespace plat;

class TestConvert : public QObject {
    Q_OBJECT

private slots:
    void strToIntValid_data();
    void strToIntValid();
    void strToIntInvalid_data();
    void strToIntInvalid();
    void strToFloatValid_data();
    void strToFloatValid();
    void strToFloatInvalid_data();
    void strToFloatInvalid();
    void strToFloatUsesCurrentSettings();
    void intToStr_data();
    void intToStr();
};

namespace {

// Keeps the two separators apart: a decimal ',' gets '.' for thousands, and any other decimal gets
// ','. The remaining settings keep their defaults.
FormatSettings withDecimal(QChar decimal) {
    FormatSettings settings;
    settings.decimalSeparator = decimal;
    settings.thousandSeparator = decimal == u',' ? u'.' : u',';
    return settings;
}

} // namespace

void TestConvert::strToIntValid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("blanks around") << " \t42 " << 42;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    // The column holds int and Qt Test checks the type of each streamed value, so the long long is
    // cast. The value is the lowest 32-bit int, so the cast loses nothing.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("dollar hex") << "$FF" << 255;
    QTest::newRow("0x hex, lower case") << "0x1f" << 31;
    // The sign stands before the prefix: -(1 * 16 + 0) = -16.
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("largest hex") << "$7FFFFFFF" << 2147483647;
}

void TestConvert::strToIntValid() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(strToInt(text), expected);
}

void TestConvert::strToIntInvalid_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("sign only") << "-";
    QTest::newRow("above range") << "2147483648";
    QTest::newRow("below range") << "-2147483649";
    QTest::newRow("far above range") << "99999999999999999999";
    // Hex 80000000 is 2147483648, one above the largest int. It must be refused, not wrapped round
    // to -2147483648.
    QTest::newRow("hex above range") << "$80000000";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("trailing letter, blanks kept in message") << " 12a ";
    QTest::newRow("blank inside") << "4 2";
    QTest::newRow("hex digit without prefix") << "FF";
    QTest::newRow("prefix only") << "$";
    QTest::newRow("0x only") << "0x";
    // Arabic-Indic digits one and two. QChar::isDigit() accepts them, so a check built on it alone
    // would let them through.
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662");
}

void TestConvert::strToIntInvalid() {
    QFETCH(QString, text);
    try {
        strToInt(text);
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        // The message quotes the text as passed in, so " 12a " keeps the outer blanks that a valid
        // number may have.
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TestConvert::strToFloatValid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<double>("expected");
    // The separator is wrapped in QChar because a bare u',' is a char16_t, which does not match
    // the column's type.
    QTest::newRow("comma decimal") << "2,5" << QChar(u',') << 2.5;
    QTest::newRow("point decimal") << "2.5" << QChar(u'.') << 2.5;
    QTest::newRow("negative with blanks") << " -0,5 " << QChar(u',') << -0.5;
    QTest::newRow("plus sign") << "+3,25" << QChar(u',') << 3.25;
    QTest::newRow("integer") << "1234" << QChar(u',') << 1234.0;
    QTest::newRow("no integer digits") << ",5" << QChar(u',') << 0.5;
    QTest::newRow("no decimals after the separator") << "5," << QChar(u',') << 5.0;
    QTest::newRow("exponent") << "1e3" << QChar(u',') << 1000.0;
    QTest::newRow("negative exponent") << "1,5E-2" << QChar(u',') << 0.015;
}

void TestConvert::strToFloatValid() {
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a small relative tolerance, so a last-bit difference in a
    // value such as 0.015 does not fail the row.
    QCOMPARE(strToFloat(text, withDecimal(decimal)), expected);
}

void TestConvert::strToFloatInvalid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::newRow("empty") << "" << QChar(u',');
    QTest::newRow("point when the separator is a comma") << "2.5" << QChar(u',');
    QTest::newRow("comma when the separator is a point") << "2,5" << QChar(u'.');
    // withDecimal(',') makes '.' the thousands separator, yet grouped input is still an error:
    // grouping belongs to output alone.
    QTest::newRow("thousands separator") << "1.234,5" << QChar(u',');
    QTest::newRow("separator only") << "," << QChar(u',');
    QTest::newRow("exponent without digits") << "1e" << QChar(u',');
    QTest::newRow("exponent only") << "e5" << QChar(u',');
    QTest::newRow("letters") << "abc" << QChar(u',');
    QTest::newRow("blank inside") << "1 5" << QChar(u',');
    // The largest double is about 1.8e308, so this must raise an error rather than return
    // infinity.
    QTest::newRow("overflow") << "1e400" << QChar(u',');
    QTest::newRow("infinity") << "inf" << QChar(u'.');
    QTest::newRow("not a number") << "nan" << QChar(u'.');
}

void TestConvert::strToFloatInvalid() {
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    try {
        strToFloat(text, withDecimal(decimal));
        QFAIL("no error raised");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

// The overload without settings must look them up at each call: "2.5" is refused while the decimal
// is a comma and accepted once it is a point.
void TestConvert::strToFloatUsesCurrentSettings() {
    const FormatSettings saved = formatSettings();
    setFormatSettings(withDecimal(u','));
    QCOMPARE(strToFloat(QStringLiteral("2,5")), 2.5);
    QVERIFY_THROWS_EXCEPTION(EConvertError, strToFloat(QStringLiteral("2.5")));
    setFormatSettings(withDecimal(u'.'));
    QCOMPARE(strToFloat(QStringLiteral("2.5")), 2.5);
    setFormatSettings(saved);
}

void TestConvert::intToStr_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("negative") << qint64(-15) << "-15";
    QTest::newRow("no separators") << qint64(1234567) << "1234567";
    // Below the 32-bit minimum of -2147483648, so the value has to stay 64 bits wide all the way.
    QTest::newRow("beyond 32 bits") << qint64(-9000000000) << "-9000000000";
}

void TestConvert::intToStr() {
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    // Inside the class the plain name finds this slot and hides the function of the same name,
    // hence the plat:: prefix.
    QCOMPARE(plat::intToStr(value), expected);
}

// Provides a main with a QCoreApplication, so no display is needed. The .moc include has to follow
// the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
