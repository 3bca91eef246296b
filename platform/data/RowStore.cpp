/*
 * Packs rows of variants into raw bytes and unpacks single values on demand. pack() sizes a row,
 * takes its bytes from allocate() and writes bitmap, slots and texts; m_rows holds the row
 * pointers in display order, so inserting or reordering rows moves pointers and not row data.
 * Replaced and erased rows go through release(), which adds to m_unused, and compactIfWasteful()
 * later copies the live rows into fresh blocks. Row pointers and text views therefore last only
 * until the next packing or clear(). Row and column numbers are used unchecked, so callers must
 * keep them in range.
 */
#include "platform/data/RowStore.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace plat {

namespace {

bool isText(TFieldType type) {
    return type == TFieldType::String;
}
bool isWhole(TFieldType type) {
    return type == TFieldType::Integer || type == TFieldType::AutoInc;
}

// "yyyy-MM-dd hh:mm:ss" (or the date alone) read without the general parser.
bool fastDateTime(const QString& t, QDate& dateOut, QTime& timeOut) {
    // Indexes t without a bounds check, so the caller has to test the length first.
    auto digits = [&](int from, int count, int& out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const ushort c = t[i].unicode();
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    // The length test comes first, because the tests after it index up to position 9 and && and ||
    // stop at the first one that decides.
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || !digits(0, 4, y) ||
        !digits(5, 2, mo) || !digits(8, 2, d))
        return false;
    if (t.size() == 19) {
        if ((t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || t[13] != QLatin1Char(':') ||
            t[16] != QLatin1Char(':') || !digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, se))
            return false;
    } else if (t.size() != 10) {
        return false;
    }
    dateOut = QDate(y, mo, d);
    timeOut = QTime(h, mi, se);
    // The digits may still form no real date: "2024-02-30" passes the checks above and fails here,
    // and the callers then try the general parser.
    return dateOut.isValid() && timeOut.isValid();
}

// Tries the cheap routes first: a date-time as it is, then the fixed text layout, then a date
// taken at the start of its day. The general parser gets what remains, and an invalid result tells
// the caller that the value could not be read.
QDateTime toDateTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QString) {
        QDate date;
        QTime time;
        if (fastDateTime(*static_cast<const QString*>(value.constData()), date, time))
            return QDateTime(date, time);
    }
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // Reached for instance by "2024-05-06 07:08:09.250", whose 23 characters the fast reader turns
    // down. The blank at position 10 becomes the T that ISO 8601 puts between date and time.
    QString text = value.toString().trimmed();
    if (text.size() > 10 && text[10] == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime result = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!result.isValid())
        result = QDateTime::fromString(text, Qt::ISODate);
    if (!result.isValid() && text.size() == 10)
        result = QDate::fromString(text, Qt::ISODate).startOfDay();
    return result;
}

// Date-times are kept as wall-clock values: milliseconds since 1970-01-01 00:00 of the
// same clock reading, with no time zone involved.
constexpr qint64 kEpochJulianDay = 2440588;
constexpr qint64 kDayMSecs = 86400000;

qint64 wallClockMSecs(const QDate& date, const QTime& time) {
    // For 1970-01-02 00:00:01 this gives (2440589 - 2440588) * 86400000 + 1000 = 86401000. Earlier
    // dates give negative numbers, which value() has to undo.
    return (date.toJulianDay() - kEpochJulianDay) * kDayMSecs + time.msecsSinceStartOfDay();
}

qint64 wallClockMSecs(const QDateTime& value) {
    return wallClockMSecs(value.date(), value.time());
}

// Text in the fixed layout goes straight to milliseconds without a QDateTime in between, which is
// quicker and keeps local clock changes out of it. On false `ms` is not set.
bool wallClock(const QVariant& value, qint64& ms) {
    if (value.metaType().id() == QMetaType::QString) {
        QDate date;
        QTime time;
        if (fastDateTime(*static_cast<const QString*>(value.constData()), date, time)) {
            ms = wallClockMSecs(date, time);
            return true;
        }
    }
    const QDateTime dt = toDateTime(value);
    if (!dt.isValid())
        return false;
    ms = wallClockMSecs(dt);
    return true;
}

} // namespace

// The bitmap takes one bit per column, rounded up to whole bytes. Nine columns need (9 + 7) / 8 =
// 2 bytes, so the fixed part is 2 + 72 = 74 bytes. The members are initialised in the order the
// class declares them, and each one here relies on those before it.
RowStore::RowStore(std::vector<TFieldType> columnTypes)
    : m_types(std::move(columnTypes)), m_nullBytes(int((m_types.size() + 7) / 8)),
      m_fixedBytes(m_nullBytes + 8 * int(m_types.size())) {}

// Gives the value as value() would return it after packing: null, empty text and unreadable
// date-times all come back as an invalid QVariant. pack() follows the same rules, so a change here
// has to be made there too.
QVariant RowStore::normalised(TFieldType type, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case TFieldType::String: {
        // An empty text is no value, as with the local tables.
        if (value.metaType().id() == QMetaType::QString)
            return static_cast<const QString*>(value.constData())->isEmpty() ? QVariant() : value;
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case TFieldType::Float:
    case TFieldType::Currency:
        return value.toDouble();
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return int(value.toLongLong());
    case TFieldType::DateTime: {
        const QDateTime dt = toDateTime(value);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    }
    return {};
}

namespace {

constexpr size_t kFirstBlockBytes = 1024;
constexpr size_t kBlockBytes = 64 * 1024;
// Unused bytes that are always tolerated before the rows are packed again.
constexpr size_t kToleratedUnusedBytes = 1024 * 1024;

} // namespace

// Hands out uninitialised bytes; the caller must write all that it will later read. m_used grows
// here for every row, and release() later counts the dropped ones in m_unused.
char* RowStore::allocate(size_t bytes) {
    bytes = std::max<size_t>(bytes, 1); // a row of no columns is still a row
    m_used += bytes;
    // The limit is 16384 bytes. m_next and m_left are left alone, so small rows go on filling the
    // earlier block even though it is no longer the last in m_blocks.
    if (bytes > kBlockBytes / 4) {
        // A large row gets a block of its own; the last block stays open.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        return m_blocks.back().get();
    }
    // A first row of 100 bytes opens a block of 1024; once 5000 bytes are used the next block has
    // 5000, and the size stops growing at 65536. Earlier rows stay where they are, since growing
    // m_blocks moves the owning pointers and not the arrays.
    if (bytes > m_left) {
        // Blocks grow with the store, so that a store of a few rows stays small.
        const size_t size = std::max(bytes, std::clamp(m_used, kFirstBlockBytes, kBlockBytes));
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
    }
    char* row = m_next;
    m_next += bytes;
    m_left -= bytes;
    return row;
}

// A row does not store its size, so it is worked out from the bitmap and the text lengths. It must
// match what pack() asked for, because compactIfWasteful() copies exactly this many bytes.
size_t RowStore::rowBytes(const char* row) const {
    size_t bytes = size_t(m_fixedBytes);
    for (int i = 0; i < columnCount(); ++i) {
        if (!isText(m_types[size_t(i)]) || ((row[i / 8] >> (i % 8)) & 1))
            continue;
        // Slots follow a bitmap of any length and so may be unaligned; memcpy reads them without
        // needing alignment.
        quint32 length;
        std::memcpy(&length, row + m_nullBytes + 8 * i + 4, 4);
        bytes += 2 * size_t(length);
    }
    return bytes;
}

void RowStore::release(const char* row) {
    m_unused += rowBytes(row);
}

// Both limits must be passed. With 3,000,000 bytes used and 1,400,000 unused nothing happens, as
// 1,600,000 are still live; at 1,600,000 unused only 1,400,000 are live and the rows are packed
// again.
void RowStore::compactIfWasteful() {
    if (m_unused <= kToleratedUnusedBytes || m_unused <= m_used - m_unused)
        return;
    // Keeps the old blocks alive until the function returns, because the loop below still copies
    // from them.
    const std::vector<std::unique_ptr<char[]>> old = std::move(m_blocks);
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_used = 0;
    m_unused = 0;
    // Taken by reference, so that each entry of m_rows is pointed at its new copy. A row that is
    // not in m_rows is lost here.
    for (char*& row : m_rows) {
        const size_t bytes = rowBytes(row);
        char* moved = allocate(bytes);
        std::memcpy(moved, row, bytes);
        row = moved;
    }
}

void RowStore::clear() {
    m_rows.clear();
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_used = 0;
    m_unused = 0;
}

// Works in two passes: the first adds up the text lengths, so that the row can be allocated in one
// piece, and the second fills it. `values` needs an entry for each column. The row is not in
// m_rows yet; the caller puts it there.
char* RowStore::pack(const std::vector<QVariant>& values) {
    const int n = columnCount();
    // A value of another type in a text column (a number read from SQLite) becomes its text.
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[size_t(i)];
        if (isText(m_types[size_t(i)]) && v.isValid() && !v.isNull() &&
            v.metaType().id() != QMetaType::QString) {
            // The values are copied only when a conversion is needed. Starting at i is enough, as
            // the text columns before it were found to be text or null. After the loop each text
            // column is a QString or null, so the nested call does not get here again.
            std::vector<QVariant> converted(values);
            for (int j = i; j < n; ++j)
                if (isText(m_types[size_t(j)]))
                    converted[size_t(j)] = normalised(m_types[size_t(j)], converted[size_t(j)]);
            return pack(converted);
        }
    }
    auto textOf = [&](int i) -> const QString* {
        const QVariant& v = values[size_t(i)];
        if (v.metaType().id() == QMetaType::QString)
            return static_cast<const QString*>(v.constData());
        return nullptr;
    };
    size_t textChars = 0;
    for (int i = 0; i < n; ++i)
        if (isText(m_types[size_t(i)]))
            if (const QString* text = textOf(i))
                textChars += size_t(text->size());
    char* row = allocate(size_t(m_fixedBytes) + 2 * textChars);
    // Only the bitmap is cleared; the slots still hold arbitrary bytes, so each column must either
    // write its slot or call setNull().
    std::memset(row, 0, size_t(m_nullBytes));
    char* slotArea = row + m_nullBytes;
    // Offsets count from the start of the row, which lets a row be moved by a plain copy. With two
    // text columns holding "abc" and "de" the fixed part is 17 bytes, the texts start at 17 and
    // 23, and the row ends at 27.
    quint32 offset = quint32(m_fixedBytes);
    auto setNull = [&](int i) {
        // Column 10 is bit 2 of byte 1. The slot is zeroed as well, so a null text has offset and
        // length 0.
        row[size_t(i / 8)] = char(row[size_t(i / 8)] | (1 << (i % 8)));
        std::memset(slotArea + 8 * i, 0, 8);
    };
    for (int i = 0; i < n; ++i) {
        const QVariant& v = values[size_t(i)];
        char* slot = slotArea + 8 * i;
        const TFieldType type = m_types[size_t(i)];
        if (!v.isValid() || v.isNull()) {
            setNull(i);
            continue;
        }
        if (isText(type)) {
            const QString* text = textOf(i);
            if (!text || text->isEmpty()) {
                setNull(i); // an empty text is no value
                continue;
            }
            const quint32 length = quint32(text->size());
            std::memcpy(slot, &offset, 4);
            std::memcpy(slot + 4, &length, 4);
            std::memcpy(row + offset, text->constData(), 2 * size_t(length));
            offset += 2 * length;
        } else if (isWhole(type)) {
            const qint64 number = v.toLongLong();
            std::memcpy(slot, &number, 8);
        } else if (type == TFieldType::DateTime) {
            qint64 ms;
            // A value that cannot be read as a date-time is stored as null; no error is raised.
            if (!wallClock(v, ms)) {
                setNull(i);
                continue;
            }
            std::memcpy(slot, &ms, 8);
        } else {
            const double number = v.toDouble();
            std::memcpy(slot, &number, 8);
        }
    }
    return row;
}

bool RowStore::isNull(int row, int column) const {
    const char* data = m_rows[size_t(row)];
    return (data[column / 8] >> (column % 8)) & 1;
}

QString RowStore::text(int row, int column) const {
    if (isNull(row, column))
        return {};
    const QVariant v = value(row, column);
    return v.toString();
}

// The view points into the row itself, so it must not be kept across a replace(), erase() or
// clear(), which may free the block. A null gives an empty view, because its slot is zero.
QStringView RowStore::textView(int row, int column) const {
    const char* data = m_rows[size_t(row)];
    const char* slot = data + m_nullBytes + 8 * column;
    quint32 offset, length;
    std::memcpy(&offset, slot, 4);
    std::memcpy(&length, slot + 4, 4);
    return QStringView(reinterpret_cast<const QChar*>(data + offset), qsizetype(length));
}

QVariant RowStore::value(int row, int column) const {
    if (isNull(row, column))
        return {};
    const char* data = m_rows[size_t(row)];
    const char* slot = data + m_nullBytes + 8 * column;
    const TFieldType type = m_types[size_t(column)];
    if (isText(type))
        return textView(row, column).toString();
    if (isWhole(type)) {
        qint64 number;
        std::memcpy(&number, slot, 8);
        return int(number);
    }
    if (type == TFieldType::DateTime) {
        qint64 ms;
        std::memcpy(&ms, slot, 8);
        qint64 days = ms / kDayMSecs;
        qint64 rest = ms % kDayMSecs;
        // Division rounds towards zero, so times before 1970 need a correction: -1 gives day 0 and
        // rest -1, which becomes day -1 and 86399999, the last millisecond of 1969-12-31.
        if (rest < 0) {
            rest += kDayMSecs;
            --days;
        }
        return QDateTime(QDate::fromJulianDay(days + kEpochJulianDay),
                         QTime::fromMSecsSinceStartOfDay(int(rest)));
    }
    double number;
    std::memcpy(&number, slot, 8);
    return number;
}

std::vector<QVariant> RowStore::values(int row) const {
    std::vector<QVariant> result(static_cast<size_t>(columnCount()));
    for (int i = 0; i < columnCount(); ++i)
        result[size_t(i)] = value(row, i);
    return result;
}

void RowStore::append(const std::vector<QVariant>& values) {
    m_rows.push_back(pack(values));
}

void RowStore::insert(int row, const std::vector<QVariant>& values) {
    m_rows.insert(m_rows.begin() + row, pack(values));
}

void RowStore::replace(int row, const std::vector<QVariant>& values) {
    // The new row is packed before the old one is given up, so `values` that cannot be packed
    // because of an exception leave the row as it was.
    char* packed = pack(values);
    release(m_rows[size_t(row)]);
    m_rows[size_t(row)] = packed;
    // Comes after the new pointer is in m_rows, since packing again moves just the rows listed
    // there.
    compactIfWasteful();
}

void RowStore::erase(int row) {
    // Has to come before the pointer is removed, as the size is read from the row itself.
    release(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    compactIfWasteful();
}

// Takes over row pointers and blocks without unpacking anything, so both stores need the same
// column types in the same order. `rows` must be another store, and it ends up empty.
void RowStore::insertRows(int row, RowStore& rows, bool reversed) {
    if (reversed)
        std::reverse(rows.m_rows.begin(), rows.m_rows.end());
    m_rows.insert(m_rows.begin() + row, rows.m_rows.begin(), rows.m_rows.end());
    // Their blocks come along; the open block stays this store's own.
    m_blocks.insert(m_blocks.begin(), std::make_move_iterator(rows.m_blocks.begin()),
                    std::make_move_iterator(rows.m_blocks.end()));
    // Both counts move along with the blocks, so that the test in compactIfWasteful() still
    // describes all the bytes held here.
    m_used += rows.m_used;
    m_unused += rows.m_unused;
    rows.m_blocks.clear();
    // Also resets the other store's m_next, which points into a block that now belongs here; a
    // later append to it would otherwise write into this store's memory.
    rows.clear();
}

size_t RowStore::overheadBytes() const {
    // Per row: the pointer in the vector and the fixed part; the blocks' free and unused parts.
    return m_rows.capacity() * sizeof(void*) + m_rows.size() * size_t(m_fixedBytes) + m_left + m_unused;
}

} // namespace plat
