// Qt's own texts come in German once the shell's translations are in.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "shell/translations.h"

namespace {

// Labels keep menu order and stay as they are, with the & of the mnemonic and anything behind a
// tab, so a caller can take the first command or look for a whole label.
QStringList action_texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            texts << a->text();
        }
    }
    return texts;
}

// Takes the translations out again, so that the other tests see Qt as it
// starts.
struct Uninstall {
    // unique_ptr skips its deleter for null, so a failed installation meets only the ASSERT below.
    void operator()(QTranslator* t) const {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
};

TEST(Translations, MessageBoxesAndStandardMenusSpeakGerman) {
    // Declared first and so destroyed last: the translator is in before the widgets ask for their
    // texts and goes after them.
    const std::unique_ptr<QTranslator, Uninstall> translator(install_translations());
    ASSERT_NE(translator, nullptr) << "Qt's German catalogue is missing";

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "&Ja");
    EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), "&Nein");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "Abbrechen");

    QLineEdit edit;
    // The caller owns this menu; declared after edit, it is deleted before its parent could do so.
    const std::unique_ptr<QMenu> context(edit.createStandardContextMenu());
    // Behind a tab, the shortcut.
    const QStringList edit_texts = action_texts(context.get());
    ASSERT_FALSE(edit_texts.isEmpty());
    // The part before the tab is compared, since the shortcut behind it depends on the platform.
    EXPECT_EQ(edit_texts.first().section(QLatin1Char('\t'), 0, 0).toStdString(), "&Rückgängig");
    EXPECT_TRUE(edit_texts.contains(QStringLiteral("Löschen")))
        << edit_texts.join(", ").toStdString();

    QMdiArea area;
    QMdiSubWindow* child = area.addSubWindow(new QWidget);
    const QStringList system_texts = action_texts(child->systemMenu());
    EXPECT_TRUE(system_texts.contains(QStringLiteral("Schl&ießen")))
        << system_texts.join(", ").toStdString();
}

}  // namespace
