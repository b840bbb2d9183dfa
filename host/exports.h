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

/* Releases the module's windows and data module; call it before unloading the library. */
KORVA_MODULE_API void LibExit(void);

/* No exception crosses these functions. A call that fails shows its error through the module's
   application object and returns; UltimoErro() then gives the message (UTF-8, owned by the
   module, valid until the next call of an export). After a call that succeeded, or ended by the
   silent abort, it gives "". */
KORVA_MODULE_API const char* UltimoErro(void);

typedef void (*KorvaDBSyncFunction)(void*, void*, void*);
typedef void (*KorvaExecutaRelatorioFunction)(void*, unsigned char);
typedef void (*KorvaContabilizacaoEstoqueFunction)(void*, int, double, double);
typedef void (*KorvaLibExitFunction)(void);
typedef const char* (*KorvaUltimoErroFunction)(void);

#ifdef __cplusplus
}
#endif
