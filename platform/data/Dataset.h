#pragma once

#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

class EDatabaseError;
class KeyIndex;
class LookupFields;
class TDatabase;
class RowSource;
class RowStore;

// A set of rows with a cursor, states and events. The rows are read from their source as
// they are needed (the rows a move, a locate or a painted row reaches) and kept once read;
// a refresh and a re-open read afresh.
class TDataSet {
public:
    explicit TDataSet(QString name);
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const QString& name() const { return m_name; }
    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }
    TDatabase& database() const;

    // Persistent fields, in declaration order. Declare them while the dataset is closed.
    TField& addField(const QString& fieldName, TFieldType type, int size = 0);
    TField& addLookupField(const QString& fieldName, TFieldType type, int size, const QString& keyFields,
                           TDataSet& lookupDataSet, const QString& lookupKeyFields,
                           const QString& lookupResultField);
    TField& addCalcField(const QString& fieldName, TFieldType type, int size = 0);
    int fieldCount() const { return int(m_fields.size()); }
    TField& field(int index) const { return *m_fields[size_t(index)]; }
    TField* findField(const QString& fieldName) const;   // case-insensitive
    TField& fieldByName(const QString& fieldName) const; // "Field '%s' not found"

    TDataSetState state() const { return m_state; }
    bool active() const { return m_state != TDataSetState::Inactive; }
    bool editing() const { return m_state == TDataSetState::Edit || m_state == TDataSetState::Insert; }
    void open();
    void close(); // a pending edit is discarded
    void setActive(bool on) { on ? open() : close(); }

    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns the distance moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Rows of the dataset (a row being inserted counts); reads them all.
    int recordCount() const;
    bool isEmpty() const;
    // Index of the current row among the rows read (0-based), -1 when there is none.
    int recNo() const { return m_cur; }
    // Moves to row `index` of the rows read, as they are once the pending change is complete.
    void setRecNo(int index);

    // The rows read so far (a row being inserted counts), and reading more without moving or
    // events: after the last row read, and before the first one (a table read from a key on
    // has rows before it; they shift the rows read by the number returned).
    int fetchedCount() const;
    bool canFetchMore() const;
    void fetchMore();
    bool canFetchEarlier() const;
    int fetchEarlier();

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void refresh();
    // After a rolled-back transaction: discards a pending edit, reads the rows again as the
    // database holds them and puts the cursor on row `recNo` (the last row when there are
    // fewer); detail datasets and controls follow, and the after-scroll handler runs.
    void resync(int recNo);
    // Completes a pending change: posts a modified row, drops an unmodified one.
    void checkBrowseMode();
    // Asks the controls to write their pending edits into the fields.
    void updateRecord();
    bool modified() const { return m_modified; }

    bool locate(const QString& keyFields, const QVariantList& keyValues, TLocateOptions options = {});
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);
    // Row index of the first row whose single key field equals `key` exactly, or -1; reads
    // further as far as needed. findReadRow looks among the rows read only.
    int findRow(const TField& keyField, const QVariant& key) const;
    int findReadRow(const TField& keyField, const QVariant& key) const;

    // On: a deletion, its before-delete handler included, is one database transaction,
    // undone as a whole when any step fails. The transaction begins with the first write, so
    // that a question that the handler asks first holds no lock.
    void setDeleteInTransaction(bool on) { m_deleteInTransaction = on; }

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    using Event = std::function<void(TDataSet&)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord, onCalcFields;
    // Runs when the database refuses to store a posted row; returning true stores it again
    // (the handler may have changed it meanwhile), false lets the error end the post.
    std::function<bool(TDataSet&, const EDatabaseError&)> onPostError;

    // Makes row `index` the active row for field reads, without moving the cursor or
    // firing any event (used to paint rows).
    class DisplayRow {
    public:
        DisplayRow(TDataSet& dataSet, int index);
        ~DisplayRow();
        DisplayRow(const DisplayRow&) = delete;
        DisplayRow& operator=(const DisplayRow&) = delete;

    private:
        TDataSet& m_dataSet;
        std::optional<int> m_previous;
    };

    // Suspends the controls for a scope (disableControls/enableControls).
    class ControlsDisabled {
    public:
        explicit ControlsDisabled(TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.disableControls(); }
        ~ControlsDisabled() { m_dataSet.enableControls(); }
        ControlsDisabled(const ControlsDisabled&) = delete;
        ControlsDisabled& operator=(const ControlsDisabled&) = delete;

    private:
        TDataSet& m_dataSet;
    };

    // Internal to the platform: whether the dataset finds rows by key in the database, for
    // the lookup fields of other datasets; and that search: the `results` of the rows whose
    // `keyField` equals one of `keys` exactly (letter case included), among the rows the
    // dataset lets through, put into `found` by key.
    virtual bool readsByKey() const { return false; }
    virtual void readByKeys(const TField& keyField, const QVariantList& keys,
                            const std::vector<const TField*>& results,
                            QHash<QString, std::vector<QVariant>>& found) const;

    // Internal to the platform: field access of the active row.
    QVariant fieldValue(const TField& field) const;
    void setFieldValue(TField& field, const QVariant& value);
    bool isReadOnly() const { return m_readOnly; }

protected:
    void setReadOnly(bool on) { m_readOnly = on; }
    // The source of the rows, at open and at every re-read from the start (a master's move).
    virtual std::unique_ptr<RowSource> openRows() = 0;
    RowSource& source() const { return *m_source; }
    void setSource(std::unique_ptr<RowSource> source);
    TField& addDynamicField(const QString& fieldName, TFieldType type, int size); // removed at close
    // Writes a posted row; returns the values read back (all data fields) for a new row.
    virtual std::vector<QVariant> storeInserted(const std::vector<QVariant>& values,
                                                const std::vector<bool>& assigned);
    virtual void storeUpdated(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues);
    virtual void storeDeleted(const std::vector<QVariant>& values);
    // Values given to a new row before any handler runs (master keys).
    virtual void initNewRow() {}
    // Puts a posted row into the rows read and returns its index; default: at `fallback`.
    virtual int placePosted(const std::vector<QVariant>& values, int fallback);
    // Finds the first row, in order, that a locate asks for and returns its index; default:
    // through the rows read, reading further as needed.
    virtual std::optional<int> locateFurther(const std::vector<TField*>& fields, const QVariantList& values,
                                             TLocateOptions options);
    bool rowMatches(int row, const std::vector<TField*>& fields, const QVariantList& values,
                    TLocateOptions options) const;
    static bool valueMatches(const QVariant& value, const QVariant& wanted, TLocateOptions options);
    std::vector<TField*> fieldList(const QString& fieldNames) const; // "A;B"
    // Reads the rows afresh for a refresh, the cursor back on the same row when it is still
    // there; default: from the start as far as the old position.
    virtual void reread();
    // The one place the state changes; tells the links when the dataset opens or closes
    // and when it goes between browse and edit/insert.
    void setState(TDataSetState state);
    // Runs a handler when one is bound.
    void fire(const Event& event);
    void notify(void (TDataLink::*event)());
    void notifyField(TField* field);
    void reload();                                  // reads the rows again, cursor on the first row
    std::vector<QVariant> rowValues(int row) const; // data fields of a stored row
    int dataFieldCount() const;
    const std::vector<TField*>& dataFields() const { return m_dataFields; }
    std::vector<TDataSource*>& sources() { return m_sources; }
    // Rows read, without a row being inserted.
    const RowStore& store() const { return *m_store; }
    RowStore& store() { return *m_store; }
    // Replaces the rows read by what `fill` reads into the emptied store.
    void replaceRows(const std::function<void(RowStore&)>& fill);
    // Reads the batch before the first row read (moving the cursor's index with the rows).
    int fetchBackward();
    // Sets the cursor and Bof/Eof after rows were replaced.
    void placeCursor(int row);
    // Before the cursor leaves its row: notes the row and runs the before-scroll handler.
    void leaveRow();
    // Tells the links and handlers that the cursor moved (from row `previous`). When a
    // detail cannot follow, the cursor goes back to the row it left (or, when that row is no
    // longer among the rows read, the details show no rows) and the error goes on.
    void scrolled(int previous);
    void setInitialValue(TField& field, const QVariant& value); // no change events, not "modified"

private:
    friend class TDataSource;
    friend class TField;
    void checkActive() const;
    void checkEditing(const TField& field) const;
    void beginInsert(bool append);
    bool rowAt(int index, int& storeIndex) const; // false: the inserted row
    QVariant lookupValue(const TField& field) const;
    QVariant calcValue(const TField& field) const;
    void makeStore();
    void dropStore();
    // Reads the next batch; false when there is none.
    bool fetchForward() const;
    // Reads until row `row` is read; false when the rows end before it.
    bool ensureRow(int row) const;
    void fetchAll() const;
    void rowsRead(int from) const; // after rows were appended from index `from`
    void rowsChanged() const;      // the rows read changed: indexes over them are stale
    void invalidate();             // the cursor moved: the calculated row is stale
    void backToRowLeft(int previous, bool rowsShifted) noexcept;
    void showRowsAfterRowGone(const std::exception_ptr& error) noexcept;
    // Tells the links that the rows changed; when a detail cannot read what hangs on the
    // current row, it shows none, and the error goes on.
    void rowsChangedUnderDetails();

    QString m_name;
    QString m_databaseName = QStringLiteral("Confeccao");
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<TField*> m_dataFields;
    int m_calcCount = 0;
    int m_dynamicFrom = -1; // index of the first dynamic field, -1 when none
    TDataSetState m_state = TDataSetState::Inactive;
    mutable std::unique_ptr<RowStore> m_store;
    mutable std::unique_ptr<RowSource> m_source;
    std::unique_ptr<LookupFields> m_lookups; // lookup fields kept with the rows
    mutable int m_cur = -1;
    std::optional<int> m_display; // the DisplayRow scope's row; none: the cursor's row
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_deleteInTransaction = false;
    mutable int m_insertAt = -1;
    bool m_rowsShifted = false;       // the rows read were replaced or grew at the front since the last move
    bool m_insertAppended = false;    // the row being inserted stays after the last row read
    bool m_storedRowStale = false;    // a post found the row changed or gone: cancel reads it again
    std::vector<QVariant> m_rowLeft;  // the row the cursor leaves (leaveRow())
    std::vector<QVariant> m_buffer;   // data fields of the row being edited or inserted
    std::vector<QVariant> m_original; // its values before the edit
    std::vector<bool> m_assigned;     // fields written since the insert
    mutable std::vector<QVariant> m_calc;
    mutable std::optional<int> m_calcRow; // the row m_calc holds
    mutable bool m_calculating = false;
    int m_disableCount = 0;
    std::vector<TDataSource*> m_sources;
    mutable std::unique_ptr<KeyIndex> m_keyIndex;
};

} // namespace plat
