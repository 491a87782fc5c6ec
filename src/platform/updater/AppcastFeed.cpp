/*
 * Parses a Sparkle-style appcast into update entries. parse walks the document once with
 * QXmlStreamReader, collects the fields of each plain item element into ItemFields, turns them
 * into an AppcastItem at the item's end and keeps only entries whose version VersionNumber
 * accepts. It fails on malformed XML or when no entry survives. newestItem runs parse and picks
 * the entry with the greatest version. Each link passes through webPage, which keeps only http and
 * https URLs that have a host.
 */
#include "AppcastFeed.h"

#include "VersionNumber.h"

#include <QXmlStreamReader>

namespace {

// Only web pages are offered to the browser; a feed must not make us open files or other
// schemes.
QUrl webPage(const QString &text)
{
    // StrictMode rejects malformed text instead of correcting it; a rejected link becomes an empty
    // QUrl, which toItem treats as absent.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return {};
    return url;
}

struct ItemFields
{
    QString elementVersion;
    QString elementShortVersion;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QUrl link;
    QUrl releaseNotes;
    QUrl fullReleaseNotes;
    QUrl enclosureUrl;

    AppcastItem toItem() const
    {
        AppcastItem item;
        // The sparkle:version element wins over the enclosure attribute; the display version falls
        // back to the element short string, then the attribute, then the version, so an item with
        // only an enclosure version 42 gets 42 for both.
        item.version = (elementVersion.isEmpty() ? enclosureVersion : elementVersion).trimmed();
        item.displayVersion = (elementShortVersion.isEmpty() ? enclosureShortVersion : elementShortVersion).trimmed();
        if (item.displayVersion.isEmpty())
            item.displayVersion = item.version;
        // The release page is the first non-empty of link, full release notes, release notes and
        // enclosure URL; links with other schemes were emptied and are skipped.
        for (const QUrl &candidate : {link, fullReleaseNotes, releaseNotes, enclosureUrl}) {
            if (!candidate.isEmpty()) {
                item.releasePage = candidate;
                break;
            }
        }
        return item;
    }
};

} // namespace

Result<QList<AppcastItem>> AppcastFeed::parse(const QByteArray &document)
{
    const QString sparkle = QString::fromLatin1(sparkleNamespace);
    QXmlStreamReader reader(document);
    QList<AppcastItem> items;
    bool inItem = false;
    ItemFields fields;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            // Sparkle fields are matched by the feed namespace and RSS fields by having none, so
            // an element of the same name in another namespace is ignored.
            const bool inSparkle = reader.namespaceUri() == sparkle;
            const bool plain = reader.namespaceUri().isEmpty();
            if (plain && name == QLatin1String("item")) {
                inItem = true;
                // Each item starts from empty fields, so nothing carries over from the item
                // before.
                fields = {};
            } else if (!inItem) {
                // Elements outside an item, such as the channel's own link, are ignored.
                continue;
            } else if (inSparkle && name == QLatin1String("version")) {
                // readElementText consumes the element up to its closing tag, skipping any child
                // elements.
                fields.elementVersion = reader.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (inSparkle && name == QLatin1String("shortVersionString")) {
                fields.elementShortVersion = reader.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (inSparkle && name == QLatin1String("releaseNotesLink")) {
                fields.releaseNotes = webPage(reader.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (inSparkle && name == QLatin1String("fullReleaseNotesLink")) {
                fields.fullReleaseNotes = webPage(reader.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (plain && name == QLatin1String("link")) {
                fields.link = webPage(reader.readElementText(QXmlStreamReader::SkipChildElements));
            } else if (plain && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                // The enclosure's version attributes are read in the sparkle namespace, its url
                // attribute without one.
                fields.enclosureVersion = attributes.value(sparkle, QLatin1String("version")).toString();
                fields.enclosureShortVersion
                    = attributes.value(sparkle, QLatin1String("shortVersionString")).toString();
                fields.enclosureUrl = webPage(attributes.value(QLatin1String("url")).toString());
            }
        } else if (reader.isEndElement() && inItem && reader.namespaceUri().isEmpty()
            && reader.name() == QLatin1String("item")) {
            // An item ends only at a plain item end tag; an item whose version does not parse is
            // dropped.
            inItem = false;
            AppcastItem item = fields.toItem();
            if (VersionNumber::parse(item.version))
                items.append(std::move(item));
        }
    }

    // Malformed XML fails the whole parse, discarding any items read before the error.
    if (reader.hasError()) {
        return Result<QList<AppcastItem>>::failure(QStringLiteral("The update feed could not be read: %1 (line %2).")
                                                       .arg(reader.errorString())
                                                       .arg(reader.lineNumber()));
    }
    if (items.isEmpty())
        return Result<QList<AppcastItem>>::failure(QStringLiteral("The update feed lists no version."));
    return items;
}

Result<AppcastItem> AppcastFeed::newestItem(const QByteArray &document)
{
    auto items = parse(document);
    if (!items)
        return Result<AppcastItem>::failure(items.error());
    const AppcastItem *newest = nullptr;
    std::optional<VersionNumber> newestVersion;
    for (const AppcastItem &item : items.value()) {
        const auto version = VersionNumber::parse(item.version);
        // parse kept only items whose version parses, so version holds a value here and the first
        // item sets newest; only a strictly greater version replaces it, so among equal versions
        // the earlier item stays.
        if (!newestVersion || *newestVersion < *version) {
            newest = &item;
            newestVersion = version;
        }
    }
    return *newest;
}
