// Draws an SVG icon as PNG files of the given sizes, for desktops that do
// not draw SVG icons themselves.
//
//   render-icon ICON.svg OUTPUT-DIR SIZE...   writes OUTPUT-DIR/SIZExSIZE/NAME.png

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Sizes are checked only as each is reached, so a bad size after good ones returns 2 and leaves
// the earlier PNGs written. A failed write also stops the run but returns 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: render-icon ICON.svg OUTPUT-DIR SIZE...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    // completeBaseName drops only the last suffix, so "app.icon.svg" becomes "app.icon.png".
    const QString name = QFileInfo(svg).completeBaseName() + ".png";
    for (int i = 3; i < argc; ++i) {
        // toInt gives 0 for text that is not a number, so "abc" falls into the bad-size branch
        // along with "0" and negative sizes.
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "render-icon: bad size %s\n", argv[i]);
            return 2;
        }
        // The transparent fill keeps the areas the SVG does not paint see-through in the PNG.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Both "%2" take the size, so "out" and 48 give "out/48x48".
        const QString dir = QString("%1/%2x%2").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + "/" + name, "PNG")) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(dir + "/" + name));
            return 1;
        }
    }
    return 0;
}
