#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace plat {

class TDatabase;
class TDataSet;
class TDataSource;
class RowStore;

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class TFieldKind { Data, Lookup, Calculated };
enum class TFieldType { String, Float, Integer, Currency, DateTime, AutoInc };

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A persistent field of a dataset. Reads and writes go to the dataset's active row:
// the current row, or the row a DisplayRow scope has made active.
class TField {
public:
    TField(TDataSet& dataSet, QString fieldName, TFieldType type, int size, TFieldKind kind);

    TDataSet& dataSet() const { return m_dataSet; }
    const QString& fieldName() const { return m_fieldName; }
    QString name() const; // dataset name + field name: "TFormulacao1Produto"
    TFieldType dataType() const { return m_type; }
    TFieldKind fieldKind() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isNumeric() const;

    const QString& displayLabel() const { return m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    // Currency shown with the system's currency format (when it has no display format).
    bool currency() const { return m_currency; }
    void setCurrency(bool on) { m_currency = on; }
    bool readOnly() const { return m_readOnly || m_type == TFieldType::AutoInc; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Lookup definition (fieldKind() == Lookup).
    const QString& keyFields() const { return m_keyFields; }
    TDataSet* lookupDataSet() const { return m_lookupDataSet; }
    const QString& lookupKeyFields() const { return m_lookupKeyFields; }
    const QString& lookupResultField() const { return m_lookupResultField; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const; // "" when null
    double asFloat() const;   // 0 when null; EConvertError for text that is no number
    int asInteger() const;    // 0 when null
    QDateTime asDateTime() const;
    void setValue(const QVariant& value);
    void setAsString(const QString& text); // cut to size() for text fields ("" is null); parsed for others
    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsDateTime(const QDateTime& value);
    void clear();

    // Text for display (display format, currency) and the text an editor starts from.
    QString displayText() const;
    QString editText() const;

    // Runs after a value has been written into the field (whether or not it changed).
    std::function<void(TField&)> onChange;

private:
    friend class TDataSet;
    friend class TTable;
    TDataSet& m_dataSet;
    QString m_fieldName;
    TFieldType m_type;
    int m_size;
    TFieldKind m_kind;
    int m_index = -1;
    int m_slot = -1; // data: column of the row store; calculated: slot of the calc buffer
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_currency = false;
    bool m_readOnly = false;
    bool m_visible = true;
    QString m_keyFields;
    TDataSet* m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

// Observer of a data source: data-aware controls and master-detail links.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    void setDataSource(TDataSource* source);
    // Leaves the data source without telling the link (for destructors).
    void detach();
    TDataSource* dataSource() const { return m_source; }
    TDataSet* dataSet() const;
    bool active() const;

    // Visual links are silenced while the dataset's controls are disabled.
    virtual bool isVisual() const { return true; }
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}       // rows or their values changed: redraw everything
    virtual void dataSetScrolled() {}      // the current row moved
    virtual void recordChanged(TField*) {} // a field of the current row changed
    virtual void editingChanged() {}       // the state changed between browse and edit/insert
    virtual void updateData() {}           // write a pending control edit into its field
    virtual void checkBrowseMode() {}      // the dataset is about to move or store
    virtual void resync() {}               // the database was rolled back: read the rows again

private:
    friend class TDataSource;
    TDataSource* m_source = nullptr;
};

// Links a dataset to data-aware controls and to detail datasets.
class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* dataSet() const { return m_dataSet; }
    void setDataSet(TDataSet* dataSet);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    TDataSetState state() const;
    // Called by a control when the user starts typing: puts the dataset into edit mode
    // when auto-edit is on; returns whether the dataset can now take values.
    bool edit();

private:
    friend class TDataLink;
    friend class TDataSet;
    TDataSet* m_dataSet = nullptr;
    bool m_autoEdit = true;
    std::vector<TDataLink*> m_links;
};

// A set of rows held in memory, with a cursor, states and events.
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
    // Rows of the dataset (a row being inserted counts).
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // Index of the current row (0-based), -1 when there is none.
    int recNo() const { return m_cur; }
    // Moves to row `index` of the rows as they are once the pending change is complete.
    void setRecNo(int index);

    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void refresh();
    // Completes a pending change: posts a modified row, drops an unmodified one.
    void checkBrowseMode();
    // Asks the controls to write their pending edits into the fields.
    void updateRecord();
    bool modified() const { return m_modified; }

    bool locate(const QString& keyFields, const QVariantList& keyValues, TLocateOptions options = {});
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);
    // Row index of the first row whose single key field equals `key` exactly, or -1.
    int findRow(const TField& keyField, const QVariant& key) const;

    // On: a deletion, its before-delete handler included, is one database transaction,
    // undone as a whole when any step fails.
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
        int m_previous;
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

    // Internal to the platform: field access of the active row.
    QVariant fieldValue(const TField& field) const;
    void setFieldValue(TField& field, const QVariant& value);
    bool isReadOnly() const { return m_readOnly; }

protected:
    void setReadOnly(bool on) { m_readOnly = on; }
    // Reads the dataset's rows into a store made by newStore().
    virtual void fetchRows() = 0;
    RowStore& newStore(); // a fresh, empty store for the current data fields
    TField& addDynamicField(const QString& fieldName, TFieldType type, int size); // removed at close
    // Writes a posted row; returns the values read back (all data fields) for a new row.
    virtual std::vector<QVariant> storeInserted(const std::vector<QVariant>& values,
                                                const std::vector<bool>& assigned);
    virtual void storeUpdated(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues);
    virtual void storeDeleted(const std::vector<QVariant>& values);
    // Values given to a new row before any handler runs (master keys).
    virtual void initNewRow() {}
    // Index of the position a posted row takes; default: where it was.
    virtual int placeOf(const std::vector<QVariant>& values, int fallback) const;
    // Called after every open, refresh, post and delete.
    void notify(void (TDataLink::*event)());
    void notifyField(TField* field);
    void reload();                                  // fetches the rows again, cursor on the first row
    std::vector<QVariant> rowValues(int row) const; // data fields of a stored row
    int dataFieldCount() const;
    const std::vector<TField*>& dataFields() const { return m_dataFields; }
    std::vector<TDataSource*>& sources() { return m_sources; }
    // Rows of the store, without a row being inserted.
    const RowStore& store() const { return *m_store; }
    void setInitialValue(TField& field, const QVariant& value); // no change events, not "modified"

private:
    friend class TDataSource;
    friend class TField;
    void checkActive() const;
    void checkEditing(const TField& field) const;
    void beginInsert(bool append);
    void scrolled(int previous);
    bool rowAt(int index, int& storeIndex) const; // false: the inserted row
    QVariant lookupValue(const TField& field) const;
    QVariant calcValue(const TField& field) const;
    void invalidate();

    QString m_name;
    QString m_databaseName = QStringLiteral("Confeccao");
    std::vector<std::unique_ptr<TField>> m_fields;
    std::vector<TField*> m_dataFields;
    int m_calcCount = 0;
    int m_dynamicFrom = -1; // index of the first dynamic field, -1 when none
    TDataSetState m_state = TDataSetState::Inactive;
    std::unique_ptr<RowStore> m_store;
    int m_cur = -1;
    int m_display = -2; // -2: the cursor's row is active
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_deleteInTransaction = false;
    int m_insertAt = -1;
    std::vector<QVariant> m_buffer;   // data fields of the row being edited or inserted
    std::vector<QVariant> m_original; // its values before the edit
    std::vector<bool> m_assigned;     // fields written since the insert
    mutable std::vector<QVariant> m_calc;
    mutable int m_calcRow = -3;
    mutable bool m_calculating = false;
    int m_disableCount = 0;
    std::vector<TDataSource*> m_sources;
    struct KeyIndex;
    mutable std::unique_ptr<KeyIndex> m_keyIndex;
};

// A table of the database, its rows in the order of the index fields, optionally limited
// to the current row of a master data source.
class TTable : public TDataSet {
public:
    explicit TTable(QString name);
    ~TTable() override;

    const QString& tableName() const { return m_tableName; }
    void setTableName(const QString& name) { m_tableName = name; }
    // Field names separated by ';'.
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& names) { m_indexFieldNames = names; }
    // An always-on condition in SQL syntax ("ENSA = '2'").
    const QString& filter() const { return m_filter; }
    void setFilter(const QString& condition) { m_filter = condition; }
    // Master-detail: the detail's first index fields equal the master's `masterFields`.
    void setMasterSource(TDataSource* master, const QString& masterFields);
    TDataSource* masterSource() const;

    // Moves to the first row whose index key is >= the given values (text cut to the
    // field sizes), or to the last row when every key is smaller.
    void findNearest(const QVariantList& keyValues);

protected:
    void fetchRows() override;
    std::vector<QVariant> storeInserted(const std::vector<QVariant>& values,
                                        const std::vector<bool>& assigned) override;
    void storeUpdated(const std::vector<QVariant>& oldValues,
                      const std::vector<QVariant>& newValues) override;
    void storeDeleted(const std::vector<QVariant>& values) override;
    void initNewRow() override;
    int placeOf(const std::vector<QVariant>& values, int fallback) const override;

private:
    class MasterLink;
    QStringList indexFields() const;
    QStringList primaryKey() const;
    // " WHERE key = ? ..." for the row of `values`, its key values added to `binds`.
    QString keyCondition(const std::vector<QVariant>& values, QVariantList& binds) const;
    void checkKeyPresent(const std::vector<QVariant>& values,
                         const std::vector<QVariant>* oldValues = nullptr) const;
    void run(QSqlQuery& query, const QString& sql, const QVariantList& binds) const;
    void masterChanged();
    QString m_tableName;
    QString m_indexFieldNames;
    QString m_filter;
    QStringList m_masterFields;
    std::unique_ptr<MasterLink> m_masterLink;
    mutable QStringList m_primaryKey;
    QVariantList m_masterKey;
};

// A read-only SQL query. Its fields are the persistent ones declared, or, when none
// is declared, one per result column.
class TQuery : public TDataSet {
public:
    explicit TQuery(QString name);
    ~TQuery() override;

    const QStringList& sql() const { return m_sql; }
    // Changing the text closes the query.
    void setSql(const QStringList& lines);
    void setSqlLine(int index, const QString& text);
    void removeSqlLine(int index);
    void insertSqlLine(int index, const QString& text);
    void appendSqlLine(const QString& text);

    // Client-side filter: conditions "Field = 'text'" / "<>" joined by "and"/"or".
    const QString& filter() const { return m_filterText; }
    void setFilter(const QString& condition);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);

protected:
    void fetchRows() override;

private:
    void changed();
    QStringList m_sql;
    QString m_filterText;
    bool m_filtered = false;
};

} // namespace plat
