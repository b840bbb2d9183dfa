// The plain window base, and the Enter key and start-up step the window bases share.
#pragma once

#include "platform/ui/form.h"

namespace korva {

/// What Enter does in a multi-line text control.
enum class MemoEnter { MovesFocus, NewLine };

/// The Enter key of the window bases, for a window that previews its keys. In a data grid the
/// selected column advances by one (from the last column back to column 0) and the key still
/// reaches the grid; in a memo it moves the focus on or is left to the memo as a line break,
/// as `memo` says; in any other control it is swallowed and the focus moves to the next
/// control in tab order. Every other key passes unchanged.
void enterAsTab(ui::Form& window, ui::KeyArgs& key, MemoEnter memo);

/// Runs the messages already queued, through the module's application object when there is
/// one: what a window base does when it is created.
void processPendingMessages();

/// The base of plain windows: caption "<Inserir um Título>" (each derived window sets its
/// own), the white tool-bar strip Panel_ToolBar with ToolBar1, and nothing else.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT
public:
    /// The base with its own stored layout, bound.
    explicit TF_Global_Form5(QWidget* parent = nullptr);

protected:
    /// For a derived window that builds its own complete stored layout and binds it.
    struct ChildLayout {};
    TF_Global_Form5(ChildLayout, QWidget* parent);
};

} // namespace korva
