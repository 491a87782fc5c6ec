/*
 * Drives the overlay panel's life: showHUD makes the panel on first use, installs a fresh
 * HUDContentWrapper bound to AppState, places it at the bottom centre of the current screen and
 * fades it in, while hideHUD fades it out and hides it when the fade completes. The content's
 * stop, cancel and reset signals are forwarded to the controller's own signals, and copy is
 * answered here by copyFinalText. The label and icon providers are handed to each content when it
 * is built.
 */
#include "HUDWindowController.h"

#include "ApplicationIconLookup.h"
#include "HUDPanel.h"
#include "OverlayScreen.h"
#include "PanelFade.h"
#include "app/AppState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

namespace {

// Gap in pixels between the panel's bottom edge and the bottom of the screen's available area.
constexpr int bottomMargin = 40;

} // namespace

HUDWindowController::HUDWindowController(
    AppState *appState, std::shared_ptr<WindowSystem> windowSystem, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
    , m_windowSystem(std::move(windowSystem))
    , m_applicationIcon([](const RunningApplication &application) { return applicationIcon(application); })
{ }

HUDWindowController::~HUDWindowController() = default;

void HUDWindowController::setCancelShortcutLabelProvider(HUDContentWrapper::LabelProvider provider)
{
    m_shortcutLabels.cancel = std::move(provider);
}

void HUDWindowController::setResetShortcutLabelProvider(HUDContentWrapper::LabelProvider provider)
{
    m_shortcutLabels.reset = std::move(provider);
}

void HUDWindowController::setApplicationIconProvider(HUDContentWrapper::IconProvider provider)
{
    m_applicationIcon = std::move(provider);
}

HUDContentWrapper *HUDWindowController::content() const
{
    // Without a panel there is no content, and content that is not a HUDContentWrapper also yields
    // null through qobject_cast.
    return m_panel ? qobject_cast<HUDContentWrapper *>(m_panel->content()) : nullptr;
}

void HUDWindowController::makePanel()
{
    m_panel = std::make_unique<HUDPanel>();
}

void HUDWindowController::installContent()
{
    // Both a panel and a live AppState are needed; the QPointer is null once AppState is
    // destroyed, and the shown content is then left as it was.
    if (!m_panel || !m_appState)
        return;
    // A new wrapper is built on every call, so each show or refresh starts from the current
    // AppState, labels and icon provider.
    auto *wrapper = new HUDContentWrapper(m_appState, m_shortcutLabels, m_applicationIcon);
    connect(wrapper, &HUDContentWrapper::stopRequested, this, &HUDWindowController::stopRequested);
    connect(wrapper, &HUDContentWrapper::cancelRequested, this, &HUDWindowController::cancelRequested);
    connect(wrapper, &HUDContentWrapper::resetRequested, this, &HUDWindowController::resetRequested);
    // Copy is not forwarded as a signal: the controller answers it itself.
    connect(wrapper, &HUDContentWrapper::copyRequested, this, &HUDWindowController::copyFinalText);
    m_panel->setContent(wrapper);
}

void HUDWindowController::placePanel()
{
    const QScreen *screen = OverlayScreen::current(m_windowSystem.get());
    // With no screen found the panel keeps its last position.
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Centred horizontally: an available area at x 0 and 1920 wide gives x = 960 − panelWidth / 2.
    const int x = available.x() + available.width() / 2 - HUDPanel::panelWidth / 2;
    const int y = available.y() + available.height() - bottomMargin - HUDPanel::panelHeight;
    m_panel->move(x, y);
}

void HUDWindowController::showHUD()
{
    if (!m_panel)
        makePanel();
    if (!m_panel)
        return;
    installContent();
    placePanel();
    // The panel is shown without being activated: it never becomes the focused window, so
    // the application the user dictates into keeps the keyboard.
    m_panel->fade().fadeIn();
    // The fade has already set opacity 0, so the window appears transparent and then brightens
    // instead of flashing at full opacity.
    m_panel->show();
    m_panel->raise();
}

void HUDWindowController::hideHUD()
{
    if (!m_panel)
        return;
    // The fade's completion may run after the controller is destroyed; the guarded pointer keeps
    // it from touching a dead object.
    QPointer<HUDWindowController> controller(this);
    m_panel->fade().fadeOut([controller] {
        if (controller && controller->m_panel)
            controller->m_panel->hide();
    });
}

void HUDWindowController::refreshContent()
{
    installContent();
}

void HUDWindowController::copyFinalText()
{
    if (!m_appState)
        return;
    // The clipboard takes ownership of the mime data.
    auto *data = new QMimeData;
    data->setText(m_appState->lastTranscribedText());
    QGuiApplication::clipboard()->setMimeData(data);
}

AppState *HUDWindowController::appState() const
{
    return m_appState.data();
}
