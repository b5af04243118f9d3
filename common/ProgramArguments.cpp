// ProgramArguments.cpp - the programs' answer to an argument that begins with '-', and their look
// at the desktop session before the application object is made.
#include "ProgramArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace hal {

namespace {

// The platforms Qt tries for the windows, in its order, the first that starts serving: those
// QT_QPA_PLATFORM lists ("wayland;xcb", each name before any ':' and its options), else X11,
// after Wayland where the session says it is one.
QStringList PlatformsTried()
{
    QStringList names;
    const QString listed = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!listed.isEmpty()) {
        for (const QString &item : listed.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = item.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
            if (!name.isEmpty())
                names << name;
        }
        return names;
    }
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        names << QStringLiteral("wayland");
    names << QStringLiteral("xcb");
    return names;
}

// The names of the platform plugins Qt can load: built in, or in the folders it looks in (the one
// QT_QPA_PLATFORM_PLUGIN_PATH names, platforms/ in its plugin folders and beside the program).
// Their descriptions are read without loading them.
QStringList InstalledPlatforms()
{
    QStringList keys;
    const auto take = [&keys](const QJsonObject &meta) {
        if (!meta.value(QLatin1String("IID")).toString().startsWith(
                QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
            return;
        const QJsonObject described = meta.value(QLatin1String("MetaData")).toObject();
        for (const QJsonValue key : described.value(QLatin1String("Keys")).toArray())
            if (!keys.contains(key.toString().toLower()))
                keys << key.toString().toLower();
    };
    for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins())
        take(plugin.metaData());
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString &path : QCoreApplication::libraryPaths())
        folders << path + QLatin1String("/platforms");
    folders << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QLatin1String("/platforms");
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList(QDir::Files))
            if (QLibrary::isLibrary(file))
                take(QPluginLoader(dir.filePath(file)).metaData());
    }
    keys.sort();
    return keys;
}

// Whether a client can connect to the X display DISPLAY names, asked through the X client library
// Qt's X11 platform itself uses (true when that library cannot be loaded: Qt then says why).
bool XDisplayAnswers()
{
    QLibrary xcb(QStringLiteral("xcb"), 1);
    using Connect = void *(*)(const char *display, int *screen);
    using HasError = int (*)(void *connection);
    using Disconnect = void (*)(void *connection);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return true;
    void *connection = connect(nullptr, nullptr);
    const bool answers = hasError(connection) == 0;
    disconnect(connection);
    return answers;
}

// Why the platform cannot open a window here; empty when nothing is found wrong (Qt may still
// fail, and says why then). `installed` is empty when no plugin was found at all: Qt's plugins
// are then where this cannot look, and are not judged.
QString PlatformProblem(const QString &name, const QStringList &installed)
{
    if (!installed.isEmpty() && !installed.contains(name))
        return QStringLiteral("the Qt platform \"%1\" is not installed (installed: %2)")
            .arg(name, installed.join(QLatin1String(", ")));
    if (name != QLatin1String("xcb"))
        return {};
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("X11 (the Qt platform \"xcb\") needs DISPLAY, which is not set");
    if (!XDisplayAnswers())
        return QStringLiteral("the X display DISPLAY=%1 does not answer (a display that was closed, or an ssh "
                              "session's forwarding that has ended)")
            .arg(display);
    return {};
}

void PrintUsage(const ProgramUsage &usage, std::FILE *to)
{
    std::fprintf(to, "Usage: %s%s%s\n%s", usage.Name, *usage.Synopsis ? " " : "", usage.Synopsis, usage.Text);
    std::fprintf(to,
                 "  --help     print this text\n"
                 "  --version  print the version\n"
                 "Shipped files (language files, tables, help documents) are read from the current\n"
                 "folder first, then from share/" HAL_PACKAGE_NAME "/ beside the program's folder.\n");
}

} // namespace

const char *ProgramVersion() { return HAL_VERSION; }

int HandleDashArguments(int argc, const char *const *argv, const ProgramUsage &usage, std::FILE *out,
                        std::FILE *err)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!a || a[0] != '-')
            continue;
        if (std::strcmp(a, "--version") == 0) {
            std::fprintf(out, "%s %s\n", usage.Name, ProgramVersion());
            return 0;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            PrintUsage(usage, out);
            return 0;
        }
        std::fprintf(err, "%s: unknown option '%s'\n", usage.Name, a);
        PrintUsage(usage, err);
        return BadArgumentsExit;
    }
    return -1;
}

int CheckDesktopSession(const ProgramUsage &usage, std::FILE *err)
{
    bool set = false;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        set = set || (value && *value);
    }
    if (!set) {
        std::fprintf(err,
                     "%s needs a desktop session to open its windows, and none is set: start it on a\n"
                     "desktop (DISPLAY or WAYLAND_DISPLAY set), or name a Qt platform in QT_QPA_PLATFORM.\n",
                     usage.Name);
        return NoDesktopExit;
    }
    // Set is not yet usable: a display that is gone, or a platform that is not installed, would end
    // in the application object's abort. The first platform with nothing found wrong is Qt's.
    const QStringList installed = InstalledPlatforms();
    QStringList problems;
    for (const QString &name : PlatformsTried()) {
        const QString problem = PlatformProblem(name, installed);
        if (problem.isEmpty())
            return -1;
        problems << problem;
    }
    if (problems.isEmpty())
        return -1;
    std::fprintf(err,
                 "%s cannot open its windows: %s.\n"
                 "Start it on a desktop, or name an installed Qt platform in QT_QPA_PLATFORM.\n",
                 usage.Name, problems.join(QLatin1String("; and ")).toLocal8Bit().constData());
    return NoDesktopExit;
}

} // namespace hal
