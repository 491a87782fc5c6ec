/*
 * Lays out the About page as a column centred by two equal stretches. It holds the identity block
 * (logo, name, version pill), then two rows of two capsule buttons, each row centred by stretches
 * on both sides. The legal notice sits 16 pixels above the bottom. Each button's colour goes
 * through Look::readableOn against the material surface before use. The static helpers for version
 * text, update check and mail links need no page, so SettingsView can request an update check
 * directly.
 */
#include "AboutTab.h"

#include "app/AppState.h"
#include "platform/look/Look.h"
#include "platform/updater/Updater.h"
#include "settings/SettingsLinks.h"
#include "settings/widgets/AppLogo.h"
#include "settings/widgets/SettingsCapsuleButton.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/SettingsIcons.h"
#include "settings/widgets/SettingsText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr auto legalNotice = "Quillvane \u00A9 2025 The Quillvane developers. All rights reserved.";

// The version text on a faint capsule.
class VersionPill : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // The capsule is painted and the painter ended before QLabel paints its text, because Qt
    // allows only one active painter on a widget at a time.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF bounds = QRectF(rect());
        // A radius of half the height gives fully round ends.
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(capsule, SettingsColors::primary(palette(), 0.05));
        painter.end();
        QLabel::paintEvent(event);
    }
};

SettingsCapsuleButton *aboutButton(const QString &label, const QString &icon, const QColor &color, QWidget *parent)
{
    SettingsCapsuleButton::Look look;
    // The link's colour as it reads on the capsule: a lighter variant on a dark palette.
    look.color = Look::readableOn(color, SettingsColors::materialSurface(parent->palette()), Look::Contrast::boldText);
    auto *button = new SettingsCapsuleButton(label, icon, look, parent);
    // The label text doubles as the object name, for example "Website".
    button->setObjectName(label);
    return button;
}

} // namespace

AboutTab::AboutTab(AppState &appState, QWidget *parent)
    : AboutTab(appState, SettingsColors::brandAccentColor(), parent)
{ }

AboutTab::AboutTab(AppState &appState, const QColor &accent, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setObjectName(QStringLiteral("aboutTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the one before the legal notice share the spare height equally, which
    // centres the identity block and buttons vertically.
    column->addStretch(1);

    auto *identity = new QVBoxLayout;
    identity->setSpacing(8);
    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    // A 72-pixel logo with corner radius 16, drawn at the widget's device pixel ratio.
    logo->setPixmap(roundedAppLogo(72, 16, devicePixelRatioF()));
    identity->addWidget(logo, 0, Qt::AlignHCenter);
    auto *name = SettingsText::label(QStringLiteral("Quillvane"), 20, QFont::Bold, this);
    identity->addWidget(name, 0, Qt::AlignHCenter);
    auto *version = new VersionPill(appVersionText(), this);
    version->setObjectName(QStringLiteral("versionPill"));
    // Plain text, so the application's version string is never read as markup.
    version->setTextFormat(Qt::PlainText);
    version->setFont(SettingsText::font(version->font(), Look::TextSize::caption));
    version->setContentsMargins(10, 3, 10, 3);
    QPalette tertiary = version->palette();
    // Readable on the pill's own tint as well as on the window.
    const QColor pill = Look::over(SettingsColors::primary(palette(), 0.05), palette().color(QPalette::Window));
    tertiary.setColor(
        QPalette::WindowText, Look::readableOn(SettingsColors::tertiary(palette()), pill, Look::Contrast::bodyText));
    version->setPalette(tertiary);
    identity->addWidget(version, 0, Qt::AlignHCenter);
    column->addLayout(identity);

    column->addSpacing(24);

    auto *grid = new QVBoxLayout;
    grid->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *website = aboutButton(QStringLiteral("Website"), SettingsIcons::globe, accent, this);
    connect(website, &QAbstractButton::clicked, this, [this] { SettingsLinks::openWebsite(this); });
    auto *bug
        = aboutButton(QStringLiteral("Report a Bug"), SettingsIcons::bug, QColor::fromRgbF(0.6f, 0.38f, 0.22f), this);
    connect(bug, &QAbstractButton::clicked, this, [this] { openBugReportMail(this); });
    first->addStretch(1);
    first->addWidget(website);
    first->addWidget(bug);
    first->addStretch(1);
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    auto *update = aboutButton(
        QStringLiteral("Check for Updates"), SettingsIcons::refresh, QColor::fromRgbF(0.25f, 0.52f, 0.6f), this);
    // The page is passed as the origin, so the updater's result appears above the settings window.
    connect(update, &QAbstractButton::clicked, this, [this] { requestUpdateCheck(m_appState, this); });
    auto *contact = aboutButton(
        QStringLiteral("Contact Us"), SettingsIcons::envelope, QColor::fromRgbF(0.2f, 0.55f, 0.35f), this);
    connect(contact, &QAbstractButton::clicked, this, [this] { openContactMail(this); });
    second->addStretch(1);
    second->addWidget(update);
    second->addWidget(contact);
    second->addStretch(1);
    grid->addLayout(first);
    grid->addLayout(second);
    column->addLayout(grid);

    column->addStretch(1);
    auto *legal = SettingsText::label(QString::fromUtf8(legalNotice), Look::TextSize::footnote, QFont::Normal, this);
    legal->setObjectName(QStringLiteral("legalNotice"));
    QPalette quaternary = legal->palette();
    quaternary.setColor(QPalette::WindowText, SettingsColors::quaternary(palette()));
    legal->setPalette(quaternary);
    column->addWidget(legal, 0, Qt::AlignHCenter);
    column->addSpacing(16);
}

QString AboutTab::appVersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version gives "Version 1.0.0".
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1.0.0") : version);
}

void AboutTab::requestUpdateCheck(AppState &appState, QWidget *origin)
{
    // A null updater makes this a no-op; a null origin passes a null window to the updater.
    if (const auto &updater = appState.updater())
        updater->checkForUpdates(origin ? origin->window() : nullptr);
}

void AboutTab::openBugReportMail(QWidget *origin)
{
    // Both mail helpers go through SettingsLinks::openMail, which differ only in the address each
    // uses.
    SettingsLinks::openMail(SettingsLinks::bugReportMailURL(), origin);
}

void AboutTab::openContactMail(QWidget *origin)
{
    SettingsLinks::openMail(SettingsLinks::contactMailURL(), origin);
}
