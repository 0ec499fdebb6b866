#pragma once
// The font service of the text-based rule views: screen fonts from a face
// name and a point size, their metrics, and the twips mapping.

#include <QFont>
#include <QString>

class QPainter;

// Font type flags as the face list reports them. A scalable face counts as
// TrueType, a bitmap face as raster.
constexpr int FONT_TYPE_RASTER = 0x0001;
constexpr int FONT_TYPE_DEVICE = 0x0002;
constexpr int FONT_TYPE_TRUETYPE = 0x0004;

// The point sizes offered for scalable faces.
constexpr int kFontStandardSizes[16] = {8,  9,  10, 11, 12, 14, 16, 18,
                                        20, 22, 24, 26, 28, 36, 48, 72};

// The height font_create asks for at `dpi` (negative: character height in
// pixels): (dpi * points) / -72, times 4/3 when the TrueType bit is clear,
// each division truncating toward zero.
int font_height(int dpi, int points, int font_type);
// The same without the 4/3 rule: (points * dpi) / -72.
int font_height_points(int dpi, int points);

// The screen's logical vertical resolution (96 when there is no screen).
int screen_dpi_y();

// A screen font of `face` with the height of font_height at the screen's dpi.
QFont font_create(const QString& face, int points, int font_type);
// A screen font of `face` with the height of font_height_points.
QFont font_create_points(const QString& face, int points);

struct FontMeasure {
    int char_width;   // average character width
    int line_height;  // character height plus external leading
};
// The metrics of font_create_points(face, points) on the screen.
FontMeasure font_measure(const QString& face, int points);

// Makes one logical unit of the painter one twip (1/1440 inch) on its
// device: scale dpi_x / 1440 by dpi_y / 1440 from the origin.
void set_twips_mapping(QPainter& painter);
