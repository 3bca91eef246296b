// The key index over a row store: keyed searches among the rows read, as they grow.
#include "platform/data/KeyIndex.h"
#include "platform/data/RowStore.h"

#include <QHash>
#include <QtTest>

using namespace plat;

class TstKeyIndex : public QObject {
    Q_OBJECT

private slots:
    void findsTheFirstRowOfAKey_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        // Rows: (P1, 1), (P2, null), (null, 3), (P1, 4), (Ação 😀, 5), (p1, 1)
        QTest::newRow("first of equal keys") << 0 << "P1" << 0;
        QTest::newRow("letter case counts") << 0 << "p1" << 5;
        QTest::newRow("accents and a non-BMP character") << 0 << QStringLiteral("Ação 😀") << 4;
        QTest::newRow("missing") << 0 << "P3" << -1;
        QTest::newRow("prefix of a key") << 0 << "P" << -1;
        QTest::newRow("empty text is no key") << 0 << "" << -1;
        QTest::newRow("whole-number column by its text") << 1 << "4" << 3;
        QTest::newRow("whole-number column, first of equal") << 1 << "1" << 0;
        QTest::newRow("null number is no key") << 1 << "" << -1;
    }
    void findsTheFirstRowOfAKey() {
        QFETCH(int, column);
        QFETCH(QString, key);
        QFETCH(int, row);
        RowStore store({TFieldType::String, TFieldType::Integer});
        const QVariant null;
        store.append({QStringLiteral("P1"), 1});
        store.append({QStringLiteral("P2"), null});
        store.append({null, 3});
        store.append({QStringLiteral("P1"), 4});
        store.append({QStringLiteral("Ação 😀"), 5});
        store.append({QStringLiteral("p1"), 1});
        KeyIndex index(column);
        index.update(store);
        QCOMPARE(index.find(store, key), row);
    }

    // Rows indexed a batch at a time, far past the first table size, with keys repeated
    // across batches: every key gives its first row, as a plain hash built at once does.
    void growsWithTheRowsRead() {
        RowStore store({TFieldType::String});
        KeyIndex index(0);
        QHash<QString, int> expected;
        QCOMPARE(index.find(store, QStringLiteral("K0")), -1);
        for (int batch = 0; batch < 40; ++batch) {
            for (int i = 0; i < 256; ++i) {
                const int row = store.size();
                const QString key = QStringLiteral("K%1").arg((row * 7) % 6000);
                store.append({key});
                if (!expected.contains(key))
                    expected.insert(key, row);
            }
            index.update(store);
            QCOMPARE(index.find(store, QStringLiteral("K%1").arg((store.size() - 1) * 7 % 6000)),
                     expected.value(QStringLiteral("K%1").arg((store.size() - 1) * 7 % 6000)));
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(index.find(store, it.key()), it.value());
        QCOMPARE(index.find(store, QStringLiteral("K6000")), -1);
    }
};

QTEST_GUILESS_MAIN(TstKeyIndex)
#include "tst_keyindex.moc"
