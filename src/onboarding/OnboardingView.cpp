#include "OnboardingView.h"

#include "app/AppState.h"
#include "platform/settings/SettingsStore.h"
#include "platform/tasks/TaskHandle.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

OnboardingView::OnboardingView(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
{
    setFixedSize(520, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    auto *title = new QLabel(QStringLiteral("Welcome to Quillvane"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto *body = new QLabel(QStringLiteral("Press Ctrl+Alt+Space in any application, speak, then press Space: "
                                           "your words are typed where you were working."),
                            this);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setTextFormat(Qt::PlainText);
    auto *start = new QPushButton(QStringLiteral("Get Started"), this);
    start->setObjectName(QStringLiteral("finishButton"));
    connect(start, &QPushButton::clicked, this, &OnboardingView::finish);
    layout->addStretch();
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addWidget(body);
    layout->addStretch();
    layout->addWidget(start, 0, Qt::AlignCenter);
}

OnboardingView::~OnboardingView() = default;

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appState.transcriptionEngine() || m_appState.isModelLoading())
        return;
    TaskHandle::start([state = QPointer<AppState>(&m_appState)](CancellationToken) -> QCoro::Task<> {
        if (state)
            co_await state->loadModel(WhisperModelSize::small, true);
    });
}

void OnboardingView::finish()
{
    SettingsStore::setBool(QStringLiteral("hasCompletedOnboarding"), true);
    SettingsStore::sync();
    close();
}
