#include "platform/qt/Resources.h"

#include "platform/Units.h"

#include "resources/lens.xpm"
#include "resources/quorvel_icon.xpm"

#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform::qt {

QPixmap pixmapOf(Resource resource) {
    switch (resource) {
    case Resource::ProgramIcon:
        return QPixmap(quorvel_icon_xpm);
    case Resource::LensPicture:
        return QPixmap(lens_xpm);
    }
    return {};
}

namespace {

template <auto destroy> struct FcDeleter {
    template <typename T> void operator()(T* p) const { destroy(p); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcDeleter<FcPatternDestroy>>;
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcDeleter<FcObjectSetDestroy>>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcDeleter<FcFontSetDestroy>>;

// Asked of fontconfig itself, not of the toolkit's font database: the toolkit fills its
// database at its first font, and the forms' first font is drawn after the lens shows.
bool installed(const QString& family) {
    const FcPatternPtr pattern(FcPatternCreate());
    const FcObjectSetPtr properties(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !properties) return false;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.data()));
    const FcFontSetPtr fonts(FcFontList(nullptr, pattern.get(), properties.get()));
    return fonts && fonts->nfont > 0;
}

// The first of `candidates` installed, alone. A font that names several families has the
// toolkit sort every installed font for fallbacks at each script it first draws, though the
// family it takes (the first one installed) holds every glyph of the forms' captions; a font
// of one family looks for fallbacks only for a glyph that family lacks. Where none is
// installed the whole list is kept, and the toolkit's own search goes down it.
QStringList installedFamily(const QStringList& candidates) {
    for (const QString& family : candidates)
        if (installed(family)) return {family};
    return candidates;
}

} // namespace

QFont fontOf(const FontDesign& design) {
    QFont font;
    // fontconfig knows no Japanese Windows family names; IPA P Gothic has the same
    // proportional metrics and stands in for them.
    font.setFamilies(installedFamily(
        {QString::fromStdString(design.family), QStringLiteral("MS PGothic"),
         QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
         QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")}));
    font.setPixelSize(toInt32(design.points * 96.0 / 72.0));
    font.setBold(design.bold);
    return font;
}

} // namespace platform::qt
