// Writes the program icon as hicolor PNGs: renders the 32x32 XPM the program itself
// shows at every size a desktop asks for. Nearest-neighbour scaling only, so the
// pixel art keeps its hard edges instead of turning to a blur.
//
// usage: quorvel_render_icons OUTDIR SIZE...   -> OUTDIR/<S>x<S>/apps/quorvel.png

#include "resources/quorvel_icon.xpm"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QImage source = QImage(quorvel_icon_xpm).convertToFormat(QImage::Format_ARGB32);
    if (source.isNull()) {
        std::fprintf(stderr, "%s: the icon does not decode\n", argv[0]);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) {
            std::fprintf(stderr, "%s: bad size '%s'\n", argv[0], argv[i]);
            return 2;
        }
        const int side = static_cast<int>(size);
        const QImage scaled = side == source.width()
                                  ? source
                                  : source.scaled(side, side, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation);
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(side);
        const QString file = dir + QStringLiteral("/quorvel.png");
        if (!QDir().mkpath(dir) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
