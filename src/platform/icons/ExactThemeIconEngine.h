#pragma once

#include <QIconEngine>
#include <QList>
#include <QString>

// An icon of one icon theme found by its exact name, with the theme's file for each size it
// has; drawn from the file whose size lies nearest the size asked for, as Qt's own theme loader
// does. Qt's loader offers no lookup in a theme other than the desktop's one, and shortens a
// name it cannot find there before it tries the fallback theme.
class ExactThemeIconEngine : public QIconEngine
{
public:
    struct File
    {
        int size = 0;
        QString path;
    };

    // The icon `name` of the theme `theme` from the folders its index.theme lists; a null icon
    // when the theme has no icon of that very name.
    static QIcon lookup(const QString &theme, const QString &name);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;

private:
    ExactThemeIconEngine(QString name, QList<File> files);

    // The file drawn at `size`.
    const File &nearest(const QSize &size) const;

    QString m_name;
    QList<File> m_files;
};
