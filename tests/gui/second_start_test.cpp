// Second starts of the real workbench while a first one runs: each hands
// its project (or nothing) over and ends; the first opens the project, runs
// its "Projekt" dialog, and lives on. Two real processes, offscreen, with
// their own settings and runtime folders; the first one's dialogs are
// closed by a plug-in loaded into it (plugins/answer_dialogs.cpp).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 25;
constexpr int kWaitMs = 30000;

QStringList log_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until `done` holds; false when `process` ended or the time ran out.
bool wait_while_running(QProcess& process, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kWaitMs || process.waitForFinished(20) ||
            process.state() == QProcess::NotRunning) {
            return false;
        }
    }
    return true;
}

QString describe(QProcess& process) {
    return QStringLiteral("state %1, exit status %2, code %3, stderr:\n%4")
        .arg(process.state())
        .arg(process.exitStatus())
        .arg(process.exitCode())
        .arg(QString::fromUtf8(process.readAllStandardError()));
}

TEST(SecondStart, HandsItsProjectToTheFirstWhichLivesOn) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    for (const char* sub : {"config", "runtime", "tmp"}) {
        ASSERT_TRUE(dir.mkpath(QLatin1String(sub)));
    }
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("runtime")).constData(), 0700), 0);
    const QString log = dir.filePath("dialogs.log");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
    env.insert("TMPDIR", dir.filePath("tmp"));
    QProcessEnvironment first_env = env;
    first_env.insert("QT_PLUGIN_PATH", ORB_TEST_QT_PLUGINS);
    first_env.insert("QT_QPA_GENERIC_PLUGINS", "orbanswerdialogs:" + log);

    QProcess first;
    first.setProcessEnvironment(first_env);
    first.setProgram(ORB_WORKBENCH_PATH);
    first.start();
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(wait_while_running(first, [&] { return log_lines(log).contains("ready"); }))
        << describe(first).toStdString();
    // It listens where nobody else can have put a socket first.
    EXPECT_TRUE(QFileInfo::exists(
        dir.filePath("runtime/orbweaver-" + QString::number(static_cast<qulonglong>(getuid())))));

    const QString project = QStringLiteral(ORB_SOURCE_DIR "/examples/02-tank.fp");
    int opened = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Now and then a start without a project, which only brings the
        // first to the front.
        const bool with_project = round % 5 != 4;
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(ORB_WORKBENCH_PATH, with_project ? QStringList{project} : QStringList{});
        ASSERT_TRUE(second.waitForFinished(kWaitMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        if (with_project) {
            ++opened;
            ASSERT_TRUE(wait_while_running(
                first,
                [&] {
                    return log_lines(log).filter(QRegularExpression("^frame ")).size() == opened;
                }))
                << "the first instance: " << describe(first).toStdString() << "\nits dialogs:\n"
                << log_lines(log).join('\n').toStdString();
        } else {
            first.waitForFinished(100);
        }
        ASSERT_EQ(first.state(), QProcess::Running) << describe(first).toStdString();
    }

    // Each handed-over project came up with its dialog, and the frame shows
    // it once the dialog is closed.
    QStringList expected{"ready"};
    for (int i = 0; i < opened; ++i) {
        expected << "dialog Projekt"
                 << "frame Orbweaver (02-tank)";
    }
    EXPECT_EQ(log_lines(log).join('\n').toStdString(), expected.join('\n').toStdString());

    // Starts at once: the later ones come while the first one's dialog is
    // up, and each project opens in turn once the dialog before is closed
    // (the title between two of them may be the empty frame's).
    std::vector<std::unique_ptr<QProcess>> burst;
    for (int i = 0; i < 3; ++i) {
        burst.push_back(std::make_unique<QProcess>());
        burst.back()->setProcessEnvironment(env);
        burst.back()->start(ORB_WORKBENCH_PATH, QStringList{project});
    }
    for (auto& second : burst) {
        ASSERT_TRUE(second->waitForFinished(kWaitMs));
        EXPECT_EQ(second->exitCode(), 0);
    }
    opened += 3;
    ASSERT_TRUE(wait_while_running(first, [&] {
        return log_lines(log).filter(QRegularExpression("^frame ")).size() == opened;
    })) << describe(first).toStdString();
    const QStringList dialogs = log_lines(log).filter(QRegularExpression("^dialog "));
    EXPECT_EQ(dialogs.size(), opened);
    EXPECT_EQ(dialogs.count("dialog Projekt"), opened) << dialogs.join('\n').toStdString();
    EXPECT_EQ(log_lines(log).last(), "frame Orbweaver (02-tank)");
    first.kill();
    first.waitForFinished(kWaitMs);
}

}  // namespace
