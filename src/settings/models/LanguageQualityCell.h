#pragma once

#include "ModelRatings.h"

#include <QWidget>

// One language of a model's quality grid: the flag over five small bars lit by the quality word,
// on a faint tint of the quality's colour (or a neutral one where the model cannot transcribe
// the language). Hovering shows "name: quality".
class LanguageQualityCell : public QWidget
{
    Q_OBJECT
public:
    LanguageQualityCell(QString flag, QString name, QString quality, bool supported, QWidget *parent = nullptr);
    explicit LanguageQualityCell(const ModelRatings::LanguageQuality &entry, QWidget *parent = nullptr);

    const QString &flag() const { return m_flag; }
    const QString &name() const { return m_name; }
    const QString &quality() const { return m_quality; }
    bool supported() const { return m_supported; }
    int qualityLevel() const;
    QColor qualityColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_flag;
    QString m_name;
    QString m_quality;
    bool m_supported;
};
