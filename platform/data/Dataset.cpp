/*
 * Holds the rows read for a dataset in a RowStore and moves a cursor over them, pulling further
 * rows from a RowSource when a move or search needs them. An edit or insert works on m_buffer, and
 * post() hands the buffer to the storing hooks before the row goes back into the store. Moves end
 * the pending edit first, then remember the row left, change the cursor and tell the data links
 * through notify(). A row being inserted counts as a row but is not in the store, so dataset index
 * and store index can differ by one.
 */
#include "platform/data/Dataset.h"

#include "platform/data/Database.h"
#include "platform/data/KeyIndex.h"
#include "platform/data/LookupFields.h"
#include "platform/data/RowSource.h"
#include "platform/data/RowStore.h"
#include "platform/text/Exceptions.h"
#include "platform/text/TextSize.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace plat {

namespace {

[[noreturn]] void databaseError(const QString& message) {
    throw EDatabaseError(message);
}

} // namespace

TDataSet::TDataSet(QString name) : m_name(std::move(name)) {}

// The sources are detached before the state changes, so setState() finds no link to notify while
// the object is going away.
TDataSet::~TDataSet() {
    // Closing at destruction discards a pending edit and fires no events.
    beforeClose = afterClose = nullptr;
    for (TDataSource* source : m_sources)
        source->m_dataSet = nullptr;
    m_sources.clear();
    setState(TDataSetState::Inactive);
    m_store.reset();
}

TDatabase& TDataSet::database() const {
    return TDatabase::byName(m_databaseName);
}

// The index is the position among all fields, while the slot is the column in the store and in
// m_buffer. With data field A, calculated field B and data field C, C gets index 2 but slot 1.
TField& TDataSet::addField(const QString& fieldName, TFieldType type, int size) {
    auto field = std::make_unique<TField>(*this, fieldName, type, size, TFieldKind::Data);
    field->m_index = fieldCount();
    field->m_slot = int(m_dataFields.size());
    m_dataFields.push_back(field.get());
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

// No column is assigned here. While the slot is negative, fieldValue() resolves the field through
// lookupValue() on each read; otherwise the value is kept with the row.
TField& TDataSet::addLookupField(const QString& fieldName, TFieldType type, int size,
                                 const QString& keyFields, TDataSet& lookupDataSet,
                                 const QString& lookupKeyFields, const QString& lookupResultField) {
    auto field = std::make_unique<TField>(*this, fieldName, type, size, TFieldKind::Lookup);
    field->m_index = fieldCount();
    field->m_keyFields = keyFields;
    field->m_lookupDataSet = &lookupDataSet;
    field->m_lookupKeyFields = lookupKeyFields;
    field->m_lookupResultField = lookupResultField;
    field->m_readOnly = true;
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

// The slot of a calculated field counts positions in m_calc, not columns of the store, so it must
// not be used to index m_buffer.
TField& TDataSet::addCalcField(const QString& fieldName, TFieldType type, int size) {
    auto field = std::make_unique<TField>(*this, fieldName, type, size, TFieldKind::Calculated);
    field->m_index = fieldCount();
    field->m_slot = m_calcCount++;
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

// The first dynamic field marks where the lasting fields end. close() drops everything from that
// index on, so a field meant to stay must not be added after a dynamic one.
TField& TDataSet::addDynamicField(const QString& fieldName, TFieldType type, int size) {
    if (m_dynamicFrom < 0)
        m_dynamicFrom = fieldCount();
    return addField(fieldName, type, size);
}

// The name is compared without regard to case and the first match wins; nullptr means there is
// none. fieldByName() turns that into an exception.
TField* TDataSet::findField(const QString& fieldName) const {
    for (const auto& field : m_fields)
        if (field->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField& TDataSet::fieldByName(const QString& fieldName) const {
    TField* field = findField(fieldName);
    if (!field)
        databaseError(QStringLiteral("%1: Field '%2' not found").arg(m_name, fieldName));
    return *field;
}

int TDataSet::dataFieldCount() const {
    return int(m_dataFields.size());
}

// The data fields take the first columns in slot order and the lookup columns follow them, so a
// data slot is also a store column. open() calls this after openRows(), so that fields added there
// get their columns too.
void TDataSet::makeStore() {
    std::vector<TFieldType> types;
    for (TField* field : m_dataFields)
        types.push_back(field->dataType());
    m_lookups = std::make_unique<LookupFields>(*this, int(m_dataFields.size()));
    if (m_lookups->empty())
        m_lookups.reset();
    else
        types.insert(types.end(), m_lookups->columnTypes().begin(), m_lookups->columnTypes().end());
    m_store = std::make_unique<RowStore>(std::move(types));
}

// The lookup slots go back to -1 because the columns they named are gone with the store; a slot
// left behind would make fieldValue() read a column instead of looking the value up.
void TDataSet::dropStore() {
    m_source.reset();
    m_store.reset();
    m_lookups.reset();
    m_keyIndex.reset();
    for (const auto& field : m_fields)
        if (field->fieldKind() == TFieldKind::Lookup)
            field->m_slot = -1;
}

void TDataSet::readByKeys(const TField&, const QVariantList&, const std::vector<const TField*>&,
                          QHash<QString, std::vector<QVariant>>&) const {}

void TDataSet::checkActive() const {
    if (!active())
        databaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Forgets which row the values in m_calc belong to, so the next read of a calculated field runs
// onCalcFields again.
void TDataSet::invalidate() {
    m_calcRow.reset();
}

// Needed whenever rows change position or content: besides the calculated values, the key index is
// dropped, since it refers to store positions.
void TDataSet::rowsChanged() const {
    m_calcRow.reset();
    m_keyIndex.reset();
}

// Counts the row being inserted although the store does not hold it yet: 10 stored rows give 11
// during an insert. Nothing is read here.
int TDataSet::fetchedCount() const {
    if (!active() || !m_store)
        return 0;
    return m_store->size() + (m_state == TDataSetState::Insert ? 1 : 0);
}

// Reads all remaining rows before counting, which can be costly on a large result; fetchedCount()
// gives the number read so far.
int TDataSet::recordCount() const {
    if (!active() || !m_store)
        return 0;
    fetchAll();
    return fetchedCount();
}

// May read from the source to find out whether there is a first row. During an insert the new row
// itself makes the dataset non-empty.
bool TDataSet::isEmpty() const {
    return !active() || !m_store || !ensureRow(0);
}

bool TDataSet::canFetchMore() const {
    return active() && m_source && m_source->canFetchMore();
}

void TDataSet::fetchMore() {
    if (active())
        fetchForward();
}

bool TDataSet::canFetchEarlier() const {
    return active() && m_source && m_source->canFetchEarlier();
}

int TDataSet::fetchEarlier() {
    return active() ? fetchBackward() : 0;
}

// True means that rows arrived or that more may follow, so a caller that needs a certain row must
// test again and loop, as ensureRow() does.
bool TDataSet::fetchForward() const {
    if (!m_source || !m_source->canFetchMore())
        return false;
    const int from = m_store->size();
    m_source->fetchMore(*m_store);
    rowsRead(from);
    return m_store->size() > from || m_source->canFetchMore();
}

// Completes the rows from index `from` on after a read: their lookup columns are filled and an
// appended row is pushed behind them. With an appended row at 50 and 50 more rows read, m_insertAt
// becomes 100.
void TDataSet::rowsRead(int from) const {
    if (m_store->size() == from)
        return;
    if (m_lookups)
        m_lookups->fill(*m_store, from, m_store->size());
    // A row being appended stays after the last row read.
    if (m_state == TDataSetState::Insert && m_insertAppended) {
        // Has to be tested before m_insertAt changes, or the cursor would lose the new row it
        // stands on.
        const bool onIt = m_cur == m_insertAt;
        m_insertAt = m_store->size();
        if (onIt)
            m_cur = m_insertAt;
    }
    m_calcRow.reset();
}

// Reads forward until the dataset index exists; false means the source ended before it. A negative
// index gives true without reading.
bool TDataSet::ensureRow(int row) const {
    while (row >= fetchedCount())
        if (!fetchForward())
            return false;
    return true;
}

void TDataSet::fetchAll() const {
    while (fetchForward()) {
    }
}

// Earlier rows go in at the front of the store, so every kept index moves by their number: with 20
// new rows a cursor at 3 goes to 23 and still means the same row.
int TDataSet::fetchBackward() {
    if (!m_source || !m_source->canFetchEarlier())
        return 0;
    const int count = m_source->fetchEarlier(*m_store);
    if (count == 0)
        return 0;
    if (m_lookups)
        m_lookups->fill(*m_store, 0, count);
    // A cursor of -1 means no row and must stay so.
    if (m_cur >= 0)
        m_cur += count;
    if (m_insertAt >= 0)
        m_insertAt += count;
    rowsChanged();
    // Tells scrolled() that indexes from before the read no longer fit, so that the links are sent
    // dataSetChanged as well.
    m_rowsShifted = true;
    return count;
}

// The new store takes over the column types of the old one, so the field slots stay valid. The
// cursor is not touched: the caller must place it afterwards.
void TDataSet::replaceRows(const std::function<void(RowStore&)>& fill) {
    // Read into a store of their own: when reading fails, the rows read before stay.
    std::vector<TFieldType> types;
    for (int i = 0; i < m_store->columnCount(); ++i)
        types.push_back(m_store->columnType(i));
    auto rows = std::make_unique<RowStore>(std::move(types));
    fill(*rows);
    m_store = std::move(rows);
    rowsChanged();
    m_rowsShifted = true;
    // Comes after the swap because rowsRead() fills the lookup columns in m_store.
    rowsRead(0);
}

void TDataSet::setSource(std::unique_ptr<RowSource> source) {
    m_source = std::move(source);
}

// Limits the row to those read, giving -1 when there are none. The beginning is reported only when
// the source has no earlier rows left. No event is fired and no link is told.
void TDataSet::placeCursor(int row) {
    m_cur = std::min(row, fetchedCount() - 1);
    m_bof = m_cur <= 0 && !canFetchEarlier();
    m_eof = fetchedCount() == 0;
}

// Turns a dataset index into a store index. With a row being inserted at 2, index 1 stays 1, index
// 3 becomes 2, and index 2 gives false because its values are in m_buffer.
bool TDataSet::rowAt(int index, int& storeIndex) const {
    if (m_state == TDataSetState::Insert && m_insertAt >= 0) {
        if (index == m_insertAt)
            return false;
        storeIndex = index > m_insertAt ? index - 1 : index;
        return true;
    }
    storeIndex = index;
    return true;
}

// For a row in edit this gives the stored values, not the changed ones; only the row being
// inserted comes from the buffer.
std::vector<QVariant> TDataSet::rowValues(int row) const {
    int storeIndex = row;
    if (!rowAt(row, storeIndex))
        return m_buffer;
    return m_store->values(storeIndex);
}

QVariant TDataSet::fieldValue(const TField& field) const {
    if (!active())
        return {};
    switch (field.fieldKind()) {
    case TFieldKind::Lookup:
        if (field.m_slot < 0)
            return lookupValue(field);
        break; // kept with the row
    case TFieldKind::Calculated:
        return calcValue(field);
    case TFieldKind::Data:
        break;
    }
    // A DisplayRow in scope takes precedence over the cursor, which is how other rows are read
    // without moving.
    const int row = m_display.value_or(m_cur);
    if (row < 0 || row >= fetchedCount())
        return {};
    // The current row in edit or insert shows the unsaved values.
    if (editing() && row == m_cur)
        return m_buffer[size_t(field.m_slot)];
    int storeIndex = row;
    if (!rowAt(row, storeIndex))
        return m_buffer[size_t(field.m_slot)];
    return m_store->value(storeIndex, field.m_slot);
}

// Gives an empty value when the other dataset is closed, a field is missing, the key is null or no
// row matches. The search may make the other dataset read more rows.
QVariant TDataSet::lookupValue(const TField& field) const {
    TDataSet* source = field.lookupDataSet();
    if (!source || !source->active())
        return {};
    const TField* key = findField(field.keyFields());
    const TField* sourceKey = source->findField(field.lookupKeyFields());
    const TField* result = source->findField(field.lookupResultField());
    if (!key || !sourceKey || !result)
        return {};
    const QVariant keyValue = key->value();
    if (!keyValue.isValid() || keyValue.isNull())
        return {};
    const int row = source->findRow(*sourceKey, keyValue);
    if (row < 0)
        return {};
    // Reads the result from the row found while the other dataset's cursor stays where it is, so
    // no scroll events are caused there.
    DisplayRow scope(*source, row);
    return result->value();
}

QVariant TDataSet::calcValue(const TField& field) const {
    // The handler is running: it sees the values it has set so far, and reading a calculated field
    // does not start the handler again.
    if (m_calculating)
        return m_calc[size_t(field.m_slot)];
    const int row = m_display.value_or(m_cur);
    if (row < 0 || row >= fetchedCount() || !onCalcFields)
        return {};
    const bool buffered = editing() && row == m_cur;
    // The values of one row are kept between reads. The row in edit is calculated anew on each
    // read, since its buffer may have changed in between.
    if (buffered || m_calcRow != row) {
        auto* self = const_cast<TDataSet*>(this);
        m_calc.assign(size_t(m_calcCount), QVariant());
        const TDataSetState state = m_state;
        self->setState(TDataSetState::CalcFields);
        m_calculating = true;
        // Makes the fields that the handler reads refer to the row asked for instead of the
        // cursor's row.
        DisplayRow scope(*self, row);
        try {
            self->fire(onCalcFields);
        } catch (...) {
            // The handler may have set part of the values, so the kept row is forgotten and the
            // state is put back before the error goes on.
            m_calculating = false;
            self->setState(state);
            m_calcRow.reset();
            throw;
        }
        m_calculating = false;
        self->setState(state);
        if (buffered)
            m_calcRow.reset();
        else
            m_calcRow = row;
    }
    return m_calc[size_t(field.m_slot)];
}

void TDataSet::checkEditing(const TField& field) const {
    if (!editing())
        databaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (field.readOnly())
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
}

// Calculated fields take a value only while onCalcFields runs and lookup fields refuse one; a data
// field needs edit or insert mode. The value is normalised to the field type, and a text is cut
// when the field has a size above 0.
void TDataSet::setFieldValue(TField& field, const QVariant& value) {
    if (field.fieldKind() == TFieldKind::Calculated) {
        if (!m_calculating)
            databaseError(QStringLiteral("%1: Dataset not in calculate mode").arg(m_name));
        m_calc[size_t(field.m_slot)] = RowStore::normalised(field.dataType(), value);
        return;
    }
    if (field.fieldKind() == TFieldKind::Lookup)
        databaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
    checkEditing(field);
    QVariant v = RowStore::normalised(field.dataType(), value);
    if (field.dataType() == TFieldType::String && field.size() > 0 && v.isValid())
        v = cutToSize(v.toString(), field.size());
    m_buffer[size_t(field.m_slot)] = v;
    // Records that the field was given a value, even an empty one; post() passes these marks to
    // storeInserted().
    m_assigned[size_t(field.m_slot)] = true;
    m_modified = true;
    m_calcRow.reset();
    // The lookup columns that depend on this key are renewed before the links are told, so they
    // show the value that fits the new key.
    if (m_lookups && m_lookups->isKey(field))
        m_lookups->fill(m_buffer);
    notifyField(&field);
    if (field.onChange)
        field.onChange(field);
}

// Sets a value without checking the mode, cutting the text or telling the links. m_modified stays
// as it was, so such a value alone does not make checkBrowseMode() post the row.
void TDataSet::setInitialValue(TField& field, const QVariant& value) {
    m_buffer[size_t(field.m_slot)] = RowStore::normalised(field.dataType(), value);
    m_assigned[size_t(field.m_slot)] = true;
}

// Searches the rows already read first and reads on only while the key is not found, so a missing
// key costs reading to the end.
int TDataSet::findRow(const TField& keyField, const QVariant& key) const {
    for (;;) {
        const int row = findReadRow(keyField, key);
        if (row >= 0 || !fetchForward())
            return row;
    }
}

// Works on data fields only and returns -1 for others. One index is kept at a time: a search on
// another column replaces it. Keys are compared by their text form.
int TDataSet::findReadRow(const TField& keyField, const QVariant& key) const {
    if (!active() || keyField.fieldKind() != TFieldKind::Data)
        return -1;
    if (!m_keyIndex || m_keyIndex->column() != keyField.m_slot)
        m_keyIndex = std::make_unique<KeyIndex>(keyField.m_slot);
    // Index the rows read since the last search.
    m_keyIndex->update(*m_store);
    const int storeIndex = m_keyIndex->find(*m_store, key.toString());
    if (storeIndex < 0)
        return -1;
    // Store index to row index (a row being inserted shifts the rows after it).
    if (m_state == TDataSetState::Insert && m_insertAt >= 0 && storeIndex >= m_insertAt)
        return storeIndex + 1;
    return storeIndex;
}

// The state is set before the links are told, so they already see the new one. Going into or out
// of CalcFields is silent, because it happens while a value is merely being read. Opening and
// closing send activeChanged and not editingChanged as well.
void TDataSet::setState(TDataSetState state) {
    const TDataSetState previous = m_state;
    m_state = state;
    if (previous == state || previous == TDataSetState::CalcFields || state == TDataSetState::CalcFields)
        return;
    if (previous == TDataSetState::Inactive || state == TDataSetState::Inactive)
        notify(&TDataLink::activeChanged);
    else if (editing() != (previous == TDataSetState::Edit || previous == TDataSetState::Insert))
        notify(&TDataLink::editingChanged);
}

void TDataSet::fire(const Event& event) {
    if (event)
        event(*this);
}

void TDataSet::notify(void (TDataLink::*event)()) {
    // While controls are disabled, visual links are skipped except for these three events, which
    // also reach them then.
    const bool silentVisual = controlsDisabled() && event != &TDataLink::updateData &&
                              event != &TDataLink::checkBrowseMode && event != &TDataLink::resync;
    // Works on copies of the lists, since a link's reaction may attach or detach others.
    const std::vector<TDataSource*> sources = m_sources;
    for (TDataSource* source : sources) {
        const std::vector<TDataLink*> links = source->m_links;
        for (TDataLink* link : links) {
            if (silentVisual && link->isVisual())
                continue;
            // A link detached by an earlier reaction is no longer in the source's own list and
            // must not be called.
            if (std::find(source->m_links.begin(), source->m_links.end(), link) != source->m_links.end())
                (link->*event)();
        }
    }
}

void TDataSet::notifyField(TField* field) {
    const std::vector<TDataSource*> sources = m_sources;
    for (TDataSource* source : sources) {
        const std::vector<TDataLink*> links = source->m_links;
        for (TDataLink* link : links)
            if (!(controlsDisabled() && link->isVisual()))
                link->recordChanged(field);
    }
}

// Opens closed lookup datasets first, so their rows are there when the lookup columns are filled.
// openRows() comes before makeStore(), which needs the final list of fields. The cursor and lookup
// columns are ready before the state changes and the links begin to read.
void TDataSet::open() {
    if (active())
        return;
    fire(beforeOpen);
    for (const auto& field : m_fields)
        if (field->fieldKind() == TFieldKind::Lookup && field->lookupDataSet() &&
            !field->lookupDataSet()->active())
            field->lookupDataSet()->open();
    try {
        m_source = openRows();
        makeStore();
        m_source->start(*m_store);
    } catch (...) {
        dropStore();
        if (m_dynamicFrom >= 0) {
            m_fields.resize(size_t(m_dynamicFrom));
            m_dataFields.erase(std::remove_if(m_dataFields.begin(), m_dataFields.end(),
                                              [this](TField* f) { return f->index() >= m_dynamicFrom; }),
                               m_dataFields.end());
            m_dynamicFrom = -1;
        }
        throw;
    }
    // The buffer covers the lookup columns too, while the assigned marks cover the data fields
    // alone.
    m_buffer.assign(size_t(m_store->columnCount()), QVariant());
    m_assigned.assign(m_dataFields.size(), false);
    m_insertAt = -1;
    m_cur = m_store->size() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_store->size() == 0;
    m_modified = false;
    rowsChanged();
    rowsRead(0);
    setState(TDataSetState::Browse);
    fire(afterOpen);
    if (!isEmpty())
        fire(afterScroll);
}

// A pending edit is dropped, not posted. beforeClose runs while the rows can still be read;
// afterwards the dataset stays active without a store until the state changes, a phase in which
// fetchedCount() gives 0.
void TDataSet::close() {
    if (!active())
        return;
    fire(beforeClose);
    m_insertAt = -1;
    m_modified = false;
    dropStore();
    m_cur = -1;
    m_bof = m_eof = true;
    rowsChanged();
    if (m_dynamicFrom >= 0) {
        // Relies on all fields from m_dynamicFrom on being data fields. With 8 fields, 7 of them
        // data, and m_dynamicFrom at 5, 8 - 5 = 3 go and 4 data fields stay.
        m_dataFields.resize(size_t(m_dataFields.size()) - (m_fields.size() - size_t(m_dynamicFrom)));
        m_fields.resize(size_t(m_dynamicFrom));
        m_dynamicFrom = -1;
    }
    setState(TDataSetState::Inactive);
    fire(afterClose);
}

// The new source is taken over only after its first rows were read, so a failure leaves the old
// source and rows in use. The cursor goes to the first row and the links are not told; resync()
// does that.
void TDataSet::reload() {
    std::unique_ptr<RowSource> source = openRows();
    replaceRows([&source](RowStore& rows) { source->start(rows); });
    m_source = std::move(source);
    m_cur = m_store->size() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_store->size() == 0;
}

// Must run before rows are read or the cursor moves: the saved values let backToRowLeft() find the
// row again when indexes have shifted. An exception from beforeScroll stops the move here.
void TDataSet::leaveRow() {
    m_rowLeft = m_cur >= 0 && m_cur < fetchedCount() ? rowValues(m_cur) : std::vector<QVariant>();
    fire(beforeScroll);
}

// The common end of each move; `previous` is the cursor before it. When a link fails, for example
// a detail that cannot read its rows, the cursor goes back and the error goes on. An error from
// afterScroll comes later and does not undo the move.
void TDataSet::scrolled(int previous) {
    invalidate();
    const bool shifted = m_rowsShifted;
    // Cleared before the links are told, so a move started by one of them does not announce the
    // same shift again.
    m_rowsShifted = false;
    try {
        // The rows read were replaced or grew at the front: the controls show them again.
        if (shifted)
            notify(&TDataLink::dataSetChanged);
        notify(&TDataLink::dataSetScrolled);
    } catch (...) {
        backToRowLeft(previous, shifted);
        throw;
    }
    fire(afterScroll);
}

void TDataSet::backToRowLeft(int previous, bool rowsShifted) noexcept {
    // The detail that failed still holds the rows of the row left.
    std::optional<int> back;
    // The old index is good only if no rows were added in front or replaced; otherwise the row is
    // searched by its values, and the first equal row is taken.
    if (!rowsShifted && previous >= 0 && previous < fetchedCount())
        back = previous;
    for (int row = 0; !back && !m_rowLeft.empty() && row < fetchedCount(); ++row)
        if (rowValues(row) == m_rowLeft)
            back = row;
    try {
        if (back) {
            m_cur = *back;
            m_bof = m_cur == 0 && !canFetchEarlier();
            m_eof = false;
            invalidate();
            notify(&TDataLink::dataSetChanged);
        } else {
            // The row left is not among the rows read, so the cursor stays and the links are told
            // that the row's dependent data could not be read.
            notify(&TDataLink::rowUnreadable);
            notify(&TDataLink::dataSetChanged);
        }
    } catch (...) {
        // The move's own error is the one to report.
    }
}

// Used where there is no earlier row to go back to. When a link fails, the links get rowUnreadable
// and a second dataSetChanged, and then the first error goes on.
void TDataSet::rowsChangedUnderDetails() {
    try {
        notify(&TDataLink::dataSetChanged);
    } catch (...) {
        try {
            notify(&TDataLink::rowUnreadable);
            notify(&TDataLink::dataSetChanged);
        } catch (...) {
            // The first error is the one to report.
        }
        // The inner handler has ended by now, so this rethrows the first error, not one from the
        // second attempt.
        throw;
    }
}

void TDataSet::first() {
    checkActive();
    checkBrowseMode();
    leaveRow();
    const int previous = m_cur;
    // With earlier rows outstanding the result is read again from its start, rather than backwards
    // batch by batch.
    if (canFetchEarlier())
        replaceRows([this](RowStore& rows) { m_source->start(rows); });
    m_cur = ensureRow(0) ? 0 : -1;
    m_bof = true;
    m_eof = m_cur < 0;
    scrolled(previous);
}

void TDataSet::last() {
    checkActive();
    checkBrowseMode();
    leaveRow();
    const int previous = m_cur;
    const int from = m_store->size();
    // True means the store's content was replaced, so all rows count as new and the kept indexes
    // are void. Otherwise rows were at most added from `from` on.
    if (m_source->fetchLast(*m_store)) {
        rowsChanged();
        rowsRead(0);
        m_rowsShifted = true;
    } else {
        rowsRead(from);
    }
    m_cur = fetchedCount() - 1;
    m_eof = true;
    m_bof = fetchedCount() == 0;
    scrolled(previous);
}

// Returns how far the cursor really went. On row 8 of 10 rows with none left to read, a distance
// of 5 aims at 13, stops at 9, sets the end flag and returns 1. A move that lands exactly on the
// last row does not set the flag.
int TDataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    leaveRow();
    const int previous = m_cur;
    if (distance > 0)
        ensureRow(m_cur + distance);
    else if (distance < 0)
        while (m_cur + distance < 0 && fetchBackward() > 0) {
        }
    const int count = fetchedCount();
    int moved = 0;
    if (count > 0) {
        int target = m_cur + distance;
        m_bof = false;
        m_eof = false;
        if (target >= count) {
            target = count - 1;
            m_eof = distance > 0;
        }
        if (target < 0) {
            target = 0;
            m_bof = distance < 0;
        }
        moved = target - m_cur;
        m_cur = target;
    }
    scrolled(previous);
    return moved;
}

void TDataSet::setRecNo(int index) {
    checkActive();
    // Comes before the distance is taken, since posting a pending row may change the cursor.
    checkBrowseMode();
    moveBy(index - m_cur);
}

void TDataSet::next() {
    checkActive();
    // During an edit the call goes on even at the end, because moveBy() also posts or cancels the
    // pending row.
    if (m_eof && !editing())
        return;
    moveBy(1);
}

void TDataSet::prior() {
    checkActive();
    if (m_bof && !editing())
        return;
    moveBy(-1);
}

// Lets the links put their pending input into the fields, which may set m_modified; so it has to
// run before that flag is tested.
void TDataSet::updateRecord() {
    if (editing())
        notify(&TDataLink::updateData);
}

// Ends a pending edit: a changed row is posted and an unchanged one cancelled, so a new row nobody
// filled in disappears. An error from post() reaches the caller and stops the move or search that
// asked for this.
void TDataSet::checkBrowseMode() {
    checkActive();
    notify(&TDataLink::checkBrowseMode);
    if (!editing())
        return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void TDataSet::beginInsert(bool append) {
    checkActive();
    if (m_readOnly)
        databaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    const int previous = m_cur;
    const bool previousBof = m_bof, previousEof = m_eof;
    // With the cursor at 4 the new row takes index 4 and the old one shows at 5. Appending, or
    // inserting without a current row, places it after the rows read so far, and rowsRead() moves
    // it on when more arrive.
    m_insertAt = append || m_cur < 0 ? m_store->size() : m_cur;
    m_insertAppended = append || m_cur < 0;
    m_buffer.assign(size_t(m_store->columnCount()), QVariant());
    m_original = m_buffer;
    m_assigned.assign(m_dataFields.size(), false);
    m_storedRowStale = false;
    m_cur = m_insertAt;
    m_bof = m_eof = false;
    invalidate();
    setState(TDataSetState::Insert);
    // The state is already Insert here, so the handler may set fields. When it fails, the cursor
    // and flags return to where they were; the store needs no undoing because it was not touched.
    try {
        initNewRow();
        fire(onNewRecord);
    } catch (...) {
        m_insertAt = -1;
        m_insertAppended = false;
        m_cur = previous;
        m_bof = previousBof;
        m_eof = previousEof;
        invalidate();
        setState(TDataSetState::Browse);
        throw;
    }
    // Defaults set by the handler do not count as a change by the user, so leaving the row at once
    // cancels it.
    m_modified = false;
    notify(&TDataLink::dataSetChanged);
    fire(afterInsert);
    fire(afterScroll);
}

void TDataSet::insert() {
    beginInsert(false);
}
void TDataSet::append() {
    beginInsert(true);
}

// On an empty dataset this starts an insert instead. A call during an edit or insert changes
// nothing.
void TDataSet::edit() {
    checkActive();
    if (editing())
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    if (m_readOnly)
        databaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    // There is no edit of its own to end at this point, but links with pending work get to finish
    // it.
    checkBrowseMode();
    fire(beforeEdit);
    m_storedRowStale = false;
    m_buffer = rowValues(m_cur);
    // The row as it was read, passed to storeUpdated() next to the changed values.
    m_original = m_buffer;
    m_assigned.assign(m_dataFields.size(), false);
    m_modified = false;
    invalidate();
    setState(TDataSetState::Edit);
    fire(afterEdit);
}

void TDataSet::post() {
    checkActive();
    updateRecord();
    if (!editing())
        return;
    notify(&TDataLink::checkBrowseMode);
    // Taken before beforePost runs, so that a refused row can be given back without the handler's
    // changes.
    const std::vector<QVariant> given = m_buffer;
    const std::vector<bool> givenAssigned = m_assigned;
    fire(beforePost);
    std::vector<QVariant> stored;
    // Repeats the storing as long as onPostError returns true; the handler may correct fields in
    // between, since m_buffer is read anew. Errors of other types leave the loop at once, with the
    // dataset still in edit or insert mode.
    for (;;) {
        try {
            if (m_state == TDataSetState::Insert)
                stored = storeInserted(m_buffer, m_assigned);
            else
                storeUpdated(m_original, m_buffer);
            break;
        } catch (const EDatabaseError& error) {
            // Remembered for cancel(), which then reads the rows again instead of showing the
            // outdated one.
            if (error.isRowChanged())
                m_storedRowStale = true;
            if (!onPostError || !onPostError(*this, error)) {
                // The database refused the row: it keeps the values the user gave it,
                // without what the before-post handler stamped on it.
                m_buffer = given;
                m_assigned = givenAssigned;
                m_calcRow.reset();
                try {
                    notify(&TDataLink::dataSetChanged);
                } catch (...) {
                    // The database's refusal is the error to report.
                }
                throw;
            }
        }
    }
    m_storedRowStale = false;
    if (m_state == TDataSetState::Insert) {
        if (m_lookups)
            m_lookups->fill(stored); // the row as read back
        const int at = m_insertAt;
        m_insertAt = -1;
        m_insertAppended = false;
        m_cur = placePosted(stored, at);
    } else {
        if (m_lookups)
            m_lookups->fill(m_buffer);
        // The old row is taken out and placed anew because placePosted() decides on the position,
        // which need not be the old one.
        m_store->erase(m_cur);
        m_cur = placePosted(m_buffer, m_cur);
    }
    rowsChanged();
    m_modified = false;
    m_bof = m_eof = false;
    setState(TDataSetState::Browse);
    // The dataSetChanged that follows already covers any shift, so the next move need not announce
    // it.
    m_rowsShifted = false;
    notify(&TDataLink::dataSetChanged);
    fire(afterPost);
}

void TDataSet::cancel() {
    if (!editing())
        return;
    fire(beforeCancel);
    if (m_state == TDataSetState::Insert) {
        // The row that was at the insert position becomes current again: 4 after inserting at 4.
        // After appending to 10 rows it is 9, and with no rows it is -1.
        m_cur = std::min(m_insertAt, m_store->size() - 1);
        m_insertAt = -1;
        m_insertAppended = false;
    }
    m_modified = false;
    m_bof = m_cur <= 0;
    m_eof = m_store->size() == 0;
    invalidate();
    setState(TDataSetState::Browse);
    if (m_storedRowStale) {
        // Another user changed or deleted the row: it is shown as the database holds it now.
        m_storedRowStale = false;
        try {
            reread();
        } catch (...) {
            // The rows read before stay; a later move or refresh reads them again.
        }
    }
    notify(&TDataLink::dataSetChanged);
    fire(afterCancel);
}

// On a row being inserted this is just a cancel. Otherwise the database deletes first and the
// store follows after the commit, so a refused deletion leaves the rows shown as they were.
void TDataSet::deleteRecord() {
    checkActive();
    if (m_state == TDataSetState::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        databaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    if (m_readOnly)
        databaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
    // Declared outside the try block so that it is still open in the handler, which can then count
    // the writes before rolling back.
    std::optional<TransactionGuard> transaction;
    if (m_deleteInTransaction)
        transaction.emplace(database(), TransactionGuard::Begin::OnFirstWrite);
    try {
        fire(beforeDelete);
        // Details complete their pending changes after the handler (which may refuse the
        // deletion first) and before their master row goes.
        notify(&TDataLink::checkBrowseMode);
        fire(beforeScroll);
        storeDeleted(m_store->values(m_cur));
        if (transaction)
            transaction->commit();
    } catch (...) {
        if (transaction && database().writesInTransaction() == 0) {
            transaction.reset(); // nothing was written: nothing to show again
        } else if (transaction) {
            // The rollback has to come before the links read again, or they would still see the
            // deletions.
            transaction.reset();
            // What the handlers deleted is back in the database: show it again, and let
            // the current row's handlers see it as they see a move.
            try {
                notify(&TDataLink::resync);
                fire(afterScroll);
            } catch (...) {
                // The deletion's own error is the one to report.
            }
        }
        // The handlers nested above have ended, so the current exception is again the deletion's
        // own.
        showRowsAfterRowGone(std::current_exception());
        throw;
    }
    m_modified = false;
    m_store->erase(m_cur);
    rowsChanged();
    // The row that followed, else the one before.
    if (!ensureRow(m_cur)) {
        // No row is left among those read, but the source may have earlier ones; the last of that
        // batch becomes current.
        if (m_store->size() == 0)
            fetchBackward();
        m_cur = m_store->size() - 1;
    }
    m_bof = m_cur <= 0;
    m_eof = m_store->size() == 0;
    setState(TDataSetState::Browse);
    m_rowsShifted = false;
    rowsChangedUnderDetails();
    fire(afterDelete);
    fire(afterScroll);
}

// Reads the rows again only when the error says that the stored row had changed; after other
// errors the rows shown stay. The exception is rethrown inside to test its type, and none leaves
// this method.
void TDataSet::showRowsAfterRowGone(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EDatabaseError& e) {
        if (!e.isRowChanged())
            return;
    } catch (...) {
        return;
    }
    // Another user deleted a row meanwhile: the rows are shown as they are stored now.
    try {
        reread();
        rowsChangedUnderDetails();
        fire(afterScroll);
    } catch (...) {
        // The deletion's own error is the one to report.
    }
}

void TDataSet::refresh() {
    checkActive();
    checkBrowseMode();
    reread();
    m_rowsShifted = false;
    notify(&TDataLink::dataSetChanged);
}

// Expects no insert in progress, since the cursor is used directly as a store index. It tells no
// link and fires no event: that is left to the caller.
void TDataSet::reread() {
    const std::vector<QVariant> current = m_cur >= 0 ? m_store->values(m_cur) : std::vector<QVariant>();
    const int position = m_cur;
    m_source = openRows();
    replaceRows([this](RowStore& rows) { m_source->start(rows); });
    // Reads as far as the old position, so the row can be found or its place taken.
    ensureRow(position);
    m_cur = m_store->size() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_store->size() == 0;
    if (!current.empty() && m_store->size() > 0) {
        // Back to the same row when it is still there, else to the same position.
        int found = -1;
        for (int i = 0; i < m_store->size() && found < 0; ++i)
            if (m_store->values(i) == current)
                found = i;
        // Rows are compared on all columns, so a row changed meanwhile is not recognised and the
        // position decides. From position 7 with 5 rows left the cursor goes to 4.
        m_cur = found >= 0 ? found : std::min(position, m_store->size() - 1);
        m_bof = m_cur == 0;
    }
}

// Drops a pending edit without posting it and reads the rows anew. A record number beyond the end
// goes to the last row and a negative one to the first.
void TDataSet::resync(int recNo) {
    checkActive();
    m_insertAt = -1;
    m_insertAppended = false;
    m_modified = false;
    reload();
    ensureRow(std::max(recNo, 0));
    const int count = m_store->size();
    m_cur = count == 0 ? -1 : std::clamp(recNo, 0, count - 1);
    m_bof = m_cur <= 0;
    m_eof = count == 0;
    invalidate();
    setState(TDataSetState::Browse);
    notify(&TDataLink::resync);
    notify(&TDataLink::dataSetChanged);
    fire(afterScroll);
}

// Null matches null and nothing else. Texts follow the options, so with partialKey "Blu" finds
// "Blue"; date values are brought to one form first, and the rest are compared as numbers, so 5
// matches the text "5".
bool TDataSet::valueMatches(const QVariant& value, const QVariant& wanted, TLocateOptions options) {
    const bool valueNull = !value.isValid() || value.isNull();
    const bool wantedNull = !wanted.isValid() || wanted.isNull();
    if (valueNull || wantedNull)
        return valueNull && wantedNull;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        const QString key = wanted.toString();
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return options.partialKey ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
    }
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime() == RowStore::normalised(TFieldType::DateTime, wanted).toDateTime();
    return value.toDouble() == wanted.toDouble();
}

// Splits a list such as "A; B" at the semicolons and trims each name; an unknown name throws.
std::vector<TField*> TDataSet::fieldList(const QString& fieldNames) const {
    std::vector<TField*> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(&fieldByName(name.trimmed()));
    return fields;
}

// Here `row` is a store index, equal to the dataset index because locate() ended any insert
// before. A field without a given value is compared with null.
bool TDataSet::rowMatches(int row, const std::vector<TField*>& fields, const QVariantList& values,
                          TLocateOptions options) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        QVariant v;
        if (fields[i]->fieldKind() == TFieldKind::Data) {
            v = m_store->value(row, fields[i]->m_slot);
        } else {
            // Lookup and calculated values depend on the row being shown, so they are read through
            // the field instead of the store.
            DisplayRow scope(*const_cast<TDataSet*>(this), row);
            v = fields[i]->value();
        }
        if (!valueMatches(v, i < size_t(values.size()) ? values[qsizetype(i)] : QVariant(), options))
            return false;
    }
    return true;
}

std::optional<int> TDataSet::locateFurther(const std::vector<TField*>& fields, const QVariantList& values,
                                           TLocateOptions options) {
    for (int row = 0;; ++row) {
        if (row >= m_store->size() && !fetchForward())
            return std::nullopt;
        if (row < m_store->size() && rowMatches(row, fields, values, options))
            return row;
    }
}

// Posts or cancels a pending edit even if nothing is found. Without a match the cursor stays and
// beforeScroll does not fire, since leaveRow() runs after the search.
bool TDataSet::locate(const QString& keyFields, const QVariantList& keyValues, TLocateOptions options) {
    checkActive();
    checkBrowseMode();
    const std::vector<TField*> fields = fieldList(keyFields);
    const int before = m_cur;
    const std::optional<int> row = locateFurther(fields, keyValues, options);
    if (!row) {
        if (m_rowsShifted)
            scrolled(before); // other rows were read meanwhile
        return false;
    }
    leaveRow();
    m_cur = *row;
    m_bof = m_eof = false;
    scrolled(before);
    return true;
}

// Finds a row without moving the cursor, firing scroll events or ending an edit; the row in edit
// is compared with its unsaved values. Texts must match in full and in case. It may read to the
// end, and returns an empty value when no row matches.
QVariant TDataSet::lookup(const QString& keyFields, const QVariantList& keyValues,
                          const QString& resultField) {
    checkActive();
    const std::vector<TField*> fields = fieldList(keyFields);
    TField& result = fieldByName(resultField);
    for (int row = 0; ensureRow(row); ++row) {
        DisplayRow scope(*this, row);
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = valueMatches(fields[i]->value(),
                               i < size_t(keyValues.size()) ? keyValues[qsizetype(i)] : QVariant(), {});
        if (all)
            return result.value();
    }
    return {};
}

void TDataSet::disableControls() {
    ++m_disableCount;
}

// Calls may be nested: the links hear of the changes when the last disableControls() is undone,
// and a surplus call has no effect.
void TDataSet::enableControls() {
    if (m_disableCount > 0 && --m_disableCount == 0)
        notify(&TDataLink::dataSetChanged);
}

// Gives back the row as it is to be kept, which post() puts into the store in place of the buffer.
// This version writes nowhere and returns the values as given.
std::vector<QVariant> TDataSet::storeInserted(const std::vector<QVariant>& values, const std::vector<bool>&) {
    return values;
}

void TDataSet::storeUpdated(const std::vector<QVariant>&, const std::vector<QVariant>&) {}

void TDataSet::storeDeleted(const std::vector<QVariant>&) {}

// Returns the index at which the row really went in, which post() makes the cursor. Here that is
// the suggested place, limited to the ends of the store.
int TDataSet::placePosted(const std::vector<QVariant>& values, int fallback) {
    const int at = std::clamp(fallback, 0, m_store->size());
    m_store->insert(at, values);
    return at;
}

// Remembers the row shown before, so scopes can be nested as long as they end in reverse order.
// The cursor is not moved and no link is told.
TDataSet::DisplayRow::DisplayRow(TDataSet& dataSet, int index)
    : m_dataSet(dataSet), m_previous(dataSet.m_display) {
    m_dataSet.m_display = index;
}

TDataSet::DisplayRow::~DisplayRow() {
    m_dataSet.m_display = m_previous;
}

} // namespace plat
