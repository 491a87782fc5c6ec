#include "TestMain.h"

#include "OnboardingFixture.h"

#include "onboarding/widgets/IconTile.h"
#include "onboarding/widgets/WizardIcons.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>

using namespace std::chrono_literals;

class TestOnboardingSteps : public QObject
{
    Q_OBJECT

    static void save(QWidget &view, const QString &name)
    {
        QDir().mkpath(QStringLiteral(QUILLVANE_SCREENSHOT_DIR));
        const QString file = QStringLiteral(QUILLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
        QVERIFY(view.grab().save(file));
        qInfo("screenshot: %s", qPrintable(file));
    }

    // Whether `pixmap` has a pixel that is at least half opaque.
    static bool hasInk(const QPixmap &pixmap)
    {
        const QImage image = pixmap.toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > 128)
                    return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void init() { OnboardingFixture::resetFirstRun(); }

    void everySymbolIsFound()
    {
        QWidget sheet;
        auto *grid = new QGridLayout(&sheet);
        int index = 0;
        for (const QString &symbol : WizardIcons::symbols()) {
            const QPixmap pixmap = WizardIcons::tinted(symbol, 24, Qt::white, 1.0);
            QVERIFY2(!pixmap.isNull() && hasInk(pixmap), qPrintable(symbol));
            IconTile::Look look;
            look.size = 48;
            look.symbolPointSize = 20;
            grid->addWidget(new IconTile(symbol, OnboardingView::accent(), look), index / 6 * 2, index % 6);
            auto *name = new QLabel(symbol);
            name->setFont(QFont(name->font().family(), 7));
            grid->addWidget(name, index / 6 * 2 + 1, index % 6);
            ++index;
        }
        QVERIFY(WizardIcons::tinted(QStringLiteral("no.such.symbol"), 24, Qt::white, 1.0).isNull());
        sheet.show();
        save(sheet, QStringLiteral("symbols"));
    }

    void screenshots()
    {
        OnboardingFixture fixture;
        fixture.installServices();
        fixture.hub->hold();
        fixture.hub->setProgressSteps({0.5});
        auto view = fixture.makeView();
        view->show();
        ManualClock::settle();
        const QStringList names {QStringLiteral("0-welcome"), QStringLiteral("1-microphone"),
            QStringLiteral("2-accessibility"), QStringLiteral("3-language"), QStringLiteral("4-overlay"),
            QStringLiteral("5-injection"), QStringLiteral("6-login"), QStringLiteral("7-ready-loading")};
        for (int step = 0; step < names.size(); ++step) {
            view->goToStep(step);
            save(*view, names.at(step));
        }
        fixture.microphone->authorized = true;
        fixture.trust->trusted = true;
        view->goToStep(1);
        save(*view, QStringLiteral("1-microphone-granted"));
        view->goToStep(2);
        save(*view, QStringLiteral("2-accessibility-granted"));
        fixture.state.setSelectedLanguage(Language::french);
        fixture.state.setHudOverlayStyle(HUDOverlayStyle::dark);
        fixture.state.setTextInjectionMethod(TextInjectionMethod::clipboard);
        view->goToStep(3);
        save(*view, QStringLiteral("3-language-french"));
        view->goToStep(7);
        fixture.hub->release();
        ManualClock::settle();
        fixture.clock.advance(5s);
        save(*view, QStringLiteral("7-ready-done"));
    }
};

QUILLVANE_TEST_MAIN(TestOnboardingSteps)
#include "test_onboarding_steps.moc"
