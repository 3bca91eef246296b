#pragma once

#include "platform/data/DataTypes.h"

#include <vector>

namespace plat {

class TDataLink;
class TDataSet;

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

} // namespace plat
