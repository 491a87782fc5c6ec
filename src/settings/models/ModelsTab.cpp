/*
 * Builds the Models settings page: a title, a scrolling list with one ModelRowView per
 * WhisperModelSize, a loading banner and an error line, and keeps them in step with AppState and
 * its current TranscriptionEngine. Every app-state or engine signal only calls scheduleRefresh,
 * which queues one refresh; refresh recomputes each row's flags from the engine, the downloaded
 * list and m_downloadingModel, then shows or hides the banner and error line and ends with
 * refreshAlert. Row taps start coroutine tasks through TaskHandle that call AppState; each task
 * holds a QPointer to the tab and touches the tab only while it still exists. A load error held by
 * the engine is shown both as the red line and as an alert, and closing the alert clears that
 * error.
 */
#include "ModelsTab.h"

#include "CapsuleButton.h"
#include "LinearProgressBar.h"
#include "ModelRowView.h"

#include "app/AppState.h"
#include "app/models/DownloadedModels.h"
#include "app/windows/InFrontOfUser.h"
#include "platform/look/Look.h"
#include "platform/tasks/TaskHandle.h"
#include "services/transcription/TranscriptionEngine.h"
#include "settings/widgets/ClampedLabel.h"
#include "settings/widgets/HairlineDivider.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by the banner's Cancel text, the warning symbol and the error text.
const QColor red = Look::alertRed();

// Tints the text through the widget's own palette, in the WindowText role that labels draw with,
// so no style sheet is needed.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The tinted pixmap is drawn for the parent's device pixel ratio, and the label is fixed to the
// icon size so the layout never stretches it.
QLabel *symbolLabel(const QString &iconName, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(SettingsIcons::tinted(iconName, size, color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// "42%": the whole-number part of the percentage, not rounded.
QString percentage(double fraction)
{
    // Example: 0.4257 gives 42.57, which the cast truncates to 42, giving "42%"; a NaN or infinite
    // fraction gives "0%".
    const double percent = fraction * 100.0;
    return QString::number(std::isfinite(percent) ? static_cast<long long>(percent) : 0) + QLatin1Char('%');
}

} // namespace

// Builds the widgets first, then connects to the app state and draws once right away, so the page
// is correct before the event loop runs.
ModelsTab::ModelsTab(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_accent(SettingsColors::brandAccentColor())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(QStringLiteral("Models"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Look::font(font(), 15, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch();
    layout->addLayout(header);
    layout->addWidget(new HairlineDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("modelList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(1);
    // Each row's actions capture the tab and the row's size, so a tap on any row comes back to
    // this tab's method for that size; the rows are children of the list widget and are also kept
    // in m_rows by size.
    for (const WhisperModelSize size : allCases<WhisperModelSize>()) {
        ModelRowView::Actions actions {
            [this, size] { downloadModel(size); },
            [this, size] { activateModel(size); },
            [this, size] { deleteModelFiles(size); },
        };
        auto *row = new ModelRowView(size, std::move(actions), SettingsColors::brandAccentColor(), list);
        m_rows.insert(size, row);
        rows->addWidget(row);
    }
    // The trailing stretch keeps the rows packed at the top when the list is shorter than the
    // viewport.
    rows->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // The banner and error line sit below the scroll area, not inside it, so they stay in view
    // while the list scrolls.
    layout->addWidget(buildBanner());
    layout->addWidget(buildErrorLine());

    connect(&m_appState, &AppState::isModelLoadingChanged, this, &ModelsTab::scheduleRefresh);
    // A new engine must be rewired before the refresh, or the page would keep listening to the old
    // engine.
    connect(&m_appState, &AppState::transcriptionEngineChanged, this, [this] {
        watchEngine();
        scheduleRefresh();
    });
    // The check captures a QPointer instead of this, so once the tab is destroyed it passes a null
    // pointer, not a dangling one; the returned handle is kept for the tab's lifetime.
    m_showingModelErrors
        = m_appState.modelErrorViews().add([tab = QPointer<ModelsTab>(this)] { return isInFrontOfUser(tab); });
    watchEngine();
    refresh();
}

ModelsTab::~ModelsTab()
{
    // m_errorAlert is a QPointer, so it is already null if the alert closed and deleted itself.
    if (m_errorAlert) {
        // Closing it here must not count as the user's dismissal.
        m_errorAlert->disconnect(this);
        delete m_errorAlert;
    }
}

// The whole section is shown or hidden by refresh; the pieces kept in members are the ones refresh
// fills in.
QWidget *ModelsTab::buildBanner()
{
    m_bannerSection = new QWidget(this);
    m_bannerSection->setObjectName(QStringLiteral("loadingBanner"));
    auto *section = new QVBoxLayout(m_bannerSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    section->addWidget(new HairlineDivider(m_bannerSection));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 4);
    row->setSpacing(10);
    row->addWidget(symbolLabel(QStringLiteral("download"), 14, m_accent, m_bannerSection));
    m_bannerText = new QLabel(m_bannerSection);
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setFont(Look::font(font(), Look::TextSize::caption));
    setTextColor(m_bannerText, SettingsColors::secondary(palette()));
    row->addWidget(m_bannerText);
    row->addStretch();
    m_bannerPercentage = new QLabel(m_bannerSection);
    m_bannerPercentage->setTextFormat(Qt::PlainText);
    QFont percentageFont = Look::font(font(), Look::TextSize::caption, QFont::Bold);
    // A monospace font keeps the percentage from changing width as its digits change; the style
    // hint lets Qt find a fixed-pitch face if that family name is not found.
    percentageFont.setFamily(QStringLiteral("monospace"));
    percentageFont.setStyleHint(QFont::Monospace);
    m_bannerPercentage->setFont(percentageFont);
    setTextColor(m_bannerPercentage, m_accent);
    row->addWidget(m_bannerPercentage);

    CapsuleButton::Look cancelLook;
    cancelLook.text = QStringLiteral("Cancel");
    cancelLook.textSize = 11;
    cancelLook.textWeight = QFont::Medium;
    cancelLook.textColor = red;
    cancelLook.padding = QMargins(2, 2, 2, 2);
    auto *cancel = new CapsuleButton(cancelLook, m_bannerSection);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, &ModelsTab::cancelModelDownload);
    row->addWidget(cancel);
    section->addLayout(row);

    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(16, 0, 16, 10);
    m_bannerProgress = new LinearProgressBar(m_accent, m_bannerSection);
    barRow->addWidget(m_bannerProgress);
    section->addLayout(barRow);
    return m_bannerSection;
}

QWidget *ModelsTab::buildErrorLine()
{
    m_errorSection = new QWidget(this);
    m_errorSection->setObjectName(QStringLiteral("errorLine"));
    auto *section = new QVBoxLayout(m_errorSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    section->addWidget(new HairlineDivider(m_errorSection));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);
    // Aligned to the top, so the symbol stays beside the first line when the text wraps to two.
    row->addWidget(symbolLabel(QStringLiteral("dialog-warning-symbolic"), 11, red, m_errorSection), 0, Qt::AlignTop);
    // At most two lines; the alert and the tooltip hold the whole text.
    m_errorText = new ClampedLabel(2, m_errorSection);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setFont(Look::font(font(), Look::TextSize::caption));
    setTextColor(m_errorText, red);
    row->addWidget(m_errorText, 1);
    section->addLayout(row);
    return m_errorSection;
}

// May be null; every caller checks before using it.
TranscriptionEngine *ModelsTab::engine() const
{
    return m_appState.transcriptionEngine().get();
}

// Does nothing while the engine is unchanged; otherwise it drops every connection to the old
// engine before storing the new one, so signals from a replaced engine no longer redraw this page.
void ModelsTab::watchEngine()
{
    TranscriptionEngine *current = engine();
    if (m_watchedEngine == current)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_engineConnections))
        disconnect(connection);
    m_engineConnections.clear();
    m_watchedEngine = current;
    if (!current)
        return;
    m_engineConnections << connect(
        current, &TranscriptionEngine::currentModelSizeChanged, this, &ModelsTab::scheduleRefresh)
                        << connect(current, &TranscriptionEngine::isReadyChanged, this, &ModelsTab::scheduleRefresh)
                        << connect(
                               current, &TranscriptionEngine::loadProgressChanged, this, &ModelsTab::scheduleRefresh)
                        << connect(current, &TranscriptionEngine::loadErrorChanged, this, &ModelsTab::scheduleRefresh);
}

void ModelsTab::scheduleRefresh()
{
    // m_refreshPending stays true until refresh runs and clears it, so any number of calls in
    // between queue exactly one refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Several changes of one step (a load ending, a deletion) draw once, after all of them.
    QMetaObject::invokeMethod(this, &ModelsTab::refresh, Qt::QueuedConnection);
}

// A task this tab started wins: while m_downloadingModel is set, only that size counts as working,
// even if the app state loads another one; otherwise the stored size counts while the app state
// loads.
bool ModelsTab::isModelWorking(WhisperModelSize size) const
{
    if (m_downloadingModel)
        return *m_downloadingModel == size;
    return m_appState.isModelLoading() && m_appState.storedModelSize() == size;
}

// Only the working row shows the engine's load progress; every other row gets 0.
double ModelsTab::modelProgress(WhisperModelSize size) const
{
    const TranscriptionEngine *current = engine();
    if (!current || !isModelWorking(size))
        return 0;
    return current->loadProgress();
}

// A size counts as active only once the engine has it as its current size and also reports ready,
// so a size still loading is not yet active.
bool ModelsTab::isModelActive(WhisperModelSize size) const
{
    const TranscriptionEngine *current = engine();
    return current && current->currentModelSize() == size && current->isReady();
}

// Reads the downloaded list afresh on each call, looked up by the size's raw value; refresh reads
// it once for all rows instead.
bool ModelsTab::isModelCached(WhisperModelSize size) const
{
    return DownloadedModels::read().contains(rawValue(size));
}

// Uses the same precedence as isModelWorking: the tab's own task first, then the app state's
// stored size while it loads.
std::optional<WhisperModelSize> ModelsTab::bannerSize() const
{
    if (m_downloadingModel)
        return m_downloadingModel;
    if (m_appState.isModelLoading())
        return m_appState.storedModelSize();
    return std::nullopt;
}

bool ModelsTab::isBannerShown() const
{
    // The banner also needs the app state to report loading, so it stays hidden while
    // m_downloadingModel is set but no load runs yet.
    return bannerSize().has_value() && m_appState.isModelLoading();
}

QString ModelsTab::bannerText() const
{
    const std::optional<WhisperModelSize> size = bannerSize();
    if (!size)
        return {};
    // A size whose files are already listed is only loading; any other size is downloading, e.g.
    // "Downloading " + display name + "...".
    const QString verb = isModelCached(*size) ? QStringLiteral("Loading ") : QStringLiteral("Downloading ");
    return verb + modelDisplayName(*size) + QStringLiteral("...");
}

QString ModelsTab::bannerPercentage() const
{
    const TranscriptionEngine *current = engine();
    // Shows the engine's progress whatever size the banner names, and "0%" without an engine.
    return percentage(current ? current->loadProgress() : 0.0);
}

void ModelsTab::setDownloadingModel(std::optional<WhisperModelSize> size)
{
    // Skipping an unchanged value avoids queuing a redraw that would change nothing.
    if (m_downloadingModel == size)
        return;
    m_downloadingModel = size;
    scheduleRefresh();
}

// Sets downloadingModel before the task starts, so the row and the banner name the size at once.
void ModelsTab::startModelTask(WhisperModelSize size, const ModelTask &body)
{
    setDownloadingModel(size);
    const QPointer<ModelsTab> tab(this);
    AppState *appState = &m_appState;
    // The task may outlive the tab, so it gets a QPointer to the tab and a plain AppState pointer
    // instead of this.
    TaskHandle::start([body, tab, appState, size](CancellationToken) { return body(tab, appState, size); });
}

void ModelsTab::downloadModel(WhisperModelSize size)
{
    // Downloads through loadModel without changing the stored size.
    startModelTask(size, &ModelsTab::downloadModelTask);
}

void ModelsTab::activateModel(WhisperModelSize size)
{
    startModelTask(size, &ModelsTab::activateModelTask);
}

// Unlike the other two actions, deleting does not set downloadingModel, so no row shows as working
// while it runs.
void ModelsTab::deleteModelFiles(WhisperModelSize size)
{
    const QPointer<ModelsTab> tab(this);
    AppState *appState = &m_appState;
    TaskHandle::start([tab, appState, size](CancellationToken) { return deleteModelTask(tab, appState, size); });
}

QCoro::Task<> ModelsTab::downloadModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size)
{
    co_await appState->loadModel(size, false);
    // Only clears the working mark if the tab still exists; after a cancel it is already clear and
    // setDownloadingModel returns early.
    if (tab)
        tab->setDownloadingModel(std::nullopt);
}

QCoro::Task<> ModelsTab::activateModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size)
{
    // Stores the size before loading, so the app state's own loading flag, read through
    // storedModelSize, also points at this size.
    appState->setStoredModelSize(size);
    co_await appState->loadModel(size, false);
    if (tab)
        tab->setDownloadingModel(std::nullopt);
}

QCoro::Task<> ModelsTab::deleteModelTask(QPointer<ModelsTab> tab, AppState *appState, WhisperModelSize size)
{
    // The removal runs synchronously, before the task finishes.
    appState->removeDownloadedModel(size);
    // The list of downloaded sizes is not observed: draw the row without its files now.
    if (tab)
        tab->scheduleRefresh();
    co_return;
}

void ModelsTab::cancelModelDownload()
{
    // Cancels the app state's load and clears the working mark at once, without waiting for the
    // task to end.
    m_appState.cancelModelLoad();
    setDownloadingModel(std::nullopt);
}

bool ModelsTab::modelErrorPresented() const
{
    const TranscriptionEngine *current = engine();
    return current && current->loadError().has_value();
}

void ModelsTab::dismissModelError()
{
    if (TranscriptionEngine *current = engine())
        current->setLoadError(std::nullopt);
}

QString ModelsTab::modelErrorMessage() const
{
    const TranscriptionEngine *current = engine();
    if (current && current->loadError())
        return *current->loadError();
    // Only a fallback: without an engine or an error, no alert is open to show this text.
    return QStringLiteral("Unknown error");
}

QString ModelsTab::errorLineText() const
{
    const TranscriptionEngine *current = engine();
    // Empty without an engine or an error, so the hidden line also clears its text and tooltip.
    return current && current->loadError() ? *current->loadError() : QString();
}

bool ModelsTab::isErrorLineShown() const
{
    return modelErrorPresented();
}

void ModelsTab::refresh()
{
    // The flag is cleared first, so changes that happen during this redraw queue another one.
    m_refreshPending = false;
    watchEngine();
    // Read once here for all rows instead of once per row through isModelCached.
    const QSet<QString> downloaded = DownloadedModels::read();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const WhisperModelSize size = it.key();
        it.value()->setState(
            isModelActive(size), downloaded.contains(rawValue(size)), isModelWorking(size), modelProgress(size));
    }

    const bool banner = isBannerShown();
    m_bannerSection->setVisible(banner);
    if (banner) {
        m_bannerText->setText(bannerText());
        m_bannerPercentage->setText(bannerPercentage());
        // Banner texts are only updated while the banner is shown.
        m_bannerProgress->setValue(engine() ? engine()->loadProgress() : 0.0);
    }

    const bool error = isErrorLineShown();
    m_errorSection->setVisible(error);
    m_errorText->setText(errorLineText());
    m_errorText->setToolTip(errorLineText());
    // The alert is handled last, after the line, both being driven by the same engine error.
    refreshAlert();
}

// Three cases: without an error, closes any open alert; with an error and an open alert, updates
// its text; otherwise creates a new alert.
void ModelsTab::refreshAlert()
{
    if (!modelErrorPresented()) {
        if (m_errorAlert) {
            QMessageBox *alert = m_errorAlert;
            m_errorAlert = nullptr;
            // Disconnected first, so closing it from code does not run the finished handler, which
            // counts as the user's dismissal.
            alert->disconnect(this);
            alert->close();
        }
        return;
    }
    if (m_errorAlert) {
        m_errorAlert->setInformativeText(modelErrorMessage());
        return;
    }
    // A child of the tab with WA_DeleteOnClose, so closing it deletes it, and the QPointer
    // m_errorAlert then turns null.
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Model Error"), QStringLiteral("Model Error"),
        QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("modelErrorAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(QStringLiteral("Model Error"));
    alert->setInformativeText(modelErrorMessage());
    // setTextFormat covers the main text only; the error's words come from servers and files and
    // must never be read as markup.
    for (QLabel *label : alert->findChildren<QLabel *>()) {
        if (label->text() == alert->informativeText())
            label->setTextFormat(Qt::PlainText);
    }
    // A single OK that is both default and escape button, so Enter and Escape both go through it.
    QPushButton *ok = alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alert->setDefaultButton(ok);
    alert->setEscapeButton(ok);
    // "OK", Escape and closing the alert all dismiss it, which clears the error.
    connect(alert, &QMessageBox::finished, this, [this] {
        // Cleared before the error is dismissed, so a refresh that follows the cleared error finds
        // no alert left to close.
        m_errorAlert = nullptr;
        dismissModelError();
    });
    m_errorAlert = alert;
    // open() shows the alert window-modal and returns at once, so the refresh that created it does
    // not block.
    alert->open();
}
