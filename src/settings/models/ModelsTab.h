#pragma once

#include "services/model/WhisperModelSize.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class CapsuleButton;
class ClampedLabel;
class LinearProgressBar;
class ModelRowView;
class QLabel;
class TranscriptionEngine;

// The settings page of the seven model sizes: one row per size to download, activate or delete
// it; while the application state loads a model (whoever started it), a banner with the
// percentage, a bar and "Cancel"; and whenever the engine holds a load error, that error as a
// red line and as the "Model Error" alert.
//
// The page reads the application state and the engine and redraws once per turn of the event
// loop after any of them changed. The downloaded sizes come from the settings store, read afresh
// at each redraw.
class ModelsTab : public QWidget
{
    Q_OBJECT
public:
    using ModelTask = std::function<QCoro::Task<>(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size)>;

    explicit ModelsTab(AppState &appState, QWidget *parent = nullptr);
    ~ModelsTab() override;

    // The size whose download or activation this page started and whose task has not ended.
    std::optional<WhisperModelSize> downloadingModel() const { return m_downloadingModel; }

    bool isModelWorking(WhisperModelSize size) const;
    double modelProgress(WhisperModelSize size) const;
    bool isModelActive(WhisperModelSize size) const;
    bool isModelCached(WhisperModelSize size) const;
    ModelRowView *row(WhisperModelSize size) const { return m_rows.value(size); }

    // The size the banner names, and whether the banner is due.
    std::optional<WhisperModelSize> bannerSize() const;
    bool isBannerShown() const;
    QString bannerText() const;
    QString bannerPercentage() const;

    // Row actions: set `downloadingModel` and start the body as a task of its own.
    void startModelTask(WhisperModelSize size, const ModelTask &body);
    void downloadModel(WhisperModelSize size);
    void activateModel(WhisperModelSize size);
    void deleteModelFiles(WhisperModelSize size);
    static QCoro::Task<> downloadModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size);
    static QCoro::Task<> activateModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size);
    static QCoro::Task<> deleteModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size);
    // The banner's "Cancel": cancels whatever load the application state runs.
    void cancelModelDownload();

    // The alert: presented while the engine holds a load error; dismissing it clears the error.
    bool modelErrorPresented() const;
    void dismissModelError();
    QString modelErrorMessage() const;
    QMessageBox *errorAlert() const { return m_errorAlert; }

    // The error line's text; empty while there is none.
    QString errorLineText() const;
    bool isErrorLineShown() const;

    // Redraws now (normally it happens once per turn of the event loop).
    void refresh();

private:
    void setDownloadingModel(std::optional<WhisperModelSize> size);
    TranscriptionEngine *engine() const;
    void watchEngine();
    void scheduleRefresh();
    void refreshAlert();
    QWidget *buildBanner();
    QWidget *buildErrorLine();

    AppState &m_appState;
    const QColor m_accent;
    std::optional<WhisperModelSize> m_downloadingModel;
    QHash<WhisperModelSize, ModelRowView *> m_rows;
    QPointer<TranscriptionEngine> m_watchedEngine;
    QList<QMetaObject::Connection> m_engineConnections;
    bool m_refreshPending = false;

    QWidget *m_bannerSection = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_bannerPercentage = nullptr;
    LinearProgressBar *m_bannerProgress = nullptr;
    QWidget *m_errorSection = nullptr;
    ClampedLabel *m_errorText = nullptr;
    QPointer<QMessageBox> m_errorAlert;
    // While the page is in front of the user, its alert and line are where a failure is shown.
    std::shared_ptr<void> m_showingModelErrors;
};
