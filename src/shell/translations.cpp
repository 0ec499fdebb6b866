/*
 * Creates the translator as a child of the application and gives it back only when both loading
 * and installing succeeded.
 */
#include "shell/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* install_translations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return nullptr;
    }
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Left alone, it would stay until the application ends.
        delete translator;
        return nullptr;
    }
    return translator;
}
