// The membership picture of singletons, painted into an image: a spike at
// the attribute's position in its colour, the result a bar of the grade
// reached, and the result list left as the run made it.

#include "vareditor/membership_picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "model/project.h"
#include "support/project_builder.h"
#include "widgets/member_palette.h"

namespace {

// Rows of column x (from the bottom) painted in `colour`.
int height_in(const QImage& image, int x, QRgb colour) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        rows += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    }
    return rows;
}

QImage paint(Variable* v, const MbfMapping& m, const MembershipStyle& style) {
    QImage image(m.width, m.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    MembershipScratch scratch;
    paint_membership(p, *v, m, style, scratch);
    return image;
}

TEST(MembershipPicture, SingletonsAreSpikesAndTheirResultsBars) {
    // The singleton variable's attributes, and a one-point attribute of a
    // variable of curves, all drawn the same way.
    for (const std::int16_t curve : {CURVE_SINGLETON, CURVE_FUNCTION}) {
        Variable* v = builder::variable(nullptr, "s", VAR_OUTPUT, 101);
        v->curve_type = curve;
        v->value_index = 0;
        Member* a = builder::member(v, "a", {{30, 255}});
        Member* b = builder::member(v, "b", {{80, 255}});
        const MbfMapping m{101, 256, 101, 256};
        MembershipStyle style;
        style.area = QColor(128, 128, 128);
        style.value_line = false;

        QImage image = paint(v, m, style);
        EXPECT_GE(height_in(image, 30, member_colour(a->colour_index)), 250) << curve;
        EXPECT_GE(height_in(image, 80, member_colour(b->colour_index)), 250) << curve;
        // Nothing between them but the grade grid.
        EXPECT_LE(height_in(image, 55, member_colour(a->colour_index)), 0) << curve;

        // a reached half its grade, b nothing: a grey bar at a only, no ramp.
        objlist_append(a->result_points, mbpoint_create(30, 128));
        image = paint(v, m, style);
        EXPECT_EQ(height_in(image, 10, style.area.rgb()), 0) << curve;
        EXPECT_GE(height_in(image, 31, style.area.rgb()), 120) << curve;
        EXPECT_LE(height_in(image, 31, style.area.rgb()), 130) << curve;
        EXPECT_EQ(objlist_count(a->result_points), 1) << curve;
        variable_free(v);
    }
}

}  // namespace
