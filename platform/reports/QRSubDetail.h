#pragma once

#include "platform/reports/QRBand.h"

namespace plat {

// A band printed once for every row of its dataset, between its header and footer bands
// (printed once each, the header not again on a new page). With print-if-empty on, an
// empty dataset still prints the header, the band once and the footer.
class TQRSubDetail : public TQRBand {
public:
    explicit TQRSubDetail(QString name) : TQRBand(std::move(name), TQRBandType::SubDetail) {}

    void setDataSet(TDataSet* dataSet) { m_dataSet = dataSet; }
    TDataSet* dataSet() const { return m_dataSet; }
    void setHeaderBand(TQRBand* band) { m_header = band; }
    TQRBand* headerBand() const { return m_header; }
    void setFooterBand(TQRBand* band) { m_footer = band; }
    TQRBand* footerBand() const { return m_footer; }
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    bool printIfEmpty() const { return m_printIfEmpty; }

private:
    TDataSet* m_dataSet = nullptr;
    TQRBand* m_header = nullptr;
    TQRBand* m_footer = nullptr;
    bool m_printIfEmpty = false;
};

} // namespace plat
