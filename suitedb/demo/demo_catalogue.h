// Fixed word lists of the demo data: registers that read like a Brazilian industrial company's.
#pragma once

#include <array>

namespace korva::suitedb::demo {

// Supplies the words and codes from which the demo generator builds its registers. Most lists are
// picked from by a random index bounded by their length, so adding, removing or reordering entries
// changes what a given seed produces. Some codes are also written as numbers in the generator and
// must agree with the entries here.
struct DemoFamily {
    int code;
    const char* name;
    const char* stockAccount; // null: the online accounting has no account for the family
    // Position g yields group code family * 10 + g + 1, so GRAXA, second in family 5, is group 52.
    std::array<const char*, 3> groups;
    std::array<const char*, 3> units; // one per group
};

// Material de Escritório has no stock account: posting its movements leaves inconsistencies.
inline constexpr DemoFamily demoFamilies[] = {
    {1, "Materiais Elétricos", "1.1.4.01.001", {"CABO", "DISJUNTOR", "LÂMPADA"}, {"M", "UN", "UN"}},
    {2,
     "Materiais Hidráulicos",
     "1.1.4.01.002",
     {"TUBO", "CONEXÃO", "REGISTRO"},
     {"BR", "PC", "UN"}},
    {3, "Fixadores", "1.1.4.01.003", {"PARAFUSO", "PORCA", "ARRUELA"}, {"UN", "UN", "CX"}},
    {4,
     "Equipamentos de Proteção",
     "1.1.4.01.004",
     {"LUVA", "ÓCULOS", "CAPACETE"},
     {"PAR", "UN", "UN"}},
    {5,
     "Lubrificantes e Químicos",
     "1.1.4.01.005",
     {"ÓLEO", "GRAXA", "SOLVENTE"},
     {"L", "KG", "L"}},
    {6, "Ferramentas", "1.1.4.01.006", {"BROCA", "DISCO DE CORTE", "CHAVE"}, {"UN", "UN", "UN"}},
    {7, "Material de Escritório", nullptr, {"PAPEL", "CANETA", "PASTA"}, {"CX", "CX", "UN"}},
    {8,
     "Embalagens",
     "1.1.4.01.008",
     {"CAIXA DE PAPELÃO", "FITA ADESIVA", "FILME STRETCH"},
     {"UN", "RL", "RL"}},
};

// A material's name is its group plus one or two of these, drawn independently, so a name can
// repeat or hold the same word twice.
inline constexpr const char* demoSpecs[] = {
    "1/4\"",     "3/8\"",  "1/2\"", "3/4\"", "6MM",         "8MM",  "10MM",
    "12MM",      "2,5MM",  "4MM",   "25MM",  "32MM",        "50MM", "PEQUENO",
    "MÉDIO",     "GRANDE", "20A",   "32A",   "500ML",       "1L",   "20L",
    "A4",        "AZUL",   "PRETO", "INOX",  "GALVANIZADO", "PVC",  "ALTA TEMPERATURA",
    "REFORÇADO", "LEVE",
};

// Must contain every unit code used in demoFamilies, since the unit register is filled from this
// list alone.
inline constexpr const char* demoUnits[][2] = {
    {"UN", "Unidade"}, {"M", "Metro"}, {"KG", "Quilograma"}, {"L", "Litro"},  {"CX", "Caixa"},
    {"PC", "Peça"},    {"PAR", "Par"}, {"RL", "Rolo"},       {"BR", "Barra"},
};

// With 10 kinds and 5 suffixes these 20 words make 1000 different names, so the larger sizes can
// repeat a company name; the code tells parties apart.
inline constexpr const char* demoCompanyWords[] = {
    "Alfa",     "Beta",    "Gama",      "Delta",    "Horizonte", "Planalto",    "Litoral",
    "Serrana",  "Aliança", "Progresso", "União",    "Pioneira",  "Central",     "Nacional",
    "Paulista", "Mineira", "Gaúcha",    "Nordeste", "Atlântica", "Continental",
};

inline constexpr const char* demoCompanyKinds[] = {
    "Distribuidora",           "Comércio de Materiais", "Indústria",   "Ferragens",   "Atacadista",
    "Suprimentos Industriais", "Materiais Elétricos",   "Construtora", "Transportes", "Serviços",
};

inline constexpr const char* demoCompanySuffixes[] = {"Ltda", "S/A", "Eireli", "ME", "Ltda - EPP"};

// Movement types: code, description, operation.
inline constexpr struct {
    // The generator uses these numbers directly: 1 to 4 for entries, 11 to 14 for exits. Renumber
    // both places together.
    int code;
    const char* description;
    char operacao;
} demoMovementTypes[] = {
    {1, "Ajuste de inventário - entrada", 'E'},
    {2, "Devolução de requisição", 'E'},
    {3, "Produção interna", 'E'},
    {4, "Doação recebida", 'E'},
    {11, "Ajuste de inventário - saída", 'S'},
    {12, "Perda / quebra", 'S'},
    {13, "Consumo interno", 'S'},
    {14, "Amostra grátis", 'S'},
};

// Must hold at least costObjectsPerCompany entries, now 12, because the generator reads that many
// by index.
inline constexpr const char* demoCostObjects[] = {
    "Manutenção predial",
    "Linha de produção 1",
    "Linha de produção 2",
    "Frota de veículos",
    "Administração",
    "Segurança do trabalho",
    "Obra Vila Nova",
    "Obra Jardim América",
    "Ferramentaria",
    "Expedição",
    "Laboratório de qualidade",
    "Refeitório",
};

} // namespace korva::suitedb::demo
