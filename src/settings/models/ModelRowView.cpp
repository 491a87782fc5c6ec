/*
 * Builds one model row: a rounded header with an icon tile, title, badges, an info toggle, a
 * description and a state area, with a LanguagePanel added below it on demand. The state area
 * holds four alternative widgets: progress, active mark, cached buttons and download button.
 * refresh shows just one of them, chosen by stateArea from the flags setState stores. The header
 * background, capsule backdrops, description colour and info icon all derive from headerBackground
 * laid over the material surface, so refresh reruns after every flag change. Button clicks go to
 * the callbacks in Actions, each checked before it is called.
 */
#include "ModelRowView.h"

#include "CapsuleButton.h"
#include "LanguagePanel.h"
#include "LinearProgressBar.h"

#include "platform/look/Look.h"
#include "platform/motion/TransitionEffect.h"
#include "settings/widgets/GlossyIconTile.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

using SettingsColors::withOpacity;

// The language panel comes in from its top edge as it fades in, over 0.2 s, and leaves the same way.
constexpr TransitionEffect::Look panelTransition {1.0, -1.0};
// The same duration is passed to both insert and remove, so opening and closing take equally long.
constexpr int panelTransitionMilliseconds = 200;

// The header's rounded background, whose colour follows the row's flags.
class RowHeader : public QWidget
{
public:
    // The colour is asked for on every paint rather than stored, so the header follows the row's
    // flags without being handed a new colour; ModelRowView passes a lambda reading
    // headerBackground.
    RowHeader(std::function<QColor()> background, QWidget *parent)
        : QWidget(parent)
        , m_background(std::move(background))
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor color = m_background();
        // A fully transparent colour paints nothing, leaving the surface beneath visible for plain
        // rows.
        if (color.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, color);
    }

private:
    std::function<QColor()> m_background;
};

// PlainText keeps any markup-like characters literal. The colour is set through the label's
// WindowText palette role rather than a style sheet.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Each listed size maps to a themed icon name or a SettingsIcons name; the empty string after the
// switch is returned only for a value outside the listed cases.
QString ModelRowView::modelIcon(WhisperModelSize model)
{
    switch (model) {
    case WhisperModelSize::tiny:
        return QStringLiteral("media-seek-forward");
    case WhisperModelSize::base:
        return QStringLiteral("games-hint");
    case WhisperModelSize::small:
        return QStringLiteral("view-media-equalizer");
    case WhisperModelSize::medium:
        return QStringLiteral("speedometer");
    case WhisperModelSize::largeV3:
        return QStringLiteral("games-highscores");
    case WhisperModelSize::largeTurbo:
        return SettingsIcons::bolt;
    case WhisperModelSize::distilLargeV3:
        return SettingsIcons::flask;
    }
    return {};
}

// Fixed catalogue text per size, with the same empty fallback after the switch.
QString ModelRowView::modelDescription(WhisperModelSize model)
{
    switch (model) {
    case WhisperModelSize::tiny:
        return QStringLiteral("~75 MB · Extremely fast · Basic accuracy");
    case WhisperModelSize::base:
        return QStringLiteral("~150 MB · Very fast · Decent for simple speech");
    case WhisperModelSize::small:
        return QStringLiteral("~500 MB · Good balance of speed & accuracy");
    case WhisperModelSize::medium:
        return QStringLiteral("~1.5 GB · High accuracy · Supports all languages");
    case WhisperModelSize::largeV3:
        return QStringLiteral("~3.0 GB · Maximum accuracy · Best for complex speech");
    case WhisperModelSize::largeTurbo:
        return QStringLiteral("~1.6 GB · Near-maximum accuracy at 4× the speed");
    case WhisperModelSize::distilLargeV3:
        return QStringLiteral("~750 MB · Fast & sharp · English only");
    }
    return {};
}

ModelRowView::ModelRowView(WhisperModelSize model, Actions actions, QColor accent, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
    , m_accent(accent)
{
    // The size's raw value names the row, so each row can be found by object name.
    setObjectName(rawValue(model));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header must be built before refresh, because refresh dereferences m_header,
    // m_activeBadge, m_progressArea and the other pointers that buildHeader and buildStateArea
    // set.
    layout->addWidget(buildHeader());
    refresh();
}

QWidget *ModelRowView::buildHeader()
{
    // The lambda captures this. The header is a child of the row, so Qt destroys it together with
    // the row.
    m_header = new RowHeader([this] { return headerBackground(); }, this);
    auto *layout = new QHBoxLayout(m_header);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);

    GlossyIconTile::Look tileLook;
    tileLook.color = SettingsColors::settingsAccentColor();
    tileLook.size = 28;
    tileLook.cornerRadius = 7;
    tileLook.symbolSize = 12;
    tileLook.glossOpacity = 0.2;
    // The tile uses the settings accent colour, not the row's m_accent.
    layout->addWidget(new GlossyIconTile(modelIcon(m_model), tileLook, m_header));

    // The colours below are taken once from the palette at construction.
    const QPalette palette = this->palette();
    const QColor green = SettingsColors::grantedColor();
    auto *titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(plainLabel(modelDisplayName(m_model), Look::font(font(), Look::TextSize::body, QFont::Medium),
        palette.color(QPalette::WindowText), m_header));

    CapsuleButton::Look activeBadge;
    activeBadge.text = QStringLiteral("ACTIVE");
    activeBadge.textSize = 8;
    activeBadge.textWeight = QFont::Bold;
    activeBadge.textColor = green;
    activeBadge.padding = QMargins(5, 2, 5, 2);
    activeBadge.fill = withOpacity(green, 0.12);
    activeBadge.border = withOpacity(green, 0.25);
    activeBadge.borderWidth = 0.5;
    // The ACTIVE badge is always created and shown by refresh whenever m_isActive is set,
    // independent of the state area, so it stays visible even while a download is in progress.
    m_activeBadge = new CapsuleButton(activeBadge, m_header);
    m_activeBadge->setObjectName(QStringLiteral("activeBadge"));
    m_activeBadge->setInteractive(false);
    titleLine->addWidget(m_activeBadge);

    // Only distilLargeV3 gets the English-only badge. No member keeps it, since its visibility
    // never changes, but refresh still reaches it through findChildren to set its backdrop.
    if (m_model == WhisperModelSize::distilLargeV3) {
        CapsuleButton::Look englishBadge;
        englishBadge.text = QStringLiteral("EN only");
        englishBadge.textSize = 8;
        englishBadge.textWeight = QFont::Medium;
        englishBadge.textColor = SettingsColors::secondary(palette);
        englishBadge.padding = QMargins(5, 2, 5, 2);
        englishBadge.fill = SettingsColors::primary(palette, 0.07);
        auto *badge = new CapsuleButton(englishBadge, m_header);
        badge->setObjectName(QStringLiteral("englishOnlyBadge"));
        badge->setInteractive(false);
        titleLine->addWidget(badge);
    }

    m_infoButton = new QToolButton(m_header);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setCursor(Qt::PointingHandCursor);
    m_infoButton->setToolTip(QStringLiteral("Show language compatibility"));
    m_infoButton->setAccessibleName(m_infoButton->toolTip());
    m_infoButton->setIconSize(QSize(11, 11));
    // The style sheet strips the button's frame, padding and background so only the icon shows.
    m_infoButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; background: transparent; }"));
    // The button starts with no icon; updateInfoButton sets it below and again on each refresh and
    // toggle.
    connect(m_infoButton, &QToolButton::clicked, this, &ModelRowView::toggleLanguageInfo);
    titleLine->addWidget(m_infoButton);
    titleLine->addStretch();
    titleBlock->addLayout(titleLine);

    auto *description = plainLabel(modelDescription(m_model), Look::font(font(), Look::TextSize::caption),
        SettingsColors::secondary(palette), m_header);
    // This object name is how refresh finds the label again with findChild to recolour it.
    description->setObjectName(QStringLiteral("description"));
    titleBlock->addWidget(description);
    layout->addLayout(titleBlock, 1);
    layout->addWidget(buildStateArea(m_header), 0, Qt::AlignVCenter);
    updateInfoButton();
    return m_header;
}

QWidget *ModelRowView::buildStateArea(QWidget *parent)
{
    const QPalette palette = this->palette();
    const QColor green = SettingsColors::grantedColor();
    auto *area = new QWidget(parent);
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The four state widgets are siblings in one zero-spacing row. Because refresh keeps only one
    // visible, they effectively share the same place.
    m_progressArea = new QWidget(area);
    m_progressArea->setObjectName(QStringLiteral("progressArea"));
    auto *progressLayout = new QVBoxLayout(m_progressArea);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(3);
    // The progress bar's tint follows the row accent. Its fixed width of 54 matches
    // LinearProgressBar's own width hint.
    m_progressBar = new LinearProgressBar(m_accent, m_progressArea);
    m_progressBar->setFixedWidth(54);
    progressLayout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    QFont percentageFont = Look::font(font(), 9, QFont::Medium);
    percentageFont.setStyleHint(QFont::Monospace);
    // A monospace family gives every digit the same width, so the percentage keeps a steady width
    // as it counts up.
    percentageFont.setFamily(QStringLiteral("monospace"));
    // The label starts empty; refresh fills it from percentageText.
    m_percentage = plainLabel(QString(), percentageFont, m_accent, m_progressArea);
    m_percentage->setAlignment(Qt::AlignHCenter);
    progressLayout->addWidget(m_percentage, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressArea);

    CapsuleButton::Look activeMark;
    activeMark.iconName = QStringLiteral("object-select-symbolic");
    activeMark.iconSize = 9;
    activeMark.iconColor = green;
    activeMark.text = QStringLiteral("Active");
    activeMark.textSize = 11;
    activeMark.textWeight = QFont::DemiBold;
    activeMark.textColor = green;
    activeMark.spacing = 4;
    activeMark.padding = QMargins(10, 6, 10, 6);
    activeMark.fill = withOpacity(green, 0.1);
    activeMark.border = withOpacity(green, 0.22);
    activeMark.borderWidth = 0.5;
    m_activeMark = new CapsuleButton(activeMark, area);
    m_activeMark->setObjectName(QStringLiteral("activeMark"));
    // Non-interactive: the mark and the badge are display only, unlike the buttons below.
    m_activeMark->setInteractive(false);
    layout->addWidget(m_activeMark);

    m_cachedArea = new QWidget(area);
    m_cachedArea->setObjectName(QStringLiteral("cachedArea"));
    auto *cachedLayout = new QHBoxLayout(m_cachedArea);
    cachedLayout->setContentsMargins(0, 0, 0, 0);
    cachedLayout->setSpacing(6);
    CapsuleButton::Look setActive;
    setActive.text = QStringLiteral("Set Active");
    setActive.textSize = 10;
    setActive.textWeight = QFont::DemiBold;
    setActive.textColor = m_accent;
    setActive.padding = QMargins(10, 5, 10, 5);
    setActive.fill = SettingsColors::regularMaterial(palette);
    setActive.border = withOpacity(m_accent, 0.3);
    setActive.borderWidth = 1;
    auto *setActiveButton = new CapsuleButton(setActive, m_cachedArea);
    setActiveButton->setObjectName(QStringLiteral("setActiveButton"));
    // Each button forwards to its callback only if one was given, so a row built without some
    // actions simply ignores those clicks.
    connect(setActiveButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onActivate)
            m_actions.onActivate();
    });
    cachedLayout->addWidget(setActiveButton);
    CapsuleButton::Look remove;
    remove.iconName = QStringLiteral("user-trash-symbolic");
    remove.iconSize = 10;
    // The trash symbol starts from the secondary colour at 60% and is passed through readableOn
    // against the material surface at small-symbol contrast.
    remove.iconColor = Look::readableOn(withOpacity(SettingsColors::secondary(palette), 0.6),
        SettingsColors::materialSurface(palette), Look::Contrast::smallSymbol);
    remove.padding = QMargins(6, 6, 6, 6);
    remove.fill = SettingsColors::regularMaterial(palette);
    remove.border = SettingsColors::primary(palette, 0.07);
    remove.borderWidth = 0.5;
    remove.circle = true;
    auto *deleteButton = new CapsuleButton(remove, m_cachedArea);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setToolTip(QStringLiteral("Delete downloaded files"));
    deleteButton->setAccessibleName(deleteButton->toolTip());
    connect(deleteButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onDeleteFiles)
            m_actions.onDeleteFiles();
    });
    cachedLayout->addWidget(deleteButton);
    layout->addWidget(m_cachedArea);

    CapsuleButton::Look download;
    download.iconName = QStringLiteral("download");
    download.iconSize = 11;
    download.iconColor = SettingsColors::secondary(palette);
    download.text = QStringLiteral("Download");
    download.textSize = 10;
    download.textWeight = QFont::Medium;
    download.textColor = SettingsColors::secondary(palette);
    download.spacing = 4;
    download.padding = QMargins(10, 5, 10, 5);
    download.fill = SettingsColors::regularMaterial(palette);
    download.border = SettingsColors::primary(palette, 0.1);
    download.borderWidth = 0.5;
    m_downloadButton = new CapsuleButton(download, area);
    m_downloadButton->setObjectName(QStringLiteral("downloadButton"));
    connect(m_downloadButton, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onDownload)
            m_actions.onDownload();
    });
    layout->addWidget(m_downloadButton);
    return area;
}

void ModelRowView::setState(bool isActive, bool isCached, bool isWorking, double progress)
{
    // Progress is compared exactly, so an unchanged state skips refresh and its child search. A
    // NaN progress never compares equal, so it always refreshes.
    if (m_isActive == isActive && m_isCached == isCached && m_isWorking == isWorking && m_progress == progress)
        return;
    m_isActive = isActive;
    m_isCached = isCached;
    m_isWorking = isWorking;
    m_progress = progress;
    refresh();
}

// Working wins over active, and active over cached. For example, active and working shows
// progress, cached but not active shows Set Active and Delete, and none of the flags shows
// Download.
ModelRowView::StateArea ModelRowView::stateArea() const
{
    if (m_isWorking)
        return StateArea::progress;
    if (m_isActive)
        return StateArea::active;
    if (m_isCached)
        return StateArea::cached;
    return StateArea::download;
}

QString ModelRowView::percentageText() const
{
    // The whole-number part, not rounded: 0.999 reads 99%.
    const double percent = m_progress * 100.0;
    // Non-finite progress shows 0%. The cast truncates toward zero, e.g. 0.456 gives 45.6 and so
    // 45%, and −0.004 gives 0%.
    const long long whole = std::isfinite(percent) ? static_cast<long long>(percent) : 0;
    return QString::number(whole) + QLatin1Char('%');
}

// An active row gets the accent at 5%, a working row the primary colour at 3%, and any other row
// transparent, which RowHeader skips painting.
QColor ModelRowView::headerBackground() const
{
    if (m_isActive)
        return withOpacity(m_accent, 0.05);
    if (m_isWorking)
        return SettingsColors::primary(palette(), 0.03);
    return Qt::transparent;
}

QColor ModelRowView::headerSurface() const
{
    // The colour against which header text and symbols are checked: headerBackground placed over
    // the material surface through Look::over.
    return Look::over(headerBackground(), SettingsColors::materialSurface(palette()));
}

void ModelRowView::refresh()
{
    // The header's texts and marks read on its background, tinted or not.
    const QColor surface = headerSurface();
    // findChildren searches recursively, so every capsule under the header gets the backdrop: both
    // badges, the active mark and the state-area buttons.
    for (CapsuleButton *capsule : m_header->findChildren<CapsuleButton *>())
        capsule->setBackdrop(surface);
    // If no label named "description" is found, nothing is recoloured.
    if (auto *description = m_header->findChild<QLabel *>(QStringLiteral("description"))) {
        QPalette palette = description->palette();
        palette.setColor(QPalette::WindowText,
            Look::readableOn(
                SettingsColors::secondary(this->palette()), surface, Look::Contrast::forTextColour(QFont::Normal)));
        description->setPalette(palette);
    }
    updateInfoButton();
    const StateArea area = stateArea();
    // The badge follows m_isActive alone, while the four state widgets follow the single area that
    // stateArea chose.
    m_activeBadge->setVisible(m_isActive);
    m_progressArea->setVisible(area == StateArea::progress);
    m_activeMark->setVisible(area == StateArea::active);
    m_cachedArea->setVisible(area == StateArea::cached);
    m_downloadButton->setVisible(area == StateArea::download);
    // The bar and the percentage are updated even while hidden, so they are current as soon as the
    // progress area appears.
    m_progressBar->setValue(m_progress);
    m_percentage->setText(percentageText());
    // A repaint makes RowHeader call headerBackground again with the new flags.
    m_header->update();
}

void ModelRowView::toggleLanguageInfo()
{
    // The flag flips first; updateInfoButton at the end reads it to choose the highlight or muted
    // colour.
    m_showLanguageInfo = !m_showLanguageInfo;
    if (m_showLanguageInfo) {
        // A new panel is made on each opening and appended below the header. If an earlier panel
        // is still fading out, the new one appears below it.
        m_languagePanel = new LanguagePanel(m_model, this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_languagePanel);
        m_languagePanel->show();
        TransitionEffect::insert(m_languagePanel, panelTransition, panelTransitionMilliseconds);
    } else if (m_languagePanel) {
        // The closed panel stays only while it leaves; a new one opens beside it if asked.
        const QPointer<LanguagePanel> leaving = std::exchange(m_languagePanel, nullptr);
        TransitionEffect::remove(leaving, panelTransition, panelTransitionMilliseconds, [leaving] {
            if (leaving)
                leaving->deleteLater();
        });
    }
    updateInfoButton();
}

void ModelRowView::updateInfoButton()
{
    const QColor role = m_showLanguageInfo ? palette().color(QPalette::Highlight)
                                           : withOpacity(SettingsColors::secondary(palette()), 0.7);
    // A ring of hairline strokes at 11 pixels.
    const QColor color = Look::readableOn(role, headerSurface(), Look::Contrast::smallSymbol);
    // The icon is rebuilt on every call with the current colour, open flag and device pixel ratio,
    // so it tracks both the toggle and the header tint.
    m_infoButton->setIcon(QIcon(SettingsIcons::infoCircle(11, color, devicePixelRatioF(), m_showLanguageInfo)));
}
