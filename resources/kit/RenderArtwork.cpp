// Renders the kit's SVG artwork to the images the controls load, at each drawing's own size.
//
//   RenderArtwork OUTPUT_FOLDER SOURCE.svg NAME [SOURCE.svg NAME ...]
//
// NAME is the image's path below OUTPUT_FOLDER; its extension picks the format. BMP has no
// alpha channel: those drawings paint their own opaque background.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: RenderArtwork OUTPUT_FOLDER SOURCE.svg NAME ...\n");
        return 2;
    }
    // Drawings with text need fonts, which need an application object; no window system.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i + 1 < argc; i += 2) {
        const QString source = QString::fromLocal8Bit(argv[i]);
        const QString target = output.filePath(QString::fromLocal8Bit(argv[i + 1]));
        QSvgRenderer renderer(source);
        if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
            std::fprintf(stderr, "RenderArtwork: cannot read %s\n", argv[i]);
            return 1;
        }
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        const bool opaque = QFileInfo(target).suffix().compare("bmp", Qt::CaseInsensitive) == 0;
        if (opaque)
            image = image.convertToFormat(QImage::Format_RGB32);
        if (!QDir().mkpath(QFileInfo(target).path()) || !image.save(target)) {
            std::fprintf(stderr, "RenderArtwork: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
