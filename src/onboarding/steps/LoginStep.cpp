/*
 * Builds the launch-at-login step: an icon, a title and a subtitle, then a card with an icon tile,
 * two text lines and a LoginItemToggle. A hidden red error label sits below the card, followed by
 * a closing note. The toggle's signals drive the error label: failed fills and shows it, and
 * succeeded hides it. No other state is kept apart from the toggle and that label.
 */
#include "LoginStep.h"

#include "LoginItemToggle.h"
#include "StepLayout.h"

#include "onboarding/widgets/IconTile.h"
#include "onboarding/widgets/RoundedPanel.h"
#include "onboarding/widgets/StepIcon.h"
#include "onboarding/widgets/WizardStyle.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WizardStyle;

LoginStep::LoginStep(
    std::shared_ptr<LoginItem> loginItem, const QColor &accent, const QColor &btnColor, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(accent);
    setObjectName(QStringLiteral("loginStep"));
    StepLayout layout(this, 20, 48);
    layout.addCentered(new StepIcon(QStringLiteral("power"), btnColor, 62, this));
    auto *title
        = plainLabel(QStringLiteral("Launch at Login"), Look::TextSize::title, QFont::Bold, Tone::primary, this);
    auto *subtitle = markupLabel(QStringLiteral("Start Quillvane automatically so it's always ready when you need it."),
        13, QFont::Normal, Tone::secondary, 3, Qt::AlignHCenter, this);
    layout.addTextStack(8, {title, subtitle});

    auto *card = new RoundedPanel({12, materialFill(), primaryAt(0.06), 0.5}, this);
    card->setObjectName(QStringLiteral("loginCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 13, 14, 13);
    row->setSpacing(14);
    IconTile::Look look;
    look.size = 36;
    look.cornerRadius = 9;
    look.glossOpacity = 0.22;
    look.symbolPointSize = 15;
    // This tile has no symbol shadow, unlike the tiles on the welcome and insertion-method steps.
    look.symbolShadowOpacity = 0;
    row->addWidget(new IconTile(QStringLiteral("power"), btnColor, look, card), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        plainLabel(QStringLiteral("Launch at Login"), Look::TextSize::body, QFont::DemiBold, Tone::primary, card));
    texts->addWidget(plainLabel(QStringLiteral("Quillvane starts when you log in to your computer"),
        Look::TextSize::caption, QFont::Normal, Tone::secondary, card));
    // A stretch factor of 1 gives the text column the spare width and pushes the toggle to the
    // card's right edge.
    row->addLayout(texts, 1);
    // The LoginItem is moved into the toggle; the step keeps no reference to it.
    m_toggle = new LoginItemToggle(std::move(loginItem), QString(), card);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
    layout.addFull(card);

    // Starts empty and hidden, and is coloured red before any failure.
    m_error = plainLabel(QString(), Look::TextSize::caption, QFont::Normal, Tone::secondary, this);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignHCenter);
    setLabelColor(m_error, Look::alertRed());
    m_error->hide();
    layout.addFull(m_error);
    // Each failure replaces the text: a reason R shows as the fixed prefix followed by R.
    connect(m_toggle, &LoginItemToggle::failed, this, [this](const QString &reason) {
        m_error->setText(QStringLiteral("Launch at login could not be changed: ") + reason);
        m_error->show();
    });
    // A later successful change hides an earlier error at once.
    connect(m_toggle, &LoginItemToggle::succeeded, m_error, &QLabel::hide);

    layout.addCentered(plainLabel(QStringLiteral("You can change this at any time in Settings."),
        Look::TextSize::caption, QFont::Normal, Tone::tertiary, this));
    // Called once all widgets have been added.
    layout.finish();
}
