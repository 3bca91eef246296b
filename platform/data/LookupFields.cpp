/*
 * Fills the lookup columns of rows with batched key queries instead of one query per row. The
 * constructor gathers eligible lookup fields into groups that share a lookup dataset and a key
 * pair, and numbers their columns. Both public fills copy rows into plain vectors and run the
 * private fill once per group, which collects the distinct keys, reads them and writes the results
 * into the group's columns.
 */
#include "platform/data/LookupFields.h"

#include "platform/data/Dataset.h"
#include "platform/data/RowStore.h"

#include <QHash>
#include <algorithm>

namespace plat {

namespace {

// Keys asked for in one query.
constexpr int kKeysPerQuery = 200;

bool isNull(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

} // namespace

LookupFields::LookupFields(TDataSet& dataSet, int firstColumn) {
    int column = firstColumn;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        TField& field = dataSet.field(i);
        // Fields passed over here or below get no column, and their m_slot is left as it was.
        if (field.fieldKind() != TFieldKind::Lookup || !field.lookupDataSet() ||
            !field.lookupDataSet()->readsByKey())
            continue;
        const TField* key = dataSet.findField(field.keyFields());
        const TField* lookupKey = field.lookupDataSet()->findField(field.lookupKeyFields());
        const TField* result = field.lookupDataSet()->findField(field.lookupResultField());
        if (!key || key->fieldKind() != TFieldKind::Data || !lookupKey ||
            lookupKey->fieldKind() != TFieldKind::Data || !result || result->fieldKind() != TFieldKind::Data)
            continue;
        auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group& g) {
            return g.lookupDataSet == field.lookupDataSet() && g.key == key && g.lookupKey == lookupKey;
        });
        if (group == m_groups.end())
            group = m_groups.insert(m_groups.end(), Group{field.lookupDataSet(), key, lookupKey, {}, {}});
        // results and columns must grow together: fill puts value i of a found record into column
        // i of the group.
        group->results.push_back(result);
        group->columns.push_back(column);
        // Columns are numbered in the order of m_types: with firstColumn 5, two lookup fields get
        // 5 and 6.
        field.m_slot = column++;
        m_types.push_back(field.dataType());
    }
}

bool LookupFields::isKey(const TField& field) const {
    return std::any_of(m_groups.begin(), m_groups.end(), [&](const Group& g) { return g.key == &field; });
}

void LookupFields::fill(const Group& group, std::vector<std::vector<QVariant>>& rows) const {
    const int keySlot = group.key->m_slot;
    QVariantList keys;
    QHash<QString, bool> asked;
    for (const std::vector<QVariant>& row : rows) {
        const QVariant& key = row[size_t(keySlot)];
        // Keys are told apart by their text, the same form used to look them up in found.
        if (!isNull(key) && !asked.contains(key.toString())) {
            asked.insert(key.toString(), true);
            keys << key;
        }
    }
    // Gathers the answers of all batches: 450 distinct keys take three calls, with 200, 200 and 50
    // keys.
    QHash<QString, std::vector<QVariant>> found;
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerQuery)
        group.lookupDataSet->readByKeys(*group.lookupKey, keys.mid(from, kKeysPerQuery), group.results,
                                        found);
    for (std::vector<QVariant>& row : rows) {
        const QVariant& key = row[size_t(keySlot)];
        // A null key or one without a match empties the columns, so values of an earlier key do
        // not linger.
        const auto it = isNull(key) ? found.constEnd() : found.constFind(key.toString());
        for (size_t i = 0; i < group.columns.size(); ++i)
            row[size_t(group.columns[i])] = it != found.constEnd() ? it.value()[i] : QVariant();
    }
}

void LookupFields::fill(RowStore& store, int from, int to) const {
    if (m_groups.empty() || from >= to)
        return;
    // Works on copies and writes them back after the last group, so a query that throws leaves the
    // store as it was.
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(size_t(to - from));
    for (int row = from; row < to; ++row)
        rows.push_back(store.values(row));
    for (const Group& group : m_groups)
        fill(group, rows);
    for (int row = from; row < to; ++row)
        store.replace(row, rows[size_t(row - from)]);
}

// The vector must already reach to the last lookup column, because results are written by index.
void LookupFields::fill(std::vector<QVariant>& values) const {
    std::vector<std::vector<QVariant>> rows{values};
    for (const Group& group : m_groups)
        fill(group, rows);
    values = std::move(rows.front());
}

} // namespace plat
