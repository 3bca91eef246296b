#pragma once

#include "platform/data/Database.h"
#include "platform/data/Table.h"
#include "platform/forms/Controls.h"
#include "workbench/ContarRegistro.h"

namespace plat {
class EDatabaseError;
class TDBEdit;
class TDBGrid;
class TDBNavigator;
class TDBText;
class TMenuItem;
class TPopupMenu;
} // namespace plat

// Process-wide state of the workbench.
extern bool ConfirmarExclusao; // the next header deletion asks "Deseja excluir ?"
extern double QuantidadeTotal;
extern double CustoTotal;

// The main window: the provisional transformations, their output lines and totals.
class TFFormula02 : public plat::TForm {
    Q_OBJECT
public:
    explicit TFFormula02(QWidget* parent = nullptr);
    ~TFFormula02() override;

    // The connection `Confeccao`.
    plat::TDatabase Database1{QStringLiteral("Confeccao")};

    plat::TTable TProdutos{QStringLiteral("TProdutos")};
    plat::TTable TTransformacao{QStringLiteral("TTransformacao")};
    plat::TDataSource DSTransformacao4{&TTransformacao};
    plat::TTable TFormulacao1{QStringLiteral("TFormulacao1")};
    plat::TDataSource DSFormulacao1{&TFormulacao1};
    plat::TTable TFormulacao2{QStringLiteral("TFormulacao2")};
    plat::TTable TTransformacao2{QStringLiteral("TTransformacao2")};
    plat::TTable TTransformacaoReal{QStringLiteral("TTransformacaoReal")};
    plat::TTable TTransformacaoReal2{QStringLiteral("TTransformacaoReal2")};
    plat::TTable TFormulacao1Real{QStringLiteral("TFormulacao1Real")};
    plat::TTable TFormulacao2Real{QStringLiteral("TFormulacao2Real")};

    plat::TField* TTransformacaoDescricao;
    plat::TField* TTransformacaoProduto;
    plat::TField* TTransformacaoManipulacao;
    plat::TField* TTransformacaoTransformacao;
    plat::TField* TTransformacaoProjeto;
    plat::TField* TTransformacaoVariante;

    plat::TField* TFormulacao1Chave2;
    plat::TField* TFormulacao1Produto;
    plat::TField* TFormulacao1Quantidade;
    plat::TField* TFormulacao1ENSA;
    plat::TField* TFormulacao1Unidade;
    plat::TField* TFormulacao1Percentual;
    plat::TField* TFormulacao1Descricao;
    plat::TField* TFormulacao1Chave;
    plat::TField* TFormulacao1CustoCadastro;
    plat::TField* TFormulacao1Tabela;

    plat::TField* TFormulacao2Chave2;
    plat::TField* TFormulacao2Produto;
    plat::TField* TFormulacao2Quantidade;
    plat::TField* TFormulacao2ENSA;
    plat::TField* TFormulacao2Unidade;
    plat::TField* TFormulacao2Percentual;
    plat::TField* TFormulacao2Descricao;
    plat::TField* TFormulacao2Chave;

    plat::TField* TProdutosProduto;
    plat::TField* TProdutosDescricao;
    plat::TField* TProdutosTabela;
    plat::TField* TProdutosCusto;

    plat::TField* TTransformacao2Transformacao;
    plat::TField* TTransformacaoRealTransformacao;
    plat::TField* TTransformacaoRealProduto;
    plat::TField* TTransformacaoReal2Transformacao;
    plat::TField* TTransformacaoReal2Produto;

    TContarRegistro ContarRegistro;

    // Controls (created by createControls, owned by the window).
    plat::TPanel* Panel1 = nullptr;
    plat::TPanel* Panel6 = nullptr;
    plat::TGroupBox* GroupBox1 = nullptr;
    plat::TLabel* ETotal = nullptr;
    plat::TGroupBox* GroupBox2 = nullptr;
    plat::TLabel* LCusto = nullptr;
    plat::TGroupBox* GroupBox5 = nullptr;
    plat::TEdit* ELocalizar = nullptr;
    plat::TGroupBox* GroupBox4 = nullptr;
    plat::TDBText* DBText1 = nullptr;
    plat::TGroupBox* GroupBox3 = nullptr;
    plat::TDBNavigator* DBNavigator9 = nullptr;
    plat::TSpeedButton* SBKVR = nullptr;
    plat::TSpeedButton* SBClientesSimples = nullptr;
    plat::TSpeedButton* SpeedButton2 = nullptr;
    plat::TLabel* Label1 = nullptr;
    plat::TDBEdit* DBEdit1 = nullptr;
    plat::TDBGrid* DBGForSai = nullptr;
    plat::TPopupMenu* PopupMenu1 = nullptr;
    plat::TMenuItem* Produtos1 = nullptr;

    // Window events.
    void FormCreate();
    void FormClose(plat::TCloseAction& action);
    void DBGForSaiKeyDown(int& key, Qt::KeyboardModifiers shift);
    void Produtos1Click();
    void ELocalizarChange();
    void SBKVRClick();
    void SBClientesSimplesClick();
    void SpeedButton2Click();

    // Dataset events.
    void TTransformacaoAfterInsert(plat::TDataSet& dataSet);
    void TTransformacaoBeforePost(plat::TDataSet& dataSet);
    bool TTransformacaoPostError(plat::TDataSet& dataSet, const plat::EDatabaseError& error);
    void TTransformacaoBeforeDelete(plat::TDataSet& dataSet);
    void TTransformacaoAfterScroll(plat::TDataSet& dataSet);
    void TFormulacao1AfterOpen(plat::TDataSet& dataSet);
    void TFormulacao1BeforePost(plat::TDataSet& dataSet);
    void TFormulacao1AfterPost(plat::TDataSet& dataSet);
    void TFormulacao1AfterDelete(plat::TDataSet& dataSet);
    void TFormulacao1ProdutoChange(plat::TField& sender);
    void TFormulacao2BeforePost(plat::TDataSet& dataSet);
    void TTransformacaoRealAfterInsert(plat::TDataSet& dataSet);

    void TotalizarCusto();

    // Gives a new header's code field the transformation code after `last`; refused past 99999,
    // which the five characters of the code cannot hold.
    void setCodeAfter(plat::TField& newCode, int last);
    // Locks the current header's row until the transaction ends (TDatabase::lockRows);
    // refused when another workstation has deleted it. Without a stored header, nothing.
    void lockHeader();
    // Reads the headers again after another workstation changed or deleted the current one.
    void showStoredHeader() noexcept;
    // Reads both line views again; refused when another workstation added, changed or
    // removed a line of the current header since they were read (they then show the lines
    // as stored, with their totals).
    void checkLinesAsStored();
    // The refusal of a command whose rows another workstation changed since they were read.
    [[noreturn]] static void refuseChangedRows();

private:
    void createDataSets();
    void createControls(); // the window's layout
    // Gives the new header of `headers` the next code after the greatest one of `cursor`.
    void numberHeader(plat::TTable& cursor, plat::TField& cursorCode, plat::TField& newCode);
    int m_numberingAttempts = 0; // of the store of a new header
};

extern TFFormula02* FFormula02;
