// The font service's height rules and twips mapping, and the font dialog's
// face and size lists on a fixed set of faces.

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "shell/font_dialog.h"
#include "widgets/font_service.h"

// Tests the arithmetic of font heights, the mapping of painter units and the font dialog's lists
// of faces and sizes. The height rules take the resolution as an argument and so are checked with
// fixed numbers; fonts made for the real screen are checked only against those rules or against
// each other. The dialog gets its faces from the test, so the fonts installed on the machine do
// not matter to its lists. The functions here make failed comparisons of Qt strings readable.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
static void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '"' << list.join("\", \"").toStdString() << '"';
}

namespace {

TEST(DialogFontService, HeightRules) {
    struct Case {
        int dpi;
        int points;
        int type;
        int height;
        int height_points;
    };
    // The height is dpi * points / 72, cut off and made negative: 96 * 10 / 72 = 13.33 gives -13.
    // Without the TrueType bit, type 0 included, a third is added and cut off again: at 120 dpi
    // 16.67 gives -16, then 21.33 gives -21. With both bits set, TrueType decides.
    const Case cases[] = {
        {96, 10, FONT_TYPE_TRUETYPE, -13, -13},
        {96, 10, FONT_TYPE_RASTER, -17, -13},  // -13 * 4 / 3, truncated
        {96, 8, FONT_TYPE_TRUETYPE, -10, -10},
        {96, 8, FONT_TYPE_RASTER | FONT_TYPE_DEVICE, -13, -10},
        {96, 8, FONT_TYPE_TRUETYPE | FONT_TYPE_RASTER, -10, -10},
        {120, 10, FONT_TYPE_TRUETYPE, -16, -16},
        {120, 10, 0, -21, -16},
        {72, 72, 0, -96, -72},
        {96, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.points << " pt, type " << c.type);
        EXPECT_EQ(font_height(c.dpi, c.points, c.type), c.height);
        EXPECT_EQ(font_height_points(c.dpi, c.points), c.height_points);
    }
}

TEST(DialogFontService, FontsTakeTheHeightAtTheScreensResolution) {
    // The resolution depends on the machine, so the expected sizes are computed from it.
    const int dpi = screen_dpi_y();
    const QFont tt = font_create("Courier", 10, FONT_TYPE_TRUETYPE);
    EXPECT_EQ(tt.family(), "Courier");
    // The font service counts heights as negative, Qt wants a positive pixel size, hence the sign.
    EXPECT_EQ(tt.pixelSize(), -font_height(dpi, 10, FONT_TYPE_TRUETYPE));
    EXPECT_EQ(font_create("Courier", 10, FONT_TYPE_RASTER).pixelSize(),
              -font_height(dpi, 10, FONT_TYPE_RASTER));
    EXPECT_EQ(font_create_points("Courier", 10).pixelSize(), -font_height_points(dpi, 10));

    const FontMeasure small = font_measure("Courier", 8);
    const FontMeasure large = font_measure("Courier", 24);
    EXPECT_GT(small.char_width, 0);
    EXPECT_GT(small.line_height, 0);
    EXPECT_GT(large.line_height, small.line_height);
}

TEST(DialogFontService, TwipsMappingMakesOneUnitOneTwip) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);  // 96 dpi
    image.setDotsPerMeterY(4724);  // 120 dpi
    QPainter painter(&image);
    set_twips_mapping(painter);
    // An inch has 1440 twips, so x = 1440 is one inch, 96 pixels, and y = 2880 is two inches at
    // 120 dpi, 240 pixels. Different resolutions on the two axes would show them swapped.
    EXPECT_EQ(painter.transform().map(QPointF(1440, 2880)), QPointF(96, 240));
}

TEST(DialogFontSizes, MergeAddsEachSizeOnceSortedAsText) {
    const FontFace courier{"Courier", FONT_TYPE_RASTER, {12, 8, 10}};
    const FontFace fixed{"Fixed", FONT_TYPE_RASTER, {10, 9, 8}};
    const FontFace sans{"Sans", FONT_TYPE_TRUETYPE, {}};
    QStringList sizes;
    font_sizes_merge(sizes, courier);
    EXPECT_EQ(sizes, QStringList({" 8", "10", "12"}));
    font_sizes_merge(sizes, fixed);
    // Of 10, 9 and 8 only 9 is new. One-digit sizes carry a leading blank, which makes the order
    // as text the order by number: " 9" stands before "10".
    EXPECT_EQ(sizes, QStringList({" 8", " 9", "10", "12"}));

    QStringList standard;
    // A face without sizes of its own brings the standard list, and merging it twice adds nothing.
    font_sizes_merge(standard, sans);
    font_sizes_merge(standard, sans);
    EXPECT_EQ(standard, QStringList({" 8", " 9", "10", "11", "12", "14", "16", "18", "20", "22",
                                     "24", "26", "28", "36", "48", "72"}));
}

class DialogFont : public ::testing::Test {
  protected:
    const QList<FontFace> faces_ = {
        {"Fixed", FONT_TYPE_RASTER, {13, 9}},
        {"Courier", FONT_TYPE_RASTER, {12, 8, 10}},
        {"Sans", FONT_TYPE_TRUETYPE, {}},
        {"Courier", FONT_TYPE_TRUETYPE, {}},  // a second style of a listed face
    };

    static QListWidget* faces(FontDialog& d) { return d.findChild<QListWidget*>("id101"); }
    static QListWidget* sizes(FontDialog& d) { return d.findChild<QListWidget*>("id103"); }
    static QStringList texts(const QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) {
            result << list->item(i)->text();
        }
        return result;
    }
};

TEST_F(DialogFont, FacesSortedWithTheirTypeAndSizesAccumulate) {
    // The given face is not in the list, so the first row of each list is selected instead.
    FontDialog d(nullptr, "Unlisted", 8, 0, faces_);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Schriftart");
    EXPECT_EQ(texts(faces(d)), QStringList({"Courier", "Fixed", "Sans"}));
    // Courier is listed once and keeps the type of its first entry; the later TrueType style does
    // not replace it.
    EXPECT_EQ(faces(d)->item(0)->data(Qt::UserRole).toInt(), FONT_TYPE_RASTER);
    EXPECT_EQ(faces(d)->item(2)->data(Qt::UserRole).toInt(), FONT_TYPE_TRUETYPE);
    EXPECT_EQ(faces(d)->currentRow(), 0);
    EXPECT_EQ(sizes(d)->currentRow(), 0);
    EXPECT_EQ(texts(sizes(d)), QStringList({" 8", "10", "12"}));

    faces(d)->setCurrentRow(1);
    // Fixed adds 9 and 13 to the sizes that Courier brought; going back to Courier does not remove
    // them.
    EXPECT_EQ(texts(sizes(d)), QStringList({" 8", " 9", "10", "12", "13"}));
    faces(d)->setCurrentRow(0);
    EXPECT_EQ(texts(sizes(d)), QStringList({" 8", " 9", "10", "12", "13"}));
    faces(d)->setCurrentRow(2);
    EXPECT_EQ(sizes(d)->count(), 17);  // the 16 standard sizes and the 13 of Fixed
}

TEST_F(DialogFont, OkIsTheOnlyWayOut) {
    FontDialog d(nullptr, "Fixed", 13, 0, faces_);
    d.show();
    EXPECT_EQ(faces(d)->currentItem()->text(), "Fixed");
    EXPECT_EQ(sizes(d)->currentItem()->text(), "13");
    QTest::keyClick(&d, Qt::Key_Escape);
    // Neither Escape nor closing the window ends the dialog, as there is no cancelled state to
    // report.
    EXPECT_TRUE(d.isVisible());
    d.close();
    EXPECT_TRUE(d.isVisible());

    faces(d)->setCurrentRow(2);
    // The count is read after the face was changed, because that has just added the standard
    // sizes; the last one is 72.
    sizes(d)->setCurrentRow(sizes(d)->count() - 1);
    QTest::mouseClick(d.findChild<QPushButton*>("id1"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.face(), "Sans");
    EXPECT_EQ(d.points(), 72);
    EXPECT_EQ(d.font_type(), FONT_TYPE_TRUETYPE);
}

TEST_F(DialogFont, WithoutSelectionOkKeepsTheGivenValues) {
    // Without faces both lists stay empty, so OK has nothing to read from them and the values
    // passed in here come back unchanged.
    FontDialog d(nullptr, "Courier", 8, FONT_TYPE_RASTER, {});
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>("id1"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.face(), "Courier");
    EXPECT_EQ(d.points(), 8);
    EXPECT_EQ(d.font_type(), FONT_TYPE_RASTER);
}

}  // namespace
