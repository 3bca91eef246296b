// Texts cut to a field's size at whole characters.
#include "platform/text/TextSize.h"

#include <QTest>

using namespace plat;

namespace {

const QString emoji = QStringLiteral("\U0001F600"); // two UTF-16 units

} // namespace

// Sizes here count whole characters, whereas QString's own length counts UTF-16 units. The emoji
// rows tell the two apart, as an emoji is one character but two units.
class TestTextSize : public QObject {
    Q_OBJECT

private slots:
    void cutToSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("cut");
        QTest::newRow("shorter") << "abc" << 5 << "abc";
        QTest::newRow("longer") << "1234567" << 5 << "12345";
        // Each letter takes two bytes in UTF-8, so a limit counted in bytes would stop after 25 of
        // them instead of 50.
        QTest::newRow("accents stay one character each")
            << QString("ç").repeated(60) << 50 << QString("ç").repeated(50);
        // 49 + 1 = 50 characters but 51 units, so nothing may be cut.
        QTest::newRow("49 letters and an emoji fit 50")
            << QString("a").repeated(49) + emoji << 50 << QString("a").repeated(49) + emoji;
        QTest::newRow("an emoji beyond the size goes whole")
            << QString("a").repeated(50) + emoji << 50 << QString("a").repeated(50);
        QTest::newRow("emoji only") << emoji.repeated(51) << 50 << emoji.repeated(50);
        // Cutting after four units would split the emoji's surrogate pair.
        QTest::newRow("emoji across the units' limit") << "abc" + emoji + "de" << 4 << "abc" + emoji;
    }
    void cutToSize() {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QString, cut);
        QCOMPARE(plat::cutToSize(text, size), cut);
        QVERIFY(plat::characterCount(plat::cutToSize(text, size)) <= size);
        // Half a pair cannot be encoded in UTF-8 and would come back as a different character.
        QCOMPARE(QString::fromUtf8(plat::cutToSize(text, size).toUtf8()), cut); // valid UTF-8
    }

    void characterCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("accents") << "ação" << 4;
        QTest::newRow("emoji") << "a" + emoji + "b" << 3;
        // A surrogate without its partner counts as one character.
        QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + "x" << 2;
    }
    void characterCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(plat::characterCount(text), qsizetype(count));
    }
};

QTEST_MAIN(TestTextSize)
#include "tst_textsize.moc"
