#include "platform/qt/Resources.h"

#include "platform/Units.h"

#include "resources/lens.xpm"
#include "resources/quorvel_icon.xpm"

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

QFont fontOf(const FontDesign& design) {
    QFont font;
    // fontconfig knows no Japanese Windows family names; IPA P Gothic has the same
    // proportional metrics and stands in for them.
    font.setFamilies({QString::fromStdString(design.family), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(toInt32(design.points * 96.0 / 72.0));
    font.setBold(design.bold);
    return font;
}

} // namespace platform::qt
