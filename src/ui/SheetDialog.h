#pragma once

class QDialog;
class QWidget;

namespace SheetDialog {

// Makes `sheet` a window-modal sheet of the window of its parent, titled as that window, that
// deletes itself on closing, holds `content` at its ideal size and keeps the focus ring quiet until
// the keyboard is used.
void setUp(QDialog& sheet, QWidget* content);

} // namespace SheetDialog
