// Machine number text under a process whose C locale uses a decimal comma: the
// application object sets the C locale from the environment on Unix, so the
// environment is set to such a locale before the application object is built.
#include "platform/text/Convert.h"
#include "platform/text/NumberFormat.h"

#include <QCoreApplication>
#include <QTest>

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <string>

using namespace plat;

namespace {

// The first installed locale whose decimal separator is a comma; empty when none is.
QByteArray commaLocale() {
    static const char* const candidates[] = {"pt_BR.UTF-8", "pt_BR.utf8",  "de_DE.UTF-8", "de_DE.utf8",
                                             "fr_FR.UTF-8", "fr_FR.utf8",  "es_ES.UTF-8", "es_ES.utf8",
                                             "it_IT.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8", "pt_BR",
                                             "de_DE"};
    for (const char* name : candidates) {
        const locale_t candidate = newlocale(LC_ALL_MASK, name, locale_t(nullptr));
        if (candidate == locale_t(nullptr))
            continue;
        const bool comma = qstrcmp(nl_langinfo_l(RADIXCHAR, candidate), ",") == 0;
        freelocale(candidate);
        if (comma)
            return name;
    }
    return {};
}

QByteArray g_commaLocale;

} // namespace

class TestLocale : public QObject {
    Q_OBJECT

private slots:
    void machineNumberUnderCommaLocale();
};

void TestLocale::machineNumberUnderCommaLocale() {
    if (g_commaLocale.isEmpty())
        QSKIP("no locale with a decimal comma is installed");
    // The application object has switched the C locale to the environment's.
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));

    QCOMPARE(machineNumber(2.5), QStringLiteral("2.5"));
    QCOMPARE(machineNumber(-1234.125), QStringLiteral("-1234.125"));

    FormatSettings point;
    point.decimalSeparator = u'.';
    QCOMPARE(strToFloat(QStringLiteral("2.5"), point), 2.5);
    QCOMPARE(formatFloat(QStringLiteral("#,##0.00"), 1234.5, point), QStringLiteral("1,234.50"));

    const std::string before = std::setlocale(LC_ALL, nullptr);
    QCOMPARE(FormatSettings::fromSystem().decimalSeparator, QChar(u','));
    QCOMPARE(std::string(std::setlocale(LC_ALL, nullptr)), before);
}

int main(int argc, char** argv) {
    g_commaLocale = commaLocale();
    qputenv("LC_ALL", g_commaLocale.isEmpty() ? QByteArray("C.UTF-8") : g_commaLocale);
    QCoreApplication app(argc, argv);
    TestLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
