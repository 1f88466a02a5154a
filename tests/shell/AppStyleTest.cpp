#include "shell/AppStyle.h"
#include "ui/MaterialSymbols.h"

#include <QApplication>
#include <QMenuBar>
#include <QString>

#include <gtest/gtest.h>

#include <link.h>

namespace {

bool imagePluginLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && QString::fromUtf8(info->dlpi_name).contains(QStringLiteral("/imageformats/")))
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

} // namespace

// The menu bar's overflow arrow comes from the icon font, so building the menu bar loads none of
// Qt's image format plugins; every other standard icon is the desktop style's.
TEST(AppStyleTest, TheMenuBarsOverflowArrowNeedsNoImagePlugin)
{
    MaterialSymbols::registerFont();
    ASSERT_TRUE(MaterialSymbols::font(16, false, 400).has_value());
    ASSERT_FALSE(imagePluginLoaded());
    QApplication::setStyle(new AppStyle);
    QMenuBar bar;
    EXPECT_FALSE(imagePluginLoaded());
    for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        EXPECT_FALSE(bar.style()->standardIcon(which, nullptr, &bar).isNull());
    EXPECT_FALSE(imagePluginLoaded());
    EXPECT_FALSE(bar.style()->standardIcon(QStyle::SP_DialogOkButton).isNull());
}
