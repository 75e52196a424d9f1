#include "engine/toolthreads.h"

#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <algorithm>

namespace toolthreads {

namespace {

// The most threads tool 2 takes in -lavcopts (its limit); its decoder is given as many.
constexpr int lavcMost = 16;

// lavc's picture encoders that share a picture out among threads; the others (wmv1, wmv2,
// msmpeg4v2) have no threads and ignore the option.
bool lavcEncoderThreads(const QString &options)
{
    static const QRegularExpression vcodec(QStringLiteral("(?:^|:)vcodec=(\\w+)"));
    static const QStringList threaded = {QStringLiteral("mpeg1video"), QStringLiteral("mpeg2video"),
                                         QStringLiteral("mpeg4")};
    return threaded.contains(vcodec.match(options).captured(1));
}

// The line with `piece` appended to the value of its -lavcopts, where that names a picture
// encoder with threads.
QString withLavcPiece(QString line, const QString &piece)
{
    const QString option = QStringLiteral(" -lavcopts ");
    const qsizetype at = line.indexOf(option);
    if (at < 0)
        return line;
    const qsizetype start = at + option.size();
    qsizetype end = line.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = line.size();
    if (lavcEncoderThreads(line.mid(start, end - start)))
        line.insert(end, piece);
    return line;
}

} // namespace

int machineThreads()
{
    static const int threads = std::max(1, QThread::idealThreadCount());
    return threads;
}

bool decoderKeepsTimes(const QString &videoFormat, bool readsSource)
{
    static const QStringList sliced = {QStringLiteral("0x10000001"), QStringLiteral("0x10000002"), QStringLiteral("mpg1"),
                                       QStringLiteral("mpg2")};
    return readsSource && sliced.contains(videoFormat);
}

bool costlyDecoder(const QString &videoFormat)
{
    // As tool 1 names them: "0x10000005" is H.264 in a transport stream.
    static const QStringList costly = {QStringLiteral("h264"), QStringLiteral("avc1"), QStringLiteral("0x10000005"),
                                       QStringLiteral("hevc"), QStringLiteral("hev1"), QStringLiteral("hvc1"),
                                       QStringLiteral("vp90"), QStringLiteral("vp09"), QStringLiteral("av01")};
    return costly.contains(videoFormat.toLower());
}

QString tool2Line(const QString &line, int threads, bool decoder)
{
    if (threads <= 1)
        return line;
    const QString lavc = QStringLiteral(":threads=") + QString::number(std::min(threads, lavcMost));
    QString out = line;
    if (out.contains(QLatin1String(" -ovc lavc")))
        out = withLavcPiece(out, lavc);
    if (decoder && !out.contains(QLatin1String(" -ovc copy")))
        out += QStringLiteral(" -lavdopts threads=") + QString::number(std::min(threads, lavcMost));
    return out;
}

} // namespace toolthreads
