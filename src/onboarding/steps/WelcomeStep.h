#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// Step 0: the greeting, the three selling points and the promise of a short setup.
class WelcomeStep : public QWidget
{
    Q_OBJECT
public:
    struct Feature
    {
        QString icon;
        QColor color;
        QString label;
    };

    static QList<Feature> defaultFeatures();

    explicit WelcomeStep(const QColor &accent, QList<Feature> features = defaultFeatures(), QWidget *parent = nullptr);
};
