#pragma once

namespace plat {

class TDataSet;
class TDataSource;
class TField;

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
    virtual void rowUnreadable() {}        // what hangs on the current row could not be read

private:
    friend class TDataSource;
    TDataSource* m_source = nullptr;
};

} // namespace plat
