// The row store: values as packed, and the rows kept right while rows are replaced,
// removed and moved in, far past the point where the store packs its rows again.
#include "platform/data/RowStore.h"

#include <QDateTime>
#include <QtTest>
#include <random>

using namespace plat;

namespace {

// The store and compareRows both use this list, so a column's type has to match what rowOf puts in
// the same position.
const std::vector<TFieldType> kTypes{TFieldType::String, TFieldType::Integer, TFieldType::Currency,
                                     TFieldType::DateTime, TFieldType::String};

// The same n gives the same row each time, so the tests call it once for the store and once for
// the list. The last text varies in length from 0 to 499 characters and is null when n divides by
// 3: n = 7 gives seven x's, n = 9 gives null, n = 500 gives empty text.
std::vector<QVariant> rowOf(int n) {
    const QVariant null;
    return {QStringLiteral("Texto %1 ção 😀").arg(n), n, n * 0.25,
            QDateTime(QDate(2020, 1, 1).addDays(n % 900), QTime(n % 24, 30)),
            n % 3 ? QVariant(QString(n % 500, QLatin1Char('x'))) : null};
}

// The sizes are compared first, and a failed QCOMPARE leaves the function, so the loops never
// index past the end of expected. Expected values pass through normalised because the store gives
// back its own form, such as no value for empty text.
void compareRows(const RowStore& store, const std::vector<std::vector<QVariant>>& expected) {
    QCOMPARE(store.size(), int(expected.size()));
    for (int row = 0; row < store.size(); ++row)
        for (int column = 0; column < store.columnCount(); ++column)
            QCOMPARE(store.value(row, column),
                     RowStore::normalised(kTypes[size_t(column)], expected[size_t(row)][size_t(column)]));
}

} // namespace

class TstRowStore : public QObject {
    Q_OBJECT

private slots:
    void packsValuesAsTheColumnsHoldThem_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        // The types travel as int in the data table and are cast back to TFieldType in the test.
        const auto text = int(TFieldType::String);
        const auto whole = int(TFieldType::Integer);
        const auto money = int(TFieldType::Currency);
        const auto when = int(TFieldType::DateTime);
        const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0, 5));
        QTest::newRow("text") << text << QVariant(QStringLiteral("Ação")) << QVariant(QStringLiteral("Ação"));
        QTest::newRow("empty text is no value") << text << QVariant(QString()) << QVariant();
        QTest::newRow("null text") << text << QVariant(QMetaType::fromType<QString>()) << QVariant();
        QTest::newRow("number in a text column") << text << QVariant(42) << QVariant(QStringLiteral("42"));
        QTest::newRow("whole number from a 64-bit value") << whole << QVariant(qlonglong(7)) << QVariant(7);
        QTest::newRow("money from a text") << money << QVariant(QStringLiteral("2.5")) << QVariant(2.5);
        QTest::newRow("date-time from its SQLite text")
            << when << QVariant(QStringLiteral("2024-02-29 12:00:05")) << QVariant(noon);
        QTest::newRow("date-time") << when << QVariant(noon) << QVariant(noon);
        QTest::newRow("date-time from a date alone") << when << QVariant(QStringLiteral("2024-02-29"))
                                                     << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        QTest::newRow("unreadable date-time") << when << QVariant(QStringLiteral("amanhã")) << QVariant();
    }
    void packsValuesAsTheColumnsHoldThem() {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        // The value goes in beside a text, so that its slot is not the row's only one.
        RowStore store({TFieldType(type), TFieldType::String});
        store.append({value, QStringLiteral("fim")});
        QCOMPARE(store.value(0, 0), stored);
        // An invalid QVariant in the stored column stands for null, so isNull and value must
        // agree.
        QCOMPARE(store.isNull(0, 0), !stored.isValid());
        QCOMPARE(store.value(0, 1), QVariant(QStringLiteral("fim")));
    }

    // Random replacements, removals, insertions and rows moved in from another store,
    // checked against a plain list after every step of a thousand.
    void keepsEveryRowThroughEdits() {
        RowStore store(kTypes);
        std::vector<std::vector<QVariant>> expected;
        for (int n = 0; n < 3000; ++n) {
            store.append(rowOf(n));
            expected.push_back(rowOf(n));
        }
        // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
        std::mt19937 random(7);
        int next = 3000;
        for (int step = 0; step < 20000; ++step) {
            // Taken modulo the current size, the position is valid for all three edits, and an
            // insertion never lands after the last row.
            const int at = int(random() % expected.size());
            switch (random() % 4) {
            case 0:
            case 1:
                store.replace(at, rowOf(next));
                // Only the second call advances next, so the store and the list receive the same
                // row.
                expected[size_t(at)] = rowOf(next++);
                break;
            case 2:
                store.erase(at);
                expected.erase(expected.begin() + at);
                break;
            default:
                store.insert(at, rowOf(next));
                expected.insert(expected.begin() + at, rowOf(next++));
                break;
            }
            if (step % 1000 == 0) {
                RowStore earlier(kTypes);
                for (int k = 0; k < 50; ++k)
                    earlier.append(rowOf(next + k));
                store.insertRows(0, earlier, true);
                // Each row goes in at the front, so the list expects the moved rows reversed: with
                // next = 5000, row 0 is rowOf(5049) and row 49 is rowOf(5000).
                for (int k = 0; k < 50; ++k)
                    expected.insert(expected.begin(), rowOf(next + k));
                next += 50;
                // The move must leave the source store empty.
                QCOMPARE(earlier.size(), 0);
                compareRows(store, expected);
            }
        }
        // Covers the edits after step 19000, the last one checked inside the loop.
        compareRows(store, expected);
        // Packing again keeps the unused part below the rows in use.
        QVERIFY(store.overheadBytes() < 2 * size_t(store.size()) * 1000);
        // A cleared store keeps its columns and takes rows again from position 0.
        store.clear();
        QCOMPARE(store.size(), 0);
        store.append(rowOf(1));
        compareRows(store, {rowOf(1)});
    }
};

QTEST_GUILESS_MAIN(TstRowStore)
#include "tst_rowstore.moc"
