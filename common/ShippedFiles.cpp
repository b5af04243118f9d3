// ShippedFiles.cpp - the lookup of shipped read-only files.
#include "ShippedFiles.h"

#include "PathUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace hal {

namespace {
QString &ProgramDirOverride()
{
    // Stays empty until SetShippedProgramDir is called.
    static QString dir;
    return dir;
}
} // namespace

void SetShippedProgramDir(const QString &dir) { ProgramDirOverride() = dir; }

QStringList ShippedFileDirs(const QString &startDir, const QString &programDir)
{
    // The start folder is always searched first, so a file there wins over the shipped copies.
    QStringList dirs{startDir};
    // The program folder comes from the argument, else the override, else the running
    // application's folder; with none of these, only the start folder is searched.
    QString program = programDir.isEmpty() ? ProgramDirOverride() : programDir;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationDirPath();
    if (!program.isEmpty()) {
        // For a program folder "/opt/x/bin" this gives "/opt/x/share/<package>" and then
        // "/opt/x/data"; cleanPath resolves the "..".
        dirs << QDir::cleanPath(program + QStringLiteral("/../share/" HAL_PACKAGE_NAME));
        dirs << QDir::cleanPath(program + QStringLiteral("/../data"));
    }
    return dirs;
}

QString FindShippedFile(const QStringList &dirs, const QStringList &names)
{
    // Folders form the outer loop, so an earlier folder wins whatever the order of the names.
    // isFile passes over folders and missing entries.
    for (const QString &dir : dirs) {
        for (const QString &name : names) {
            const QString path = JoinPath(dir, name);
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

QString HelpDocumentDir(const QString &startDir, const QString &name, const QString &programDir)
{
    const QString sub = QStringLiteral("PDF");
    const QString found = FindShippedFile(ShippedFileDirs(startDir, programDir), {JoinPath(sub, name)});
    // The folder holding PDF/name is returned, or startDir/PDF when the document is found nowhere.
    return found.isEmpty() ? JoinPath(startDir, sub) : QFileInfo(found).path();
}

} // namespace hal
