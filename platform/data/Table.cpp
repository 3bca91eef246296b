/*
 * Gives a dataset the rows of one database table through SQL text built from its field names, and
 * writes its changes back one row at a time. On opening, openRows picks keyed reading, which can
 * start at a given place in the order, or one result read forwards when the table has no usable
 * primary key; code that places, finds or re-reads rows asks keyedRows which of the two is in
 * force. Events of a master dataset lead to masterChanged, which reloads when the master's values
 * differ from m_masterKey. Inserts and updates pass through storeUnderMaster, which locks the
 * master row first where it can be checked. The rows in the store must follow m_orderSlots,
 * because placeOf and readAround rely on that order.
 */
#include "platform/data/Table.h"

#include "platform/data/Database.h"
#include "platform/data/ResultRows.h"
#include "platform/data/RowStore.h"
#include "platform/data/SqlAccess.h"
#include "platform/data/TableRows.h"
#include "platform/text/Exceptions.h"
#include "platform/text/TextSize.h"

#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// A detail row whose master row keeps changing under its transaction tries this many times.
constexpr int kMasterLockAttempts = 3;

// Order of two values of one column: nulls first, texts by code unit, numbers numerically.
int compareValues(const QVariant& a, const QVariant& b) {
    // An invalid QVariant and a typed null both count as null, so the two compare as equal.
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // One text is enough to compare both sides as texts: the number 10 against the text "9" gives
    // -1, since "1" comes before "9".
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString) {
        const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Empty parts are dropped: "A; B;" gives "A" and "B", and an empty text gives an empty list.
QStringList splitNames(const QString& names) {
    QStringList result;
    for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result << name.trimmed();
    return result;
}

} // namespace

// Turns the events of the master's data source into calls on the detail table. Scrolling, new rows
// and field changes can all go to masterChanged, because it compares the key values itself and
// re-reads nothing when they are the same.
class TTable::MasterLink : public TDataLink {
public:
    explicit MasterLink(TTable& detail) : m_detail(detail) {}
    bool isVisual() const override { return false; }
    void activeChanged() override { m_detail.masterChanged(); }
    void dataSetChanged() override { m_detail.masterChanged(); }
    void dataSetScrolled() override { m_detail.masterChanged(); }
    void recordChanged(TField*) override { m_detail.masterChanged(); }
    // Passes the master's request on, so that a detail row in edit is settled along with the
    // master's own.
    void checkBrowseMode() override {
        if (m_detail.active())
            m_detail.checkBrowseMode();
    }
    // Forces a re-read although the master stands on the same key: with 7 remembered and 7
    // current, masterChanged would return early, but a cleared list differs from a list holding 7.
    void resync() override {
        if (!m_detail.active())
            return;
        m_detail.m_masterKey.clear();
        m_detail.masterChanged();
    }
    // Goes past masterChanged, so the detail is emptied without a query for its rows.
    void rowUnreadable() override {
        if (m_detail.active())
            m_detail.showNoRows();
    }

private:
    // The table owns this link through m_masterLink, so the reference lasts as long as the link
    // does.
    TTable& m_detail;
};

TTable::TTable(QString name) : TDataSet(std::move(name)) {}

// The link is detached while the table's members still exist, before their destruction begins.
TTable::~TTable() {
    if (m_masterLink)
        m_masterLink->detach();
}

// Master fields pair with the index fields by position: master fields "Id;Year" and index fields
// "Ref;Period" give the conditions Ref = ? and Period = ?.
void TTable::setMasterSource(TDataSource* master, const QString& masterFields) {
    // The names are set before the link gets its source, because an event raised by setDataSource
    // can lead to masterChanged, which reads them.
    m_masterFields = splitNames(masterFields);
    if (!m_masterLink)
        m_masterLink = std::make_unique<MasterLink>(*this);
    m_masterLink->setDataSource(master);
}

TDataSource* TTable::masterSource() const {
    return m_masterLink ? m_masterLink->dataSource() : nullptr;
}

// These names have two uses: together they order the rows, and the leading ones are the detail
// side of the master link.
QStringList TTable::indexFields() const {
    return splitNames(m_indexFieldNames);
}

// The key is asked of the driver on first use and kept until openRows clears it at the next open.
// Code that writes rows relies on the exception, since without a key no WHERE clause could single
// out one row.
QStringList TTable::primaryKey() const {
    if (m_primaryKey.isEmpty()) {
        const QSqlIndex index = database().connection().primaryIndex(m_tableName);
        for (int i = 0; i < index.count(); ++i) {
            const TField* field = findField(index.fieldName(i));
            if (!field || field->fieldKind() != TFieldKind::Data)
                throw EDatabaseError(
                    QStringLiteral("%1: the key field '%2' of table %3 is not a field of the dataset")
                        .arg(name(), index.fieldName(i), m_tableName));
            // The name is taken from the field and not from the index, so that later look-ups and
            // SQL text use the dataset's spelling.
            m_primaryKey << field->fieldName();
        }
        if (m_primaryKey.isEmpty()) {
            // An unreadable table reports no key either: say what the engine says then.
            sqlaccess::tableColumns(database().connection(), m_tableName, database().dialect());
            throw EDatabaseError(
                QStringLiteral("Table %1 has no primary key: its rows cannot be changed").arg(m_tableName));
        }
    }
    return m_primaryKey;
}

// Here a missing key is an answer and not an error: openRows then reads the rows as one plain
// result. A write to a table without a key still gets the exception, because it calls primaryKey
// directly.
std::optional<QStringList> TTable::keyFieldsOfTable() const {
    try {
        return primaryKey();
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

// Only data fields are checked. Table columns that have no field are not looked at, so the table
// may hold more columns than the dataset.
void TTable::checkColumns() const {
    const QSqlRecord columns =
        sqlaccess::tableColumns(database().connection(), m_tableName, database().dialect());
    const QStringList names = sqlaccess::columnNames(columns);
    for (TField* field : dataFields()) {
        // The names were made from the same record, so a position among them also addresses the
        // column in it.
        const int column = sqlaccess::columnIndex(names, field->fieldName());
        if (column < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(field->fieldName()));
        sqlaccess::checkType(*field, columns.field(column));
    }
}

// Builds the row source for the filter, master key and order as they are now. It also renews
// m_masterKey and m_orderSlots, which describe the rows about to be read, so a caller that may
// fail afterwards must save what it wants to keep, as masterChanged does.
std::unique_ptr<RowSource> TTable::openRows() {
    TDatabase& db = database();
    if (!active()) {
        // At open; a re-read of an open table (a master's move) needs no new check.
        checkColumns();
        // The key is asked for anew at each open, since the table may have been altered while the
        // dataset was closed.
        m_primaryKey.clear();
    }

    TableRows::Select select;
    select.table = m_tableName;
    for (TField* field : dataFields())
        select.fields.push_back(field);
    const QStringList details = indexFields();
    // m_masterKey is written even when the answer is false, so it also records that the master had
    // no usable row.
    if (!rowConditions(select.conditions, select.binds, &m_masterKey))
        return std::make_unique<NoRows>(); // no master row: no detail rows

    // The order: the index fields, then the primary key, which makes it unique.
    m_orderSlots.clear();
    QStringList order;
    for (const QString& name : details) {
        order << name;
        m_orderSlots.push_back(fieldByName(name).m_slot);
    }
    if (const std::optional<QStringList> key = keyFieldsOfTable()) {
        // An index field that is also a key field is not added twice, in whatever letter case it
        // is written: index "Customer" and key "Id" order by Customer, Id, while index
        // "Customer;Id" gives the same two and no third.
        for (const QString& name : *key)
            if (!order.contains(name, Qt::CaseInsensitive)) {
                order << name;
                m_orderSlots.push_back(fieldByName(name).m_slot);
            }
        // Slots can serve as column numbers because the fields were selected in dataFields order,
        // and a field's slot is its position there.
        select.orderColumns = m_orderSlots;
        return std::make_unique<TableRows>(db, std::move(select));
    }

    // Without a primary key the rows are read as one result, in the index order.
    QStringList names;
    // Column i of the result fills slot i, as the names are selected in dataFields order.
    std::vector<int> columns;
    for (size_t i = 0; i < dataFields().size(); ++i) {
        names << dataFields()[i]->fieldName();
        columns.push_back(int(i));
    }
    QString sql =
        QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_tableName;
    if (!select.conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + select.conditions.join(QStringLiteral(" AND "));
    // Without index fields the rows come in the order the engine gives them. m_orderSlots is then
    // empty, and placeOf leaves a row where the caller had it.
    if (!details.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + details.join(QStringLiteral(", "));
    QSqlQuery query(db.connection());
    // Qt wants forward-only set before the query is prepared. It lets the driver drop rows already
    // passed instead of caching them.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    sqlaccess::prepare(query, sql, db.dialect());
    // Placeholders are positional, so the values must be added in the order in which rowConditions
    // wrote its conditions.
    for (const QVariant& v : select.binds)
        query.addBindValue(v);
    sqlaccess::exec(query, db.dialect());
    return std::make_unique<ResultRows>(db.connection(), std::move(query), db.dialect(), std::move(columns));
}

// Adds the filter and one condition for each master field paired with an index field, with the
// binds in the same order, so callers can append more of both. False means that a master is set
// but has no current row or lacks a key value, and the caller must then show no rows. Without a
// master the answer is true.
bool TTable::rowConditions(QStringList& conditions, QVariantList& binds, QVariantList* masterKey) const {
    // The brackets hold the filter together when it is joined by AND: "A = 1 OR B = 2" would
    // otherwise let rows with A = 1 pass whatever their master key.
    if (!m_filter.isEmpty())
        conditions << QLatin1Char('(') + m_filter + QLatin1Char(')');
    TDataSource* master = masterSource();
    if (!master)
        return true;
    const QStringList details = indexFields();
    TDataSet* masterSet = master->dataSet();
    bool usable = masterSet && masterSet->active() && !masterSet->isEmpty();
    QVariantList key;
    // The loop goes on after a missing value, so that the key gets an entry for every master
    // field. Once one value is missing, those after it are entered as empty too.
    for (int i = 0; i < m_masterFields.size(); ++i) {
        const QVariant v = usable ? masterSet->fieldByName(m_masterFields[i]).value() : QVariant();
        usable = usable && v.isValid() && !v.isNull();
        key << v;
        // A master field without a partner among the index fields counts in the key but puts no
        // condition on the rows.
        if (i < details.size()) {
            const TField* detailField = findField(details[i]);
            conditions << details[i] + QStringLiteral(" = ?");
            binds << (detailField ? sqlaccess::bindable(*detailField, v, database().dialect().dbms()) : v);
        }
    }
    if (masterKey)
        *masterKey = key;
    return usable;
}

// Looks up many keys with one query, under the same filter and master condition as the rows shown.
// Each key found gets its values in the order of the results list; a key without a row is not
// entered, so the caller can tell a missing row from empty values.
void TTable::readByKeys(const TField& keyField, const QVariantList& keys,
                        const std::vector<const TField*>& results,
                        QHash<QString, std::vector<QVariant>>& found) const {
    if (!active() || keys.isEmpty())
        return;
    QStringList conditions;
    QVariantList binds;
    if (!rowConditions(conditions, binds))
        return;
    const SqlDbms dbms = database().dialect().dbms();
    // Three keys give "IN (?, ?, ?)". An empty list was turned away above, because "IN ()" is not
    // valid SQL in most databases. The key values are bound after those of rowConditions, as their
    // placeholders come later.
    conditions << keyField.fieldName() + QStringLiteral(" IN (") +
                      QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                      QLatin1Char(')');
    for (const QVariant& key : keys)
        binds << sqlaccess::bindable(keyField, key, dbms);
    QStringList columns{keyField.fieldName()};
    for (const TField* result : results)
        columns << result->fieldName();
    QSqlQuery query(database().connection());
    query.setForwardOnly(true);
    run(query,
        QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            m_tableName + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
        binds);
    // Serves as a set of the wanted keys in text form; the stored bool is not read.
    QHash<QString, bool> wanted;
    for (const QVariant& key : keys)
        wanted.insert(key.toString(), true);
    while (query.next()) {
        // The database may compare without letter case (SQL Server) or trailing blanks: the key
        // must be the same text.
        const QString key = RowStore::normalised(keyField.dataType(), query.value(0)).toString();
        // Entries already in found are kept, so of several rows with one key the first one read
        // counts.
        if (!wanted.contains(key) || found.contains(key))
            continue;
        std::vector<QVariant> values;
        // Column 0 is the key itself, so result i stands in column i + 1.
        for (size_t i = 0; i < results.size(); ++i)
            values.push_back(RowStore::normalised(results[i]->dataType(), query.value(int(i) + 1)));
        found.insert(key, std::move(values));
    }
}

// Called for nearly every event of the master, so it must cost little when the key has not moved:
// editing another field of the master gives an equal key and leaves the detail rows and cursor
// alone.
void TTable::masterChanged() {
    if (!active())
        return;
    TDataSource* master = masterSource();
    TDataSet* masterSet = master ? master->dataSet() : nullptr;
    QVariantList key;
    const bool usable = masterSet && masterSet->active() && !masterSet->isEmpty();
    for (const QString& name : m_masterFields)
        key << (usable ? masterSet->fieldByName(name).value() : QVariant());
    if (key == m_masterKey)
        return;
    // A row in edit is settled before the reload replaces the rows. If that fails, the exception
    // leaves the old rows with the key they belong to.
    if (editing())
        checkBrowseMode();
    fire(beforeScroll);
    // The reload can overwrite m_masterKey before the new rows have been read, so the old key is
    // saved first. Putting it back also means that the next event sees a difference and tries
    // again.
    const QVariantList followed = m_masterKey;
    try {
        reload();
    } catch (...) {
        // The rows of the master row left stay, and so does the key they belong to.
        m_masterKey = followed;
        throw;
    }
    // Sent only after a successful reload, so that links on this table, such as those of its own
    // details, see the new rows.
    notify(&TDataLink::dataSetChanged);
    fire(afterScroll);
}

// Empties the detail without asking the database. An edit is cancelled and not stored. The
// master's present values are still remembered, so that a later event with the same key does not
// start a query.
void TTable::showNoRows() {
    cancel();
    TDataSet* masterSet = masterSource() ? masterSource()->dataSet() : nullptr;
    m_masterKey.clear();
    if (masterSet && masterSet->active() && !masterSet->isEmpty())
        for (const QString& name : m_masterFields)
            m_masterKey << masterSet->fieldByName(name).value();
    // The source goes first, so that nothing more can be fetched from the old one. The function
    // given to replaceRows adds no rows, and cursor position -1 means that there is no current
    // row.
    setSource(std::make_unique<NoRows>());
    replaceRows([](RowStore&) {});
    placeCursor(-1);
    notify(&TDataLink::dataSetChanged);
}

// Null for a closed table, for NoRows and for a plain result. Anything that starts reading at a
// key must check this first. The source stays owned by the dataset, so the pointer must not be
// used after setSource.
TableRows* TTable::keyedRows() const {
    return active() ? dynamic_cast<TableRows*>(&source()) : nullptr;
}

// Gives the new row the same field pairs that rowConditions filters by, so that it belongs to the
// rows shown under the current master row.
void TTable::initNewRow() {
    TDataSource* master = masterSource();
    if (!master)
        return;
    TDataSet* masterSet = master->dataSet();
    const QStringList details = indexFields();
    for (int i = 0; i < m_masterFields.size() && i < details.size(); ++i) {
        const QVariant key = masterSet && masterSet->active() && !masterSet->isEmpty()
                                 ? masterSet->fieldByName(m_masterFields[i]).value()
                                 : QVariant();
        // A detail row needs its master's key: without it the row would be stored under none.
        if (!key.isValid() || key.isNull())
            throw EDatabaseError(
                QStringLiteral("%1: Cannot insert a row without a current master row").arg(name()));
        setInitialValue(fieldByName(details[i]), key);
    }
}

// Both arguments are whole rows addressed by slot, not the short lists that orderKey makes.
// Without order slots any two rows count as equal.
int TTable::compareOrder(const std::vector<QVariant>& a, const std::vector<QVariant>& b) const {
    for (int slot : m_orderSlots) {
        const int c = compareValues(a[size_t(slot)], b[size_t(slot)]);
        if (c != 0)
            return c;
    }
    return 0;
}

// Finds where a row belongs among those in the store, which must already be sorted. With order
// values 10, 20, 20, 30 and a new 20, a fallback of 1 fits and is kept; a fallback of 0 does not,
// as 10 would follow 20, and the search gives 3, behind both equal rows.
int TTable::placeOf(const std::vector<QVariant>& values, int fallback) const {
    const int size = store().size();
    if (m_orderSlots.empty())
        return std::min(fallback, size);
    auto compareRow = [&](int row) {
        for (int slot : m_orderSlots) {
            const int c = compareValues(store().value(row, slot), values[size_t(slot)]);
            if (c != 0)
                return c;
        }
        return 0;
    };
    // A row that still fits where it stands keeps its place.
    if (fallback >= 0 && fallback <= size && (fallback == 0 || compareRow(fallback - 1) <= 0) &&
        (fallback == size || compareRow(fallback) >= 0))
        return fallback;
    // Else after the rows with equal keys.
    int lo = 0, hi = size;
    // Rows before lo are never greater than the wanted row, and those from hi on are always
    // greater, so the two meet just behind the equal ones.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareRow(mid) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Picks the order values out of a whole row, in order and not in slot order: slots 2, 0 and the
// row (5, "x", "B") give ("B", 5). A smaller columns count gives just the leading part.
std::vector<QVariant> TTable::orderKey(const std::vector<QVariant>& values, size_t columns) const {
    std::vector<QVariant> key;
    for (size_t i = 0; i < m_orderSlots.size() && i < columns; ++i)
        key.push_back(values[size_t(m_orderSlots[i])]);
    return key;
}

// Fills the store with rows from the key onwards, then puts earlier ones in front, and returns the
// index of the row at the key. If 50 rows were put in front, the row that was at 0 is now at 50.
// When nothing stands at or after the key, the last row is returned, or -1 for an empty store. It
// needs keyed rows.
int TTable::readAround(const std::vector<QVariant>& key, const std::vector<QVariant>* posted) {
    replaceRows([&](RowStore& rows) {
        keyedRows()->startAt(rows, key, true);
        // A posted row is read back from the database when it passes the filter; else it
        // stands where its key puts it.
        if (posted && (rows.size() == 0 || compareOrder(rows.values(0), *posted) != 0))
            rows.insert(0, *posted);
    });
    // This must be noted before the backward read, which can fill an empty store with earlier
    // rows.
    const bool found = store().size() > 0;
    const int before = fetchBackward();
    return found ? before : store().size() - 1;
}

int TTable::placePosted(const std::vector<QVariant>& values, int fallback) {
    const int at = placeOf(values, fallback);
    // A place at the edge of the store is certain only when nothing unread lies beyond it. If the
    // store holds 50 to 90 and earlier rows are unread, a posted 30 gets place 0, though 40 may
    // belong between.
    const bool beforeRead = at == 0 && canFetchEarlier();
    const bool afterRead = at == store().size() && canFetchMore();
    if (!keyedRows() || !(beforeRead || afterRead)) {
        store().insert(at, values);
        return at;
    }
    // Beyond the rows read: the rows around it are read instead.
    return readAround(orderKey(values, m_orderSlots.size()), &values);
}

// Keeps the cursor at the same place in the order: on the row it was on, or if that row is gone,
// on the one after it or else the last.
void TTable::reread() {
    if (recNo() < 0 || !keyedRows()) {
        TDataSet::reread();
        return;
    }
    // The key is taken before the source and the rows are replaced, while recNo still points at
    // the row.
    const std::vector<QVariant> key = orderKey(store().values(recNo()), m_orderSlots.size());
    // The filter and the master's key as they are now.
    setSource(openRows());
    // The new source can be NoRows when the master has lost its row, and then there is no key to
    // start from.
    if (!keyedRows()) {
        TDataSet::reread();
        return;
    }
    placeCursor(readAround(key));
}

// Moves to the first row whose index fields are equal to or after the given values. Fewer values
// than index fields are allowed; the remaining fields are then not compared.
void TTable::findNearest(const QVariantList& keyValues) {
    if (!active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkBrowseMode();
    const QStringList names = indexFields();
    std::vector<std::pair<int, QVariant>> keys; // data slot, wanted value
    for (int i = 0; i < keyValues.size() && i < names.size(); ++i) {
        const TField& f = fieldByName(names[i]);
        QVariant wanted = keyValues[i];
        // The wanted text is cut to what the field can hold, so that it can equal a stored one:
        // for size 5, "Londonderry" is looked for as "Londo".
        if (f.dataType() == TFieldType::String && f.size() > 0 && wanted.isValid())
            wanted = cutToSize(wanted.toString(), f.size());
        keys.emplace_back(f.m_slot, wanted);
    }
    // The first field that differs decides: for the wanted pair (B, 5), the row (B, 3) lies before
    // it and (C, 1) after it.
    auto atOrAfter = [&](int row) {
        for (const auto& [slot, wanted] : keys) {
            const int c = compareValues(store().value(row, slot), wanted);
            if (c != 0)
                return c > 0;
        }
        return true;
    };
    // Only when the store begins with the first row of all is the first hit in it also the first
    // in the table.
    if (!canFetchEarlier()) {
        // The rows read from the first one on answer when they reach the key.
        for (int row = 0; row < store().size(); ++row)
            if (atOrAfter(row)) {
                setRecNo(row);
                return;
            }
        if (!keyedRows()) {
            // A result is read on until it reaches the key.
            for (int row = store().size(); canFetchMore(); ++row) {
                if (row >= store().size())
                    fetchMore();
                if (row < store().size() && atOrAfter(row)) {
                    setRecNo(row);
                    return;
                }
            }
        }
        if (!canFetchMore()) {
            // Every key is smaller: the last row.
            if (store().size() > 0)
                setRecNo(store().size() - 1);
            return;
        }
    }
    std::vector<QVariant> key;
    for (const auto& [slot, wanted] : keys)
        key.push_back(wanted);
    // The old position is saved because the re-read renumbers the rows, and scrolled needs to know
    // where the cursor came from.
    const int previous = recNo();
    leaveRow();
    placeCursor(readAround(key));
    scrolled(previous);
}

// Tries the cheapest way first: the rows in the store, then a query whose candidates are checked
// one by one, then a re-read around the row found. The answer is an index in the store, valid
// until the rows are replaced again.
std::optional<int> TTable::locateFurther(const std::vector<TField*>& fields, const QVariantList& values,
                                         TLocateOptions options) {
    // Fields of other kinds have no table column, so no SQL condition can name them.
    const bool dataOnly = std::all_of(fields.begin(), fields.end(),
                                      [](const TField* f) { return f->fieldKind() == TFieldKind::Data; });
    if (!keyedRows() || !dataOnly) {
        // The base search works on the rows of the store, so reading starts again at the first row
        // when earlier ones are not held.
        if (canFetchEarlier())
            replaceRows([this](RowStore& rows) { source().start(rows); });
        return TDataSet::locateFurther(fields, values, options);
    }
    // The rows read from the first one on answer first.
    if (!canFetchEarlier()) {
        for (int row = 0; row < store().size(); ++row)
            if (rowMatches(row, fields, values, options))
                return row;
        // The store holds every row here, so a query could find nothing more.
        if (!canFetchMore())
            return std::nullopt;
    }
    // Else the database: it narrows the rows, and the exact comparison decides.
    const SqlDbms dbms = database().dialect().dbms();
    QStringList conditions;
    QVariantList binds;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        const QVariant wanted = i < size_t(values.size()) ? values[qsizetype(i)] : QVariant();
        // In SQL a comparison "= NULL" is never true, so a missing value needs IS NULL.
        if (!wanted.isValid() || wanted.isNull()) {
            conditions << f.fieldName() + QStringLiteral(" IS NULL");
        } else if (f.dataType() == TFieldType::String && options.caseInsensitive) {
            continue; // the databases fold letter case each their own way
        } else if (f.dataType() == TFieldType::String && options.partialKey) {
            QString pattern = wanted.toString();
            // The escape sign itself is replaced first; done later, it would double the signs just
            // added. The text "5%_!" becomes "5!%!_!!", and the closing % added below stays a
            // wildcard.
            for (const char* special : {"!", "%", "_", "["})
                pattern.replace(QLatin1String(special), QLatin1Char('!') + QLatin1String(special));
            conditions << f.fieldName() + QStringLiteral(" LIKE ? ESCAPE '!'");
            binds << QVariant(pattern + QLatin1Char('%'));
        } else {
            conditions << f.fieldName() + QStringLiteral(" = ?");
            binds << sqlaccess::bindable(f, wanted, dbms);
        }
    }
    // "1 = 1" stands in when no field gave a condition, as when all of them ignore letter case,
    // and the function then decides alone. It tests the whole row with the same rules as the
    // search in the store.
    const std::optional<std::vector<QVariant>> found = keyedRows()->firstWhere(
        conditions.isEmpty() ? QStringLiteral("1 = 1") : conditions.join(QStringLiteral(" AND ")), binds,
        [&](const std::vector<QVariant>& row) {
            for (size_t i = 0; i < fields.size(); ++i)
                if (!valueMatches(row[size_t(fields[i]->m_slot)],
                                  i < size_t(values.size()) ? values[qsizetype(i)] : QVariant(), options))
                    return false;
            return true;
        });
    if (!found)
        return std::nullopt;
    // The full order key, with the primary key in it, leads back to this very row. The match is
    // tested again because the row may have been changed or deleted between the two queries.
    const int row = readAround(orderKey(*found, m_orderSlots.size()));
    if (row >= 0 && rowMatches(row, fields, values, options))
        return row;
    placeCursor(row); // it went meanwhile: the cursor stays near its place
    return std::nullopt;
}

// For the key OrderNo, Line it gives " WHERE OrderNo = ? AND Line = ?". It appends to the binds,
// so a statement with earlier placeholders, such as SET, must have added their values before the
// call. The values are a whole row addressed by slot.
QString TTable::keyCondition(const std::vector<QVariant>& values, QVariantList& binds) const {
    const SqlDbms dbms = database().dialect().dbms();
    QStringList where;
    for (const QString& name : primaryKey()) {
        const TField& f = fieldByName(name);
        where << name + QStringLiteral(" = ?");
        binds << sqlaccess::bindable(f, values[size_t(f.m_slot)], dbms);
    }
    return QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

// The caller keeps the query, since it reads the rows, the affected count or the generated id from
// it afterwards. The values must be in the order of the placeholders.
void TTable::run(QSqlQuery& query, const QString& sql, const QVariantList& binds) const {
    const SqlDialect& dialect = database().dialect();
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    sqlaccess::prepare(query, sql, dialect);
    for (const QVariant& v : binds)
        query.addBindValue(v);
    sqlaccess::exec(query, dialect);
}

// An insert passes no old values, so each key field is tested; an update skips the fields whose
// value stayed the same.
void TTable::checkKeyPresent(const std::vector<QVariant>& values,
                             const std::vector<QVariant>* oldValues) const {
    // Checked here: the Firebird driver would write a null key as ''.
    for (const QString& name : primaryKey()) {
        const TField& f = fieldByName(name);
        const QVariant& v = values[size_t(f.m_slot)];
        if (oldValues && (*oldValues)[size_t(f.m_slot)] == v)
            continue; // an unchanged key is the row's own
        // An AutoInc key may be empty, because the database generates it and insertRow reads it
        // back.
        if (f.dataType() != TFieldType::AutoInc && (!v.isValid() || v.isNull()))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(f.fieldName()));
    }
}

// Answers which master row must exist for this row. It gives nothing, and so no check is made,
// unless the master is itself a TTable linked by a single field.
std::optional<TTable::MasterRow> TTable::masterRowOf(const std::vector<QVariant>& values) const {
    TDataSource* master = masterSource();
    const auto* masterTable = master ? dynamic_cast<const TTable*>(master->dataSet()) : nullptr;
    const QStringList details = indexFields();
    if (!masterTable || m_masterFields.size() != 1 || details.isEmpty())
        return std::nullopt;
    // The key comes from the row's own field and not from the master: a row with key 7 while the
    // master stands on 8 gives current = false, and storeUnderMaster refuses it.
    const QVariant key = values[size_t(fieldByName(details.front()).m_slot)];
    MasterRow row{masterTable->tableName(), m_masterFields.front(), key.toString(), false};
    // The row belongs under the master's current row, and that row is stored.
    row.current = masterTable->active() && masterTable->state() != TDataSetState::Insert &&
                  !masterTable->isEmpty() &&
                  masterTable->fieldByName(row.column).value().toString() == row.key;
    return row;
}

// Runs store at most once, with the master row locked whenever masterRowOf names one. A failed
// check throws before anything is written.
void TTable::storeUnderMaster(const std::vector<QVariant>& values, const std::function<void()>& store) {
    TDatabase& db = database();
    db.beginPendingTransaction();
    const std::optional<MasterRow> master = masterRowOf(values);
    if (!master) {
        store();
        return;
    }
    if (!master->current)
        throw EDatabaseError(
            QStringLiteral(
                "The row cannot be stored while its master row (%1 '%2' of table %3) is not stored")
                .arg(master->column, master->key, master->table));
    const auto requireMaster = [&] {
        if (!db.lockRows(master->table, master->column, master->key))
            throw EDatabaseError(
                QStringLiteral(
                    "The row cannot be stored: table %1 holds no row with %2 '%3' (another user may "
                    "have deleted it)")
                    .arg(master->table, master->column, master->key));
    };
    // In a transaction that is already open the lock is held until its end, and there is no retry:
    // a lock conflict goes to the caller, as a new attempt would need a new transaction.
    if (db.inTransaction()) {
        requireMaster();
        store();
        return;
    }
    // The master row is checked and locked in the row's own transaction: no other
    // workstation can delete it before the row is stored.
    for (int attempt = 1;; ++attempt) {
        // The guard is made inside the loop, so each attempt has its own transaction, and leaving
        // by continue or by an exception skips the commit. Lock conflicts on attempts 1 and 2 lead
        // to another try; on attempt 3 the error is passed on.
        TransactionGuard transaction(db);
        try {
            requireMaster();
        } catch (const EDatabaseError& e) {
            // It was changed meanwhile: a new transaction sees what the other one stored.
            if (e.isLockConflict() && attempt < kMasterLockAttempts)
                continue;
            throw;
        }
        // Stands outside the try block, so an error in the write itself is not repeated.
        store();
        transaction.commit();
        return;
    }
}

// The key is checked before a transaction is begun or a lock taken. The caller gets the row as
// insertRow read it back, which can differ from the values passed in.
std::vector<QVariant> TTable::storeInserted(const std::vector<QVariant>& values,
                                            const std::vector<bool>& assigned) {
    checkKeyPresent(values);
    std::vector<QVariant> stored;
    storeUnderMaster(values, [&] { stored = insertRow(values, assigned); });
    return stored;
}

// Inserts the row, learns the generated key, then selects the row by that key. An AutoInc field is
// never named in the statement, even if a value was given for it.
std::vector<QVariant> TTable::insertRow(const std::vector<QVariant>& values,
                                        const std::vector<bool>& assigned) {
    TDatabase& db = database();
    const SqlDialect& dialect = db.dialect();
    QSqlDatabase connection = db.connection();
    QStringList columns;
    QVariantList binds;
    QString autoInc;
    int autoIncSlot = -1;
    for (size_t i = 0; i < dataFields().size(); ++i) {
        const TField& f = *dataFields()[i];
        if (f.dataType() == TFieldType::AutoInc) {
            autoInc = f.fieldName();
            autoIncSlot = int(i);
            continue;
        }
        // A field set to null on purpose is written as NULL, and a field nobody touched is left
        // out. An untouched field that still holds a value is written as well.
        const bool hasValue = values[i].isValid() && !values[i].isNull();
        if (!assigned[i] && !hasValue)
            continue; // the database gives its default
        columns << f.fieldName();
        binds << sqlaccess::bindable(f, values[i], dialect.dbms());
    }
    QString sql = QStringLiteral("INSERT INTO ") + m_tableName;
    if (columns.isEmpty())
        sql += QStringLiteral(" DEFAULT VALUES");
    else
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    std::vector<QVariant> stored = values;
    {
        // Its own scope: Firebird commits the statement's transaction when the query goes.
        QSqlQuery query(connection);
        // An empty text means that the dialect cannot return the key from the INSERT itself. The
        // driver's last id is then asked, and after that the dialect's own query.
        const QString returning = autoInc.isEmpty() ? QString() : dialect.insertReturning(sql, autoInc);
        run(query, returning.isEmpty() ? sql : returning, binds);
        db.noteWrite();
        if (autoIncSlot >= 0) {
            QVariant generated;
            if (!returning.isEmpty()) {
                if (query.next())
                    generated = query.value(0);
            } else {
                if (connection.driver()->hasFeature(QSqlDriver::LastInsertId))
                    generated = query.lastInsertId();
                // This must run on the same connection and before any other insert, since a last
                // id belongs to the latest one.
                if (!generated.isValid() && !dialect.lastIdQuery().isEmpty()) {
                    QSqlQuery last(connection);
                    sqlaccess::execText(last, dialect.lastIdQuery(), dialect);
                    if (last.next())
                        generated = last.value(0);
                }
            }
            // The key has to be in place before keyCondition builds the WHERE clause for reading
            // the row back.
            stored[size_t(autoIncSlot)] = generated;
        }
    }

    // Read the row back: database defaults and the generated key.
    QStringList names;
    for (TField* f : dataFields())
        names << f->fieldName();
    QVariantList keyBinds;
    const QString where = keyCondition(stored, keyBinds);
    QSqlQuery back(connection);
    back.setForwardOnly(true);
    run(back,
        QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
            m_tableName + where,
        keyBinds);
    // If no row comes back, the values as sent are returned together with the generated key.
    if (back.next())
        for (size_t i = 0; i < dataFields().size(); ++i)
            stored[i] = RowStore::normalised(dataFields()[i]->dataType(), back.value(int(i)));
    return stored;
}

// The master check uses the new values, so a row moved to another master key must belong to the
// master's current row.
void TTable::storeUpdated(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues) {
    checkKeyPresent(newValues, &oldValues);
    storeUnderMaster(newValues, [&] { updateRow(oldValues, newValues); });
}

// Writes only the changed fields. With fields Id (the key), Name and Qty and a change of Name, it
// runs "SET Name = ? WHERE Id = ? AND Name = ? AND Qty = ?" with the new name, then the old id,
// name and quantity. The old key is used, so a changed key still finds its row.
void TTable::updateRow(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues) {
    const SqlDbms dbms = database().dialect().dbms();
    QStringList sets;
    QVariantList binds;
    for (size_t i = 0; i < dataFields().size(); ++i) {
        const TField& f = *dataFields()[i];
        if (f.dataType() == TFieldType::AutoInc || oldValues[i] == newValues[i])
            continue;
        sets << f.fieldName() + QStringLiteral(" = ?");
        binds << sqlaccess::bindable(f, newValues[i], dbms);
    }
    // Without a change no statement is run, and so it is not noticed either if the stored row has
    // changed.
    if (sets.isEmpty())
        return;
    // Only the row as it was read is updated: a change that another user stored meanwhile
    // is not overwritten.
    QString where = keyCondition(oldValues, binds);
    where += asReadCondition(oldValues, binds);
    QSqlQuery query(database().connection());
    run(query,
        QStringLiteral("UPDATE ") + m_tableName + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
            where,
        binds);
    database().noteWrite();
    // No row matched: it is gone or no longer as it was read, and refuseStale finds out which.
    if (query.numRowsAffected() == 0)
        refuseStale(oldValues);
}

// Each part starts with " AND ", so the text can only follow a keyCondition. Key fields are left
// out because that condition already covers them.
QString TTable::asReadCondition(const std::vector<QVariant>& values, QVariantList& binds) const {
    const SqlDbms dbms = database().dialect().dbms();
    const QStringList key = primaryKey();
    QString condition;
    for (const TField* f : dataFields()) {
        // Date-times are left out: other programs write them in other forms (SQLite keeps
        // text), and the databases keep finer fractions of a second than the program reads.
        if (f->dataType() == TFieldType::DateTime || key.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        const QVariant& v = values[size_t(f->m_slot)];
        if ((!v.isValid() || v.isNull()) && f->dataType() == TFieldType::String) {
            // An empty text is read as no value (RowStore::normalised).
            condition += QStringLiteral(" AND (") + f->fieldName() + QStringLiteral(" IS NULL OR ") +
                         f->fieldName() + QStringLiteral(" = '')");
        } else if (!v.isValid() || v.isNull()) {
            condition += QStringLiteral(" AND ") + f->fieldName() + QStringLiteral(" IS NULL");
        } else if (f->dataType() == TFieldType::Float || f->dataType() == TFieldType::Currency) {
            // Some ODBC drivers (SQLite's) pass numbers as text of fewer digits than a double
            // holds: the stored number is the one read when it lies within a hair of it.
            const double read = v.toDouble();
            // The margin grows with the number but has a floor: 2500 gives 2.5e-9, while 0.5 and 0
            // both give 1e-12. Without the floor, 0 would have no margin at all.
            const double hair = std::max(std::fabs(read), 1.0) * 1e-12;
            condition += QStringLiteral(" AND ") + f->fieldName() + QStringLiteral(" BETWEEN ? AND ?");
            binds << QVariant(read - hair) << QVariant(read + hair);
        } else {
            condition += QStringLiteral(" AND ") + f->fieldName() + QStringLiteral(" = ?");
            binds << sqlaccess::bindable(*f, v, dbms);
        }
    }
    return condition;
}

// Does not return normally. The row is counted by its key alone: a hit means that other fields
// were changed, no hit that the row or its key is gone. Both errors are of kind RowChanged, so
// handlers can treat them alike.
void TTable::refuseStale(const std::vector<QVariant>& values) const {
    QVariantList binds;
    const QString where = keyCondition(values, binds);
    QSqlQuery query(database().connection());
    query.setForwardOnly(true);
    run(query, QStringLiteral("SELECT COUNT(*) FROM ") + m_tableName + where, binds);
    if (query.next() && query.value(0).toInt() > 0)
        throw EDatabaseError(QStringLiteral("The row was changed by another user since it was read; cancel "
                                            "the change to see it as it is stored"),
                             EDatabaseError::Kind::RowChanged);
    throw EDatabaseError(QStringLiteral("Record not found or deleted by another user"),
                         EDatabaseError::Kind::RowChanged);
}

// Deletes by key alone, unlike an update: changes stored by others since the row was read do not
// stop it. The master row is neither checked nor locked.
void TTable::storeDeleted(const std::vector<QVariant>& values) {
    database().beginPendingTransaction();
    QVariantList binds;
    const QString where = keyCondition(values, binds);
    QSqlQuery query(database().connection());
    run(query, QStringLiteral("DELETE FROM ") + m_tableName + where, binds);
    database().noteWrite();
    if (query.numRowsAffected() == 0)
        throw EDatabaseError(QStringLiteral("Record not found or deleted by another user"),
                             EDatabaseError::Kind::RowChanged);
}

} // namespace plat
