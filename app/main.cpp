// The window program: Qt for windows, dialogs, boxes and the event loop, GStreamer for playback,
// and the application object that runs the main window.

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <string>

#include "korvane/Version.h"
#include "platform/gst/GstAudioDecoder.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"

namespace {

constexpr int kExitUsage = 2;

struct CommandLine {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print this text and end.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Print the version and end.")};

    CommandLine() {
        parser.setApplicationDescription(QStringLiteral(
            "Korvane splits WAV files by copying bytes: one range, N equal parts, pieces of\n"
            "S seconds, or the pieces between the marks and regions you place.\n"
            "Given a FILE, it starts with that file open, as if it had been chosen with\n"
            "\"Open WAV\"; a file that cannot be opened gets the same messages."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("The WAV file to open at start-up."),
                                     QStringLiteral("[FILE]"));
    }
};

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

void Print(std::FILE* stream, const QString& text) {
    // Help and version texts: nothing to do when the terminal is gone.
    (void)std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(korvane::kVersion));

    // --help and --version answer before any window system is reached, so that they work without
    // a display. Qt's own options (-platform, ...) are not known yet and do not count here.
    {
        CommandLine early;
        (void)early.parser.parse(ArgumentsOf(argc, argv));
        if (early.parser.isSet(early.version)) {
            Print(stdout,
                  QStringLiteral("korvane %1\n").arg(QString::fromLatin1(korvane::kVersion)));
            return 0;
        }
        if (early.parser.isSet(early.help)) {
            // Without an application object Qt does not know the program's name yet.
            QString text = early.parser.helpText();
            text.replace(QStringLiteral("<executable_name>"), QStringLiteral("korvane"));
            Print(stdout, text);
            return 0;
        }
    }

    QApplication application(argc, argv);
    // The desktop entry's name: how Wayland compositors find the window's icon and name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(korvane::kApplicationId));

    // QApplication has taken its own options out of the arguments.
    CommandLine commandLine;
    if (!commandLine.parser.parse(QCoreApplication::arguments())) {
        Print(stderr, QStringLiteral("korvane: %1\n\n%2")
                          .arg(commandLine.parser.errorText(), commandLine.parser.helpText()));
        return kExitUsage;
    }
    const QStringList files = commandLine.parser.positionalArguments();
    if (files.size() > 1) {
        Print(stderr,
              QStringLiteral("korvane: one FILE at most\n\n%1").arg(commandLine.parser.helpText()));
        return kExitUsage;
    }
    // Made absolute, as the file chooser gives it.
    const std::string startupFile =
        files.isEmpty() ? std::string() : QFileInfo(files.front()).absoluteFilePath().toStdString();

    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events);
    korvane::GstAudioDecoders decoders;
    korvane::qt::QtPlatform platform(events, media, decoders);

    korvane::CMainApp app(platform.platform(), korvane::HomeFolderFromEnvironment, startupFile);
    app.InitInstance();
    return 0;
}
