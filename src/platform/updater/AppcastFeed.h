#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// One release listed in an appcast feed.
struct AppcastItem
{
    QString version; // compared with the running version
    QString displayVersion; // shown to the user; the version when the feed gives none
    QUrl releasePage; // http(s) page about the release, empty when the feed gives none
};

// Reads an appcast: an RSS 2.0 document whose <item>s carry their version either as
// <sparkle:version> / <sparkle:shortVersionString> elements or as attributes of the same names
// on <enclosure>. Items without a readable version are passed over.
class AppcastFeed
{
public:
    static constexpr auto sparkleNamespace = "http://www.andymatuszak.com/xml-namespaces/sparkle";

    // Every item with a readable version, in document order; an error when the document is
    // not well-formed XML or lists no version at all.
    static Result<QList<AppcastItem>> parse(const QByteArray &document);

    // The item with the highest version.
    static Result<AppcastItem> newestItem(const QByteArray &document);
};
