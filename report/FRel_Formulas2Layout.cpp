/*
 * Builds the report's bands and elements from the constant tables in the layout namespace.
 * createReport runs once, from the form's constructor, and takes the main window's dataset
 * pointers at that moment, so FFormula02 must already exist for the lines to be bound to data.
 * Free-standing texts go through addElements with their own bounds and fonts, while grid cells go
 * through addCells, which takes positions from shared columns. Both create the element itself in
 * addElement.
 */
#include "report/FRel_Formulas2.h"

#include "resources/FormulaReportLayout.h"
#include "workbench/FFormula02.h"

using namespace plat;
namespace L = layout::formulareport;

namespace {

// Colour is not part of ReportFont; addElements sets it separately, and addCell leaves it alone.
ReportFont fontOf(const L::Font& font) {
    return ReportFont{font.family.toString(), font.points, font.bold, font.italic, font.underline};
}

Qt::Alignment alignmentOf(L::Align align) {
    switch (align) {
    case L::Align::Center:
        return Qt::AlignHCenter;
    case L::Align::Right:
        return Qt::AlignRight;
    case L::Align::Left:
        break;
    }
    // Left is also the result for a value outside the enumeration.
    return Qt::AlignLeft;
}

// The meaning of `text` depends on `content`: for a label it is the caption, otherwise the name of
// the field to read from `dataSet`. Labels ignore `dataSet`, so it may be null for bands made of
// labels.
TQRPrintable& addElement(TQRBand& band, QStringView name, L::Content content, QStringView text,
                         TDataSet* dataSet) {
    if (content == L::Content::Label) {
        TQRLabel& label = band.addLabel(name.toString());
        label.setCaption(text.toString());
        return label;
    }
    TQRDBText& field = band.addDBText(name.toString());
    field.setDataSet(dataSet);
    field.setDataField(text.toString());
    return field;
}

void addElements(TQRBand& band, const auto& elements, TDataSet* dataSet) {
    for (const L::Element& entry : elements) {
        TQRPrintable& element = addElement(band, entry.name, entry.content, entry.text, dataSet);
        element.setBounds(entry.left, entry.top, entry.width, entry.height);
        // L::SizedToText in the width column is a marker, not a measure: it turns on automatic
        // sizing for that element.
        element.setAutoSize(entry.width == L::SizedToText);
        element.setFont(fontOf(entry.font));
        element.setFontColor(entry.font.color);
        element.setWordWrap(entry.wordWrap);
    }
}

// Left edge and width come from the column the cell names, not from the cell, so header, line and
// footer cells of one column stay aligned when L::Columns changes. Each cell starts at the top of
// its band.
TQRPrintable& addCell(TQRBand& band, const L::Cell& cell, double height, TDataSet* dataSet, bool wordWrap) {
    TQRPrintable& element = addElement(band, cell.name, cell.content, cell.text, dataSet);
    const L::Column& column = L::Columns[size_t(cell.column)];
    element.setBounds(column.left, 0, column.width, height);
    element.setFont(fontOf(L::CellFont));
    element.setAlignment(alignmentOf(cell.align));
    element.setWordWrap(wordWrap);
    TQRFrame frame = TQRFrame::all();
    frame.width = L::CellFrameWidth;
    element.setFrame(frame);
    // Masks apply to data fields only; a label cell's mask is ignored, and its handler has to
    // format the caption itself.
    if (auto* field = dynamic_cast<TQRDBText*>(&element))
        field->setMask(cell.mask.toString());
    return element;
}

void addCells(TQRBand& band, const auto& cells, double height, TDataSet* dataSet, bool wordWrap = false) {
    for (const L::Cell& cell : cells)
        addCell(band, cell, height, dataSet, wordWrap);
}

TQRFrame bottomRule() {
    TQRFrame rule;
    rule.bottom = true;
    rule.width = L::RuleWidth;
    return rule;
}

} // namespace

// Bands are created in the order they print, so moving a block here changes the report. Within a
// block the header and footer bands must exist before they are attached to their detail band.
void TFRel_Formulas2::createReport() {
    // The report's data-aware elements print the main window's datasets.
    TDataSet* headers = FFormula02 ? &FFormula02->TTransformacao : nullptr;
    TDataSet* outputLines = FFormula02 ? &FFormula02->TFormulacao1 : nullptr;
    TDataSet* inputLines = FFormula02 ? &FFormula02->TFormulacao2 : nullptr;

    PageHeaderBand1 = &QRFormulas.addBand(QStringLiteral("PageHeaderBand1"), TQRBandType::PageHeader);
    PageHeaderBand1->setHeight(L::PageHeaderHeight);
    PageHeaderBand1->setFrame(bottomRule());
    addElements(*PageHeaderBand1, L::PageHeader, &TEmpresa);

    TitleBand1 = &QRFormulas.addBand(QStringLiteral("TitleBand1"), TQRBandType::Title);
    TitleBand1->setHeight(L::TitleHeight);
    TitleBand1->setFrame(bottomRule());
    addElements(*TitleBand1, L::Title, headers);

    QRBand1 = &QRFormulas.addBand(QStringLiteral("QRBand1"), TQRBandType::GroupHeader);
    QRBand1->setHeight(L::BlockHeaderHeight);
    addCells(*QRBand1, L::OutputHeader, L::HeaderCellHeight, nullptr);
    // Capturing `this` is sound because QRFormulas, which owns the bands, is itself a member of
    // the form.
    QRBand1->afterPrint = [this](TQRBand& sender, bool printed) { QRBand1AfterPrint(sender, printed); };

    QRSubDetail2 = &QRFormulas.addSubDetail(QStringLiteral("QRSubDetail2"));
    QRSubDetail2->setHeight(L::LineHeight);
    QRSubDetail2->setDataSet(outputLines);
    QRSubDetail2->setPrintIfEmpty(true);
    addCells(*QRSubDetail2, L::OutputLine, L::LineCellHeight, outputLines);
    // Takes the last element created, so the cost label must stay the last entry of L::OutputLine
    // and must be a label. The cast is unchecked: a cell appended after it, or a change to a data
    // field, would send the line cost to the wrong object.
    QRLTotalCusto = static_cast<TQRLabel*>(QRSubDetail2->elements().back().get());
    QRSubDetail2->beforePrint = [this](TQRBand& sender, bool& print) {
        QRSubDetail2BeforePrint(sender, print);
    };

    QRBand2 = &QRFormulas.addBand(QStringLiteral("QRBand2"), TQRBandType::GroupFooter);
    QRBand2->setHeight(L::BlockFooterHeight);
    // L::OutputFooter is a single cell, hence addCell directly. It too must be a label, because
    // QRBand2BeforePrint writes the total into its caption.
    QRLTotalGeral =
        static_cast<TQRLabel*>(&addCell(*QRBand2, L::OutputFooter, L::HeaderCellHeight, nullptr, false));
    QRBand2->beforePrint = [this](TQRBand& sender, bool& print) { QRBand2BeforePrint(sender, print); };
    QRSubDetail2->setHeaderBand(QRBand1);
    QRSubDetail2->setFooterBand(QRBand2);

    QRBand3 = &QRFormulas.addBand(QStringLiteral("QRBand3"), TQRBandType::GroupHeader);
    QRBand3->setHeight(L::BlockHeaderHeight);
    // The only cells with word wrap on; the other calls use the default, off.
    addCells(*QRBand3, L::InputHeader, L::HeaderCellHeight, nullptr, true);

    QRSubDetail1 = &QRFormulas.addSubDetail(QStringLiteral("QRSubDetail1"));
    QRSubDetail1->setHeight(L::LineHeight);
    QRSubDetail1->setDataSet(inputLines);
    QRSubDetail1->setPrintIfEmpty(true);
    // No handler is attached to this block: its cells show field values through their masks, and
    // its lines add nothing to TotalRelatorio.
    addCells(*QRSubDetail1, L::InputLine, L::LineCellHeight, inputLines);

    QRBand4 = &QRFormulas.addBand(QStringLiteral("QRBand4"), TQRBandType::GroupFooter);
    // This footer receives no cells, so it contributes only its height, as does the summary band
    // below.
    QRBand4->setHeight(L::BlockFooterHeight);
    QRSubDetail1->setHeaderBand(QRBand3);
    QRSubDetail1->setFooterBand(QRBand4);

    SummaryBand1 = &QRFormulas.addBand(QStringLiteral("SummaryBand1"), TQRBandType::Summary);
    SummaryBand1->setHeight(L::SummaryHeight);
}
