// The about box: title, version line, and the two ways to close it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "shell/about_box.h"

namespace {

TEST(DialogAbout, ShowsTitleAndVersionAndCloses) {
    for (bool by_escape : {false, true}) {
        AboutBox box(nullptr);
        box.show();
        EXPECT_EQ(box.findChild<QLabel*>("id101")->text(), "Orbweaver");
        EXPECT_EQ(box.findChild<QLabel*>("id102")->text(), "Version 0.1.0");
        if (by_escape) {
            QTest::keyClick(&box, Qt::Key_Escape);
        } else {
            QTest::mouseClick(box.findChild<QPushButton*>("id1"), Qt::LeftButton);
        }
        EXPECT_FALSE(box.isVisible());
    }
}

}  // namespace
