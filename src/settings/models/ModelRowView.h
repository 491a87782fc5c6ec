#pragma once

#include "services/model/WhisperModelSize.h"

#include <QColor>
#include <QWidget>

#include <functional>

class CapsuleButton;
class GlossyIconTile;
class LanguagePanel;
class LinearProgressBar;
class QLabel;
class QToolButton;

// One model size of the Models tab: icon tile, name with badges, description, and at the end
// what can be done with the size (progress while it downloads or loads, the active mark, "Set
// Active" and delete for files on disk, or "Download"). The info button opens the size's
// language panel below. The row decides nothing: the tab sets its flags and receives its taps.
class ModelRowView : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> onDownload;
        std::function<void()> onActivate;
        std::function<void()> onDeleteFiles;
    };

    // What the state area shows.
    enum class StateArea { progress, active, cached, download };

    ModelRowView(WhisperModelSize model, Actions actions, QColor accent, QWidget *parent = nullptr);

    WhisperModelSize model() const { return m_model; }
    bool isActive() const { return m_isActive; }
    bool isCached() const { return m_isCached; }
    bool isWorking() const { return m_isWorking; }
    double progress() const { return m_progress; }
    // Redraws the row for new flags and progress; the language panel stays as it is.
    void setState(bool isActive, bool isCached, bool isWorking, double progress);

    StateArea stateArea() const;
    // The percentage under the progress bar, e.g. "42%".
    QString percentageText() const;
    QColor headerBackground() const;
    // What the header's background shows on the card: the surface its texts and marks read on.
    QColor headerSurface() const;

    bool showLanguageInfo() const { return m_showLanguageInfo; }
    // The info button's action: opens or closes the language panel.
    void toggleLanguageInfo();
    // Null while the panel is closed.
    LanguagePanel *languagePanel() const { return m_languagePanel; }

    // The size's symbol (a theme icon name) and description.
    static QString modelIcon(WhisperModelSize model);
    static QString modelDescription(WhisperModelSize model);

private:
    QWidget *buildHeader();
    QWidget *buildStateArea(QWidget *parent);
    void refresh();
    void updateInfoButton();

    WhisperModelSize m_model;
    Actions m_actions;
    QColor m_accent;
    bool m_isActive = false;
    bool m_isCached = false;
    bool m_isWorking = false;
    double m_progress = 0;
    bool m_showLanguageInfo = false;

    QWidget *m_header = nullptr;
    CapsuleButton *m_activeBadge = nullptr;
    QToolButton *m_infoButton = nullptr;
    QWidget *m_progressArea = nullptr;
    LinearProgressBar *m_progressBar = nullptr;
    QLabel *m_percentage = nullptr;
    CapsuleButton *m_activeMark = nullptr;
    QWidget *m_cachedArea = nullptr;
    CapsuleButton *m_downloadButton = nullptr;
    LanguagePanel *m_languagePanel = nullptr;
};
