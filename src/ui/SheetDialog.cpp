#include "ui/SheetDialog.h"

#include "ui/QuietFocusWindow.h"

#include <QDialog>
#include <QVBoxLayout>

namespace SheetDialog {

void setUp(QDialog& sheet, QWidget* content)
{
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    sheet.setWindowModality(Qt::WindowModal);
    QuietFocus::install(&sheet);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

} // namespace SheetDialog
