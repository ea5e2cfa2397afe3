// The forms' style on the toolkit's offscreen platform: the menu bar's extension icon is the
// style's own, made only when drawn.
#include "platform/qt/FormStyle.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <memory>

namespace {

using platform::qt::FormStyle;

bool anImagePluginLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (std::strstr(info->dlpi_name, "/imageformats/")) *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// Runs first (the test's order is fixed): nothing has read an image yet.
TEST(FormStyle, AMenuBarIsMadeWithoutLoadingAnImagePlugin) {
    ASSERT_FALSE(anImagePluginLoaded());
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("編集(&E)"));
    EXPECT_FALSE(anImagePluginLoaded());
}

TEST(FormStyle, DrawsTheExtensionIconsOfTheStyleItStandsFor) {
    const auto* mineStyle = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(mineStyle);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(mineStyle->baseStyle()->name()));
    ASSERT_TRUE(plain);
    for (const auto icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon mine = QApplication::style()->standardIcon(icon);
        const QIcon theirs = plain->standardIcon(icon);
        for (const int side : {16, 32}) {
            SCOPED_TRACE(side);
            EXPECT_EQ(mine.actualSize(QSize(side, side)), theirs.actualSize(QSize(side, side)));
            const QImage drawn = mine.pixmap(side).toImage();
            EXPECT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn, theirs.pixmap(side).toImage());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(new FormStyle); // the application owns its style
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
