#include "ui/SheetDialog.h"

#include "ui/QuietFocusWindow.h"

#include <QDialog>
#include <QVBoxLayout>

namespace SheetDialog {

void setUp(QDialog& sheet, QWidget* content)
{
    // Where the desktop shows a sheet as a window of its own, it carries its window's title rather
    // than the program's name.
    if (const QWidget* owner = sheet.parentWidget())
        sheet.setWindowTitle(owner->window()->windowTitle());
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    sheet.setWindowModality(Qt::WindowModal);
    QuietFocus::install(&sheet);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

} // namespace SheetDialog
