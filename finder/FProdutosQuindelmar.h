#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/Table.h"
#include "platform/forms/Controls.h"

#include <QString>
#include <array>
#include <initializer_list>
#include <utility>

namespace plat {
class TColumn;
class TDBEdit;
class TDBGrid;
class TMenuItem;
class TPopupMenu;
struct TGridDrawState;
} // namespace plat

// Process-wide values of the finder.
extern QString ProdutoSelecionado; // the product handed back by the last finder; empty: none chosen
extern QString UltimoProduto;      // the current product of the finder window that closed last
extern int NumeroCliente;          // the customer number read by the newest finder window

// The modal product finder over the catalogue: searches, stock balance, derived prices.
// A new window serves each use; a closed one stays hidden until the program ends.
class TFProdutosQuindelmar : public plat::TForm {
    Q_OBJECT
public:
    explicit TFProdutosQuindelmar(QWidget* parent = nullptr);
    ~TFProdutosQuindelmar() override;

    plat::TQuery QEstoque{QStringLiteral("QEstoque")};
    plat::TQuery QReservas{QStringLiteral("QReservas")};
    plat::TQuery QProdutos{QStringLiteral("QProdutos")};
    plat::TDataSource DSProdutos{&QProdutos};
    plat::TTable TTabelaPrecos{QStringLiteral("TTabelaPrecos")};
    plat::TTable TECF{QStringLiteral("TECF")};

    std::array<plat::TField*, 6> QProdutosPreco{}; // Preco01 to Preco06
    plat::TField* QProdutosProduto;
    plat::TField* QProdutosDescricao;
    plat::TField* QProdutosCusto;
    plat::TField* QProdutosPreco_Tabela;
    plat::TField* QProdutosGrupo;
    plat::TField* QProdutosEstoque;
    plat::TField* QProdutosReferencia;
    plat::TField* QProdutosCodigo;
    plat::TField* QProdutosReservas;
    plat::TField* QProdutosSaldoEstoque;
    plat::TField* QProdutosMensagem;
    plat::TField* QProdutosTabela;
    plat::TField* QProdutosUCompra;
    plat::TField* QProdutosDescricaoGrupo;
    plat::TField* QProdutosAplicacao;
    plat::TField* QProdutosLocalizacao;
    plat::TField* QProdutosMinimo;
    plat::TField* QProdutosFantasia;
    std::array<plat::TField*, 6> QProdutosPrecoTabela{}; // PrecoTabela01 to PrecoTabela06

    plat::TField* QEstoqueEstoque;
    plat::TField* QEstoqueProduto;
    plat::TField* QReservasProduto;
    plat::TField* QReservasReserva;

    std::array<plat::TField*, 6> TTabelaPrecosTitulo{};
    std::array<plat::TField*, 6> TTabelaPrecosPercentual{};
    std::array<plat::TField*, 6> TTabelaPrecosComissao{};
    plat::TField* TECFNF;

    // Controls (created by createControls, owned by the window).
    plat::TLabel* Label1 = nullptr;
    plat::TEdit* ELocalizar = nullptr;
    plat::TLabel* Label8 = nullptr;
    plat::TEdit* ECodigoBarras = nullptr;
    plat::TSpeedButton* BBGrupo = nullptr;
    plat::TLabel* LGrupo = nullptr;
    plat::TEdit* EGrupo = nullptr;
    plat::TLabel* Label6 = nullptr;
    plat::TDBEdit* DBEdit2 = nullptr;
    plat::TLabel* Label2 = nullptr;
    plat::TEdit* EReferencia = nullptr;
    plat::TLabel* Label3 = nullptr;
    plat::TEdit* EAuxiliar = nullptr;
    plat::TLabel* Label5 = nullptr;
    plat::TEdit* EAplicacao = nullptr;
    plat::TSpeedButton* BBFornecedor = nullptr;
    plat::TLabel* Label4 = nullptr;
    plat::TEdit* EFornecedor = nullptr;
    plat::TLabel* Label7 = nullptr;
    plat::TDBEdit* DBEdit1 = nullptr;
    plat::TDBGrid* DBGProdutos = nullptr;
    plat::TPopupMenu* PopupMenu1 = nullptr;
    plat::TMenuItem* TMIFoto = nullptr;
    plat::TMenuItem* ProdutosSimilares1 = nullptr;

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose(plat::TCloseAction& action);
    void DBGProdutosDblClick();
    void DBGProdutosKeyPress(QChar& key);
    void DBGProdutosDrawColumnCell(const QRect& rect, int dataCol, plat::TColumn& column,
                                   plat::TGridDrawState state);

    // Searches.
    void ELocalizarKeyPress(QChar& key);
    void ELocalizarChange();
    void EReferenciaKeyPress(QChar& key);
    void EAuxiliarKeyPress(QChar& key);
    void EAuxiliarChange();
    void EAplicacaoKeyPress(QChar& key);
    void EAplicacaoChange();
    void ECodigoBarrasKeyPress(QChar& key);

    // Dataset events.
    void QProdutosAfterOpen(plat::TDataSet& dataSet);
    void QProdutosCalcFields(plat::TDataSet& dataSet);

    // Closes QProdutos, replaces the given lines (0 to 9) of its text in the order given,
    // and opens it again.
    void SubstituirLinhasSQL(std::initializer_list<std::pair<int, QString>> lines);

private:
    void createDataSets();
    void createControls(); // the window's layout
    void layOutColumns();  // the customer's and the price titles' column layout
    void narrowBy(int pixels);
};

extern TFProdutosQuindelmar* FProdutosQuindelmar;
