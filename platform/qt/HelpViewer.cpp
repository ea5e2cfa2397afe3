#include "platform/qt/HelpViewer.h"

#include "platform/Failure.h"
#include "platform/qt/ShippedFiles.h"
#include "platform/qt/ToolkitTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <filesystem>

namespace platform::qt {

namespace {

// Far above any help we ship; it only keeps a stray large file from being read whole.
constexpr qint64 maxHelpBytes = 1024 * 1024;

constexpr int helpFontPixels = 14;
constexpr int helpWidth = 560;
constexpr int helpHeight = 480;

const QString helpTitle = QStringLiteral("Quorvel ヘルプ");

bool isBareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Shows the help text and nothing else: no page is fetched, no image or style sheet
// is loaded from disk (an image shows as nothing), and a link leads only to a place
// inside the same page.
class HelpBrowser final : public QTextBrowser {
public:
    HelpBrowser() {
        setAttribute(Qt::WA_DeleteOnClose);
        // An open help window must not keep the program alive once its main window
        // has been closed.
        setAttribute(Qt::WA_QuitOnClose, false);
        setWindowTitle(helpTitle);
        setOpenLinks(false);
        setOpenExternalLinks(false);
        // The program switches high-DPI scaling off, so a size in pixels reads the
        // same on every display.
        QFont font = QApplication::font();
        font.setFamilies({QStringLiteral("IPAPGothic"), font.family()});
        font.setPixelSize(helpFontPixels);
        setFont(font);
        document()->setDefaultFont(font);
        document()->setDocumentMargin(10);
        resize(helpWidth, helpHeight);
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme().isEmpty() && url.path().isEmpty() && !url.fragment().isEmpty())
                scrollToAnchor(url.fragment());
        });
    }

    // A null answer would send the document to open the file itself (against the working
    // directory when the name is relative), and a null image would send the image
    // handler to load it by name: so every resource is answered, with nothing.
    QVariant loadResource(int type, const QUrl&) override {
        switch (type) {
        case QTextDocument::ImageResource: return nothingToShow();
        case QTextDocument::StyleSheetResource: return QString();
        default: return QByteArray();
        }
    }

private:
    static QImage nothingToShow() {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }
};

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readHelpText(const std::string& bareName, QString& text) {
    const std::optional<QString> path = resolveHelpFile(bareName);
    if (!path) return ReadResult::Missing;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return ReadResult::Unreadable;
    const QByteArray bytes = file.read(maxHelpBytes + 1);
    if (bytes.size() > maxHelpBytes || file.error() != QFileDevice::NoError)
        return ReadResult::Unreadable;
    text = QString::fromUtf8(bytes);
    return ReadResult::Read;
}

void reportProblem(const std::string& bareName, ReadResult result) {
    const QString name = QString::fromStdString(bareName);
    const QString text =
        result == ReadResult::Missing
            ? QStringLiteral("ヘルプ ファイル \"%1\" が見つかりません。").arg(name)
            : QStringLiteral("ヘルプ ファイル \"%1\" を読み込めません。").arg(name);
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Quorvel"), text);
}

std::optional<QString> regularFileIn(const QString& directory, const QString& name) {
    const QFileInfo info(QDir(directory), name);
    if (!info.isFile()) return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}

// Beside the program in the build tree; in the data directory once installed.
QString helpDirectoryFor(const QString& programDir) {
    const std::filesystem::path directory =
        shippedDirectory(programDir.toStdString(), QUORVEL_DATA_FROM_BIN);
    return QString::fromStdString(directory.string());
}

} // namespace

std::optional<QString> resolveHelpFile(const std::string& bareName) {
    if (!isBareName(bareName) || QCoreApplication::instance() == nullptr) return std::nullopt;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (programDir.isEmpty()) return std::nullopt;
    return regularFileIn(helpDirectoryFor(programDir), QString::fromStdString(bareName));
}

void showHelp(const std::string& bareName, unsigned command) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw Failure("help needs the widget toolkit running");
    // Only the contents page exists to be shown, so every command lands there.
    static_cast<void>(command);
    useJapaneseToolkitTexts(); // the message box's buttons, the viewer's context menu

    QString text;
    if (const ReadResult result = readHelpText(bareName, text); result != ReadResult::Read) {
        reportProblem(bareName, result);
        return;
    }

    // The window deletes itself when closed, which clears this pointer; whatever is
    // still open when the program quits goes with the event loop.
    static QPointer<HelpBrowser> viewer;
    if (viewer.isNull()) {
        viewer = new HelpBrowser;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer.data(),
                         &QObject::deleteLater);
    }
    viewer->setHtml(text);
    viewer->moveCursor(QTextCursor::Start);
    viewer->verticalScrollBar()->setValue(0);
    viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

} // namespace platform::qt
