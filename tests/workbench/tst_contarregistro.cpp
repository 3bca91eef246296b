/*
 * Checks the zero-padded text that a TContarRegistro gives for a number and a minimum width,
 * whichever of the two is set first, and that assigning the text directly has no effect.
 */
#include "workbench/ContarRegistro.h"

#include <QtTest>

class TestContarRegistro : public QObject {
    Q_OBJECT
private slots:
    void formats_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << 42 << 5 << "00042";
        QTest::newRow("zero") << 0 << 5 << "00000";
        QTest::newRow("never cut") << 123456 << 5 << "123456";
        QTest::newRow("width 0") << 42 << 0 << "42";
        QTest::newRow("negative width") << 42 << -3 << "42";
        // The sign counts toward the width and the zeros go before it: "-5" fills two of five
        // places, so three zeros precede it.
        QTest::newRow("minus sign padded") << -5 << 5 << "000-5";
        QTest::newRow("product code") << 1235 << 7 << "0001235";
    }
    void formats() {
        QFETCH(int, number);
        QFETCH(int, width);
        QFETCH(QString, expected);
        TContarRegistro widthFirst;
        widthFirst.setCasasDecimais(width);
        widthFirst.setAnterior(number);
        QCOMPARE(widthFirst.Novo(), expected);
        // Setting the width last must rebuild text already made from the number.
        TContarRegistro numberFirst;
        numberFirst.setAnterior(number);
        numberFirst.setCasasDecimais(width);
        QCOMPARE(numberFirst.Novo(), expected);
        numberFirst.setCasasDecimais(width); // the same value again changes nothing
        QCOMPARE(numberFirst.Novo(), expected);
    }
    void freshAndAssigned() {
        TContarRegistro c;
        // Until a number is set the text is empty, not "0", even after an assignment.
        QCOMPARE(c.Novo(), QString());
        c.setNovo(QStringLiteral("99"));
        QCOMPARE(c.Novo(), QString());
        c.setAnterior(7);
        c.setNovo(QStringLiteral("99"));
        // No width was set, so 7 comes out unpadded.
        QCOMPARE(c.Novo(), QStringLiteral("7"));
    }
};

QTEST_APPLESS_MAIN(TestContarRegistro)
#include "tst_contarregistro.moc"
