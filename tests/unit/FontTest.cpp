// The forms' fonts, on the toolkit's offscreen platform with the machine's own fontconfig.
#include "platform/Design.h"
#include "platform/qt/Resources.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>

namespace {

int& fontSorts() {
    static int sorts = 0;
    return sorts;
}

} // namespace

// Every call of the toolkit's that ranks all installed fonts against the one asked for, the
// look for fallback faces, is counted on its way to fontconfig.
extern "C" FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim,
                                 FcCharSet** coverage, FcResult* result) {
    using Sort = FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
    static const auto sort = reinterpret_cast<Sort>(dlsym(RTLD_NEXT, "FcFontSort"));
    ++fontSorts();
    return sort(config, pattern, trim, coverage, result);
}

namespace {

using platform::FontDesign;
using platform::qt::fontOf;

struct FontCase {
    std::string name;
    FontDesign design;
    int pixels;
};

// The main window's menu captions and the about box's labels: each family asked for is a
// Windows family or IPA P Gothic, which stands in for it.
const FontCase kFonts[] = {
    {"Captions", {"IPAPGothic", 9, false}, 12},
    {"AboutBox", {"ＭＳ Ｐゴシック", 14.25, true}, 19},
    {"UnknownFamily", {"No Such Family", 9, false}, 12},
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.name;
}

class FontOf : public testing::TestWithParam<FontCase> {};

TEST_P(FontOf, IsTheInstalledStandInAtItsDesignSize) {
    const FontCase& c = GetParam();
    const QFont font = fontOf(c.design);
    const QFontInfo drawn(font);
    EXPECT_EQ(drawn.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(drawn.pixelSize(), c.pixels);
    EXPECT_EQ(drawn.bold(), c.design.bold);
}

// The face has every glyph of the captions, so none is looked for elsewhere: a font that
// named the stand-ins after it had all installed fonts sorted for each script measured.
TEST_P(FontOf, MeasuresJapaneseCaptionsWithoutSortingFonts) {
    const QFontMetrics metrics(fontOf(GetParam().design));
    const int before = fontSorts();
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("編集(&E) ヘルプ(&H) Quorvel")), 0);
    EXPECT_EQ(fontSorts() - before, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, FontOf, testing::ValuesIn(kFonts),
                         [](const auto& named) { return named.param.name; });

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    const QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
