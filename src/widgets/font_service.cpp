#include "widgets/font_service.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

int font_height(int dpi, int points, int font_type) {
    int h = (dpi * points) / -72;
    if (!(font_type & FONT_TYPE_TRUETYPE)) {
        h = h * 4 / 3;
    }
    return h;
}

int font_height_points(int dpi, int points) {
    return (points * dpi) / -72;
}

int screen_dpi_y() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
}

static QFont font_of_height(const QString& face, int height) {
    QFont font(face);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        font.setPixelSize(height);
    }
    return font;
}

QFont font_create(const QString& face, int points, int font_type) {
    return font_of_height(face, font_height(screen_dpi_y(), points, font_type));
}

QFont font_create_points(const QString& face, int points) {
    return font_of_height(face, font_height_points(screen_dpi_y(), points));
}

FontMeasure font_measure(const QString& face, int points) {
    QFontMetrics metrics(font_create_points(face, points));
    return {metrics.averageCharWidth(), metrics.height() + metrics.leading()};
}

void set_twips_mapping(QPainter& painter) {
    QPaintDevice* device = painter.device();
    const int dpi_x = device ? device->logicalDpiX() : 96;
    const int dpi_y = device ? device->logicalDpiY() : 96;
    painter.setWorldTransform(QTransform::fromScale(dpi_x / 1440.0, dpi_y / 1440.0));
}
