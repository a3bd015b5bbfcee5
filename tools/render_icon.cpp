// render_icon: draws the SVG icon as a square PNG of a given size, for menus and
// docks that show the icon theme's fixed sizes. The build runs it for each size
// it installs (cmake/KestroInstall.cmake).
//
// Usage: render_icon <icon.svg> <size> <output.png>
//
// The drawing goes through Qt's SVG image format plugin, the renderer that draws
// the program's own window icon from the same file. The PNG carries no time and
// no text, and its resolution is set here rather than taken from the machine, so
// every build writes the same bytes.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_icon <icon.svg> <size> <output.png>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    bool number = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&number);
    if (!number || size < 1 || size > 1024) {
        std::fprintf(stderr, "render_icon: the size must be a number of pixels from 1 to 1024\n");
        return 2;
    }

    if (!QImageReader::supportedImageFormats().contains("svg")) {
        std::fprintf(stderr, "render_icon: Qt's SVG image format plugin is missing (libqt6svg6)\n");
        return 1;
    }
    QImageReader reader(source, "svg");
    // Drawn at the size asked for, not drawn at its own size and scaled.
    reader.setScaledSize(QSize(size, size));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "render_icon: cannot draw %s: %s\n", qPrintable(source),
                     qPrintable(reader.errorString()));
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // 96 dots per inch, the usual figure for screen images.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);

    QImageWriter writer(output, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "render_icon: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
