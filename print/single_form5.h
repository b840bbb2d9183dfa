// The single window base: the plain base with a Sair button, Esc and Enter-as-Tab.
#pragma once

#include "print/global_form5.h"

namespace korva {

/// A plain window with the button B_Sair ("&Sair", closes the window), the context menu
/// PopupMenu3 whose item Sair1 (Esc) clicks B_Sair, and Enter moving the focus on (a memo keeps
/// its Enter as a line break; a data grid advances its column). Sizeable, with a minimise button.
///
/// Handlers by name: FormCreate, FormKeyPress, B_SairClick, Sair1Click. A derived window builds
/// a complete stored layout naming them, then calls bindLayout().
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

protected:
    TF_Single_Form5(ChildLayout, QWidget* parent);

    void FormCreate(QObject* sender);
    void FormKeyPress(QObject* sender, ui::KeyArgs& key);
    void B_SairClick(QObject* sender);
    void Sair1Click(QObject* sender);

private:
    void registerHandlers();
};

} // namespace korva
