/*
 * Builds each tool's path from the program folder, a fixed prefix and the tool number, and checks
 * that paths can stand in double quotes on a tool's command line.
 */
#include "core/toolpaths.h"

#include "core/fileobject.h"
#include "core/mdlmavrell.h"

namespace mdlMavrell {

QString Quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

bool Quotable(const QString &path)
{
    // Both CR and LF are refused, since either one ends a command line.
    return !path.contains(QLatin1Char('"')) && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

QString UnquotablePath(const QStringList &paths)
{
    for (const QString &path : paths)
        if (!Quotable(path))
            return path;
    return {};
}

int UnquotableEntry(const QString &path)
{
    // The quote is tested first, so a path holding both a quote and a line break gets
    // NameHoldsQuote.
    if (path.contains(QLatin1Char('"')))
        return txt::NameHoldsQuote;
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return txt::NameHoldsLineBreak;
    return 0;
}

QString ToolPrefix() { return appDir + QStringLiteral("plugins/OrvexRes"); }

QStringList ToolCandidates(int n)
{
    // One name per tool: executables carry no extension here.
    return {ToolPrefix() + QString::number(n)};
}

QString ToolPath(int n)
{
    const QStringList names = ToolCandidates(n);
    for (const QString &name : names) {
        QString p = name;
        if (fileObject().FileExists(p))
            return name;
    }
    // With the single candidate ToolCandidates gives, this is that candidate.
    return names.last();
}

bool ToolExists(int n)
{
    QString p = ToolPath(n);
    return fileObject().FileExists(p);
}

} // namespace mdlMavrell
