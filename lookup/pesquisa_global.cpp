// The single-table lookup dialog.
#include "lookup/pesquisa_global.h"

#include "platform/rtl/errors.h"

namespace korva {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : ui::Form(parent), ownedQuery_(std::make_unique<data::Query>()) {
    Query = ownedQuery_.get();
    Query->setDatabaseName(QStringLiteral("Data_Base"));
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

rtl::Variant TF_PesquisaGlobal::Open() {
    return rtl::Variant::null();
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(Results.size()))
        throw rtl::Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    return Results[static_cast<std::size_t>(index - 1)];
}

} // namespace korva
