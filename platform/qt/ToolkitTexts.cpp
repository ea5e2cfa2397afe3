/*
 * Installs Qt's Japanese texts at most once per application, using a named child object of the
 * application as the mark that this was done.
 */
#include "platform/qt/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::qt {

namespace {

const QString kName = QStringLiteral("quorvel-toolkit-texts");

} // namespace

void useJapaneseToolkitTexts() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly)) return;
    auto* translator = new QTranslator(app); // the application owns it
    translator->setObjectName(kName);
    // A failed load leaves the named translator behind uninstalled, so later calls return early
    // and do not try again.
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace platform::qt
