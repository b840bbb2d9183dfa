/* The module's C interface: what a host resolves by name after loading the library. */
#pragma once

#if defined(_WIN32)
#define KORVA_MODULE_API __declspec(dllexport)
#else
#define KORVA_MODULE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches the module to the host's open connection (a handle issued by the default data
   session) and takes the host's session parameters. The first and third arguments are unused. */
KORVA_MODULE_API void DBSync(void* unused1, void* connectionHandle, void* unused2);

/* Opens a new stock movement report window: modal (waits until it closes, after the clock
   check) when `modal` is nonzero, else modeless (returns at once). The first argument is unused. */
KORVA_MODULE_API void executa_relatorio_movimentacao(void* unused, unsigned char modal);

/* Posts the company's stock movements of a period to the online accounting, on the connection
   DBSync attached (KORVA_FIS.CONTABILIZA_ESTOQUE). Dates are day counts since 30/12/1899 (the
   time of day as the fraction). A failure goes to the module's error handler: an accounting
   failure lists the inconsistencies the server found, then has the server clear them. */
KORVA_MODULE_API void executa_contabilizacao_estoque(void* unused, int empresa, double dataInicial,
                                                     double dataFinal);

/* One run of the stock movement report without a window, as korva-report asks for it. Codes of
   0 mean "all"; dates are day counts since 30/12/1899; texts are UTF-8. `tamanho` is
   sizeof(KorvaPedidoRelatorio) as the caller was built, so that fields added later can be told
   apart. */
typedef struct KorvaPedidoRelatorio {
    unsigned int tamanho;
    double dataInicial;
    double dataFinal;
    int material;
    int almoxarifado;
    int familia;
    const int* grupos; /* quantidadeGrupos codes, none for every group of the family */
    int quantidadeGrupos;
    char operacao;             /* 'T' all, 'E' entries, 'S' exits */
    unsigned char custoMedio;  /* the closing figures from the ledger's average cost */
    const char* arquivo;       /* the output: .pdf, .png (first page), .xlsx or .csv */
    const char* arquivoSaldos; /* the block figures as CSV, or NULL */
    unsigned char csvBruto;    /* CSV texts as they are, not defused for spreadsheets */
} KorvaPedidoRelatorio;

enum {
    KORVA_RELATORIO_GRAVADO = 0,   /* written */
    KORVA_RELATORIO_FALHOU = 1,    /* failed: the error went to the module's error handler */
    KORVA_RELATORIO_RECUSADO = 2,  /* the request names what does not exist, or the clocks differ */
    KORVA_RELATORIO_SEM_ACESSO = 3 /* the user may not print the report */
};

/* Checks the request as the report window checks its fields, then generates the report and
   writes its files. Returns one of the KORVA_RELATORIO_ values; UltimoErro() says why when it is
   not KORVA_RELATORIO_GRAVADO. Progress reaches the report's progress observer. */
KORVA_MODULE_API int gera_relatorio_movimentacao(void* unused, const KorvaPedidoRelatorio* pedido);

/* Releases the module's windows and data module; call it before unloading the library. */
KORVA_MODULE_API void LibExit(void);

/* No exception crosses these functions. A call that fails shows its error through the module's
   application object and returns; UltimoErro() then gives the message (UTF-8, owned by the
   module, valid until the next call of an export). After a call that succeeded, or ended by the
   silent abort, it gives "". */
KORVA_MODULE_API const char* UltimoErro(void);

typedef void (*KorvaDBSyncFunction)(void*, void*, void*);
typedef void (*KorvaExecutaRelatorioFunction)(void*, unsigned char);
typedef int (*KorvaGeraRelatorioFunction)(void*, const KorvaPedidoRelatorio*);
typedef void (*KorvaContabilizacaoEstoqueFunction)(void*, int, double, double);
typedef void (*KorvaLibExitFunction)(void);
typedef const char* (*KorvaUltimoErroFunction)(void);

#ifdef __cplusplus
}
#endif
