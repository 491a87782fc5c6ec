/*
 * Finds an icon of one named theme by its exact file name across Qt's theme search paths and wraps
 * the files found in an engine that draws the one nearest the size asked for. lookup reads each
 * root's index.theme, takes one file per listed directory with a positive Size, and caches the
 * result per theme and name, empty or not.
 */
#include "ExactThemeIconEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSettings>

#include <algorithm>

ExactThemeIconEngine::ExactThemeIconEngine(QString name, QList<File> files)
    : m_name(std::move(name))
    , m_files(std::move(files))
{ }

QIcon ExactThemeIconEngine::lookup(const QString &theme, const QString &name)
{
    // Never emptied: an icon missing once is not searched for again, even after the theme's files
    // change.
    static QHash<QString, QList<File>> known;
    const QString key = theme + QLatin1Char('/') + name;
    auto found = known.constFind(key);
    if (found == known.cend()) {
        QList<File> files;
        for (const QString &root : QIcon::themeSearchPaths()) {
            const QDir folder(root + QLatin1Char('/') + theme);
            const QString index = folder.filePath(QStringLiteral("index.theme"));
            if (!QFileInfo::exists(index))
                continue;
            const QSettings description(index, QSettings::IniFormat);
            for (const QString &directory :
                description.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
                const int size = description.value(directory + QStringLiteral("/Size")).toInt();
                // An SVG is taken before a PNG of the same directory; the break keeps one file per
                // directory.
                for (const QLatin1String extension : {QLatin1String(".svg"), QLatin1String(".png")}) {
                    const QString file = folder.filePath(directory + QLatin1Char('/') + name + extension);
                    if (size > 0 && QFileInfo::exists(file)) {
                        files.append({size, file});
                        break;
                    }
                }
            }
            // The first search root that yields any file wins; copies of the theme under later
            // roots are not read.
            if (!files.isEmpty())
                break;
        }
        found = known.insert(key, files);
    }
    // Only a non-empty list reaches the engine, so nearest always has a file to return.
    if (found->isEmpty())
        return {};
    return QIcon(new ExactThemeIconEngine(name, *found));
}

const ExactThemeIconEngine::File &ExactThemeIconEngine::nearest(const QSize &size) const
{
    // Example: files of 16, 22 and 32 with 24 wanted give distances 8, 2 and 8, so 22 is drawn;
    // with 19 wanted, 16 and 22 both lie 3 away and 22 is drawn.
    const int wanted = std::max(size.width(), size.height());
    // The nearest size; between two equally near, the larger, which scales down cleanly.
    return *std::min_element(m_files.cbegin(), m_files.cend(), [wanted](const File &a, const File &b) {
        const int distanceA = std::abs(a.size - wanted);
        const int distanceB = std::abs(b.size - wanted);
        return distanceA != distanceB ? distanceA < distanceB : a.size > b.size;
    });
}

void ExactThemeIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // The rectangle is in logical pixels; scaling by the device's ratio picks the file by device
    // pixels, so a 16 by 16 rectangle at ratio 2 asks for 32.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QIcon(nearest(rect.size() * ratio).path).paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap ExactThemeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return QIcon(nearest(size).path).pixmap(size, mode, state);
}

QIconEngine *ExactThemeIconEngine::clone() const
{
    return new ExactThemeIconEngine(m_name, m_files);
}

QString ExactThemeIconEngine::key() const
{
    return QStringLiteral("ExactThemeIconEngine");
}

QList<QSize> ExactThemeIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const File &file : std::as_const(m_files))
        sizes.append(QSize(file.size, file.size));
    return sizes;
}

QString ExactThemeIconEngine::iconName()
{
    return m_name;
}
