/*
 * Grabs rendered images of the settings pages and checks them four ways: each page in fixed
 * states, with the picture saved under screenshotPath; each page on light and dark schemes for the
 * contrast of boxes, grooves, card texts and tiles; each label against reading thresholds in every
 * look; and chosen coloured spots across four palettes. Every test builds a SettingsFixture, shows
 * a view and waits for it to be exposed. It then runs ManualClock::settle and grabs the view into
 * an image. The DesktopLook helpers map widgets into that image and measure ink against surface,
 * while problems are gathered into one list so a single failure reports them all.
 */
#include "TestMain.h"

#include "DesktopLook.h"
#include "SettingsFixture.h"

#include "settings/SidebarNavButton.h"
#include "settings/SidebarView.h"
#include "settings/models/ModelRowView.h"
#include "settings/widgets/GlossyIconTile.h"
#include "settings/widgets/HairlineDivider.h"
#include "settings/widgets/SettingsCard.h"
#include "settings/widgets/SettingsColors.h"
#include "settings/widgets/TextInjectionPicker.h"

#include "platform/look/Look.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTextDocumentFragment>
#include <QVariantAnimation>

namespace {

// The texts of the labels shown on `page`, as a reader sees them.
QStringList shownTexts(QWidget *page)
{
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // Labels hidden relative to the page, or empty, are skipped. Rich text is turned into
        // plain text so that markup like <b> does not stop a match against the expected strings.
        if (!label->isVisibleTo(page) || label->text().isEmpty())
            continue;
        texts << (label->textFormat() == Qt::PlainText ? label->text()
                                                       : QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    }
    return texts;
}

} // namespace

// Pictures of every page for a look by eye, taken once the page has settled; each checks that
// its page is laid out (nothing shown collapses to nothing, dividers span their cards) and shows
// what the picture is for.
class TestSettingsScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Adds one row per tab with nothing granted and the sidebar expanded, tagged with the
    // lowercase tab title. Three extra states follow: both permissions granted, General with a
    // collapsed sidebar, and History without records. shows lists texts each picture must contain,
    // and History's own row expects none.
    void everyPage_data()
    {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QStringList>("shows");
        const QMap<SettingsTab, QStringList> shows {
            {SettingsTab::general,
                {QStringLiteral("This model is English-only. Switch to a multilingual model in Models."),
                    QStringLiteral("Built-in Audio Analog Stereo"), QStringLiteral("33%")}},
            {SettingsTab::shortcuts,
                {QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Transcription Overlay Style")}},
            {SettingsTab::permissions,
                {QStringLiteral("Required to capture your voice"),
                    QStringLiteral("Needed to type text into other apps")}},
            {SettingsTab::models, {QStringLiteral("Nano"), QStringLiteral("Express")}},
            {SettingsTab::history, {}},
            {SettingsTab::about, {QStringLiteral("Quillvane")}},
        };
        for (SettingsTab tab : allSettingsTabs())
            QTest::newRow(qPrintable(tabTitle(tab).toLower())) << tab << false << false << shows.value(tab);
        QTest::newRow("permissions-granted") << SettingsTab::permissions << false << true
                                             << QStringList {QStringLiteral("Access granted \u2014 ready to record"),
                                                    QStringLiteral("Access granted \u2014 text injection active")};
        QTest::newRow("general-collapsed")
            << SettingsTab::general << true << false << QStringList {QStringLiteral("Built-in Audio Analog Stereo")};
        QTest::newRow("history-empty") << SettingsTab::history << false << false << QStringList {};
    }

    void everyPage()
    {
        QFETCH(SettingsTab, tab);
        QFETCH(bool, collapsed);
        QFETCH(bool, granted);
        QFETCH(QStringList, shows);
        SettingsFixture f;
        // The data tag names the saved picture and also selects the empty-history case below.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        f.inputs.devices = {{QStringLiteral("builtin"), QStringLiteral("Built-in Audio Analog Stereo")},
            {QStringLiteral("usb"), QStringLiteral("USB Microphone")}};
        f.microphone->authorized = granted;
        f.trust->trusted = granted;
        f.loginItem->enabled = true;
        // Stored in every case, so pages that show input gain draw the same value in each picture.
        SettingsStore::setDouble(QStringLiteral("micInputGain"), 2.0);
        // Only the expanded General page gets this model and French, which gives its picture the
        // language note listed in shows. The collapsed row expects no such note.
        if (tab == SettingsTab::general && !collapsed) {
            SettingsStore::setString(QStringLiteral("selectedModelSize"), QStringLiteral("distil-large-v3"));
            f.appState.setSelectedLanguage(Language::french);
        }
        // Three records, 10 and 30 minutes apart from a fixed local start, fill History. They are
        // skipped only for the "history-empty" row.
        if (name != QLatin1String("history-empty")) {
            const QDateTime start = QDateTime(QDate(2025, 3, 14), QTime(9, 26), Qt::LocalTime);
            f.addRecord(
                QStringLiteral("Remind me to call the dentist tomorrow morning."), Language::english, 1.2, start);
            f.addRecord(
                QStringLiteral("Bonjour, je voudrais réserver une table pour deux personnes ce soir à huit heures, "
                               "si possible près de la fenêtre."),
                Language::french, 2.46, start.addSecs(600));
            f.addRecord(
                QStringLiteral("The quarterly numbers look good."), Language::english, 0.8, start.addSecs(1800));
        }
        auto view = f.view(tab, collapsed);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ManualClock::settle();
        const QImage image = view->grab().toImage();
        // Compares sizes in device-independent pixels, so a grab at device pixel ratio 2,
        // 1400x1080, still counts as 700x540.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(700, 540));
        // Settled: the event loop changes nothing more.
        ManualClock::settle();
        // A second settle and grab must give the same image, proving nothing was still animating
        // when the first picture was taken.
        QCOMPARE(view->grab().toImage(), image);

        QWidget *page = view->currentTabView();
        QCOMPARE(view->sidebar()->width(), collapsed ? 52 : 210);
        // Any child visible relative to the page but with an empty size fails, naming its class.
        // This catches a layout that squeezed a shown widget to nothing.
        for (QWidget *part : page->findChildren<QWidget *>()) {
            if (part->isVisibleTo(page))
                QVERIFY2(!part->size().isEmpty(), part->metaObject()->className());
        }
        // A divider whose parent is a card must be exactly 28 narrower than the card, 14 on each
        // side. Dividers with other parents are not checked.
        for (HairlineDivider *divider : page->findChildren<HairlineDivider *>()) {
            if (auto *card = qobject_cast<SettingsCard *>(divider->parentWidget()))
                QCOMPARE(divider->width(), card->width() - 2 * 14);
        }
        const QStringList texts = shownTexts(page);
        for (const QString &text : shows)
            QVERIFY2(
                texts.contains(text), qPrintable(text + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
        QVERIFY(image.save(screenshotPath(QStringLiteral("settings-") + name)));
    }

    // Every page on a light and on a dark desktop: the boxes of the toggles, the slider's groove
    // and the texts of the cards stand out from their cards, every tile shows a glyph rather than
    // a filled block, and the insertion-method rows show the choice in the accent and describe it
    // in the secondary colour.
    void everyPageOnLightAndDark_data()
    {
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<SettingsTab>("tab");
        // Tags read "<scheme>-<tab>", and the same tag names the saved picture.
        for (const auto &[scheme, schemeName] :
            {std::pair {DesktopLook::Scheme::light, "light"}, std::pair {DesktopLook::Scheme::dark, "dark"}}) {
            for (SettingsTab tab : allSettingsTabs())
                QTest::newRow(
                    qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(schemeName), tabTitle(tab).toLower())))
                    << scheme << tab;
        }
    }

    void everyPageOnLightAndDark()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(SettingsTab, tab);
        const DesktopLook::ScopedScheme desktop(scheme);
        SettingsFixture f;
        f.microphone->authorized = true;
        // Gives History a record to draw, so its page is not judged only in its empty state.
        f.addRecord(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        auto view = f.view(tab);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ManualClock::settle();
        const QImage image = view->grab().toImage();
        QVERIFY(image.save(screenshotPath(QStringLiteral("settings-") + QString::fromLatin1(QTest::currentDataTag()))));
        QWidget *page = view->currentTabView();
        QStringList problems;

        // Every visible check box must reach at least 2:1 against its surroundings. Each failure
        // is added to problems rather than asserted at once.
        for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
            if (!box->isVisibleTo(view.get()))
                continue;
            const double ratio = DesktopLook::checkBoxContrast(image, view.get(), box);
            if (ratio < 2.0)
                problems << QStringLiteral("box of %1 at %2:1").arg(box->objectName()).arg(ratio);
        }
        for (QSlider *slider : page->findChildren<QSlider *>()) {
            // The groove right of the handle, against the card above the slider.
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = slider->orientation();
            option.minimum = slider->minimum();
            option.maximum = slider->maximum();
            option.sliderPosition = slider->sliderPosition();
            option.sliderValue = slider->value();
            option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
            const QRect handle
                = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            // The groove area starts 4 px right of the handle and ends 4 px before the slider's
            // right edge. For example, width 200 and handle right 60 give x 64 and width 132. The
            // surface is sampled one area-height above, on the card. The ink must reach 1.5:1.
            const QRect groove(handle.right() + 4, 0, slider->width() - handle.right() - 8, slider->height());
            const QRect area = DesktopLook::placeIn(image, view.get(), slider, groove);
            const QColor surface = DesktopLook::surfaceOf(image, area.translated(0, -area.height()));
            const double ratio = Look::contrast(DesktopLook::strongestInk(image, area, surface), surface);
            if (ratio < 1.5)
                problems << QStringLiteral("groove of %1 at %2:1").arg(slider->objectName()).arg(ratio);
        }
        // Every visible, non-empty label inside a card must reach 3:1, comparing its strongest ink
        // with the surface under it.
        for (SettingsCard *card : page->findChildren<SettingsCard *>()) {
            for (QLabel *label : card->findChildren<QLabel *>()) {
                if (!label->isVisibleTo(view.get()) || label->text().isEmpty())
                    continue;
                const QRect area = DesktopLook::placeIn(image, view.get(), label);
                const QColor surface = DesktopLook::surfaceOf(image, area);
                const double ratio = Look::contrast(DesktopLook::strongestInk(image, area, surface), surface);
                if (ratio < 3.0)
                    problems << QStringLiteral("text %1 at %2:1").arg(label->text()).arg(ratio);
            }
        }

        // Tile areas come from the page's visible GlossyIconTiles and from each sidebar row's tile
        // rectangle, so the sidebar icons are checked on every page. Any area that isFilledSymbol
        // flags is reported by its icon or tab name.
        QList<QPair<QString, QRect>> tiles;
        for (GlossyIconTile *tile : page->findChildren<GlossyIconTile *>()) {
            if (tile->isVisibleTo(view.get()))
                tiles.append({tile->iconName(), DesktopLook::placeIn(image, view.get(), tile)});
        }
        for (SettingsTab each : allSettingsTabs()) {
            SidebarNavButton *row = view->sidebar()->row(each);
            tiles.append({tabTitle(each), DesktopLook::placeIn(image, view.get(), row, row->tileRect().toRect())});
        }
        for (const auto &[name, area] : std::as_const(tiles)) {
            if (DesktopLook::isFilledSymbol(image, area))
                problems << name + QStringLiteral(" is a filled block");
        }

        // findChild gives null on pages without the insertion-method picker, so those pages skip
        // these checks.
        if (auto *picker = page->findChild<TextInjectionPicker *>())
            problems << injectionRowProblems(image, view.get(), picker);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Every text of every page reads on what it is drawn on, in each look: 4.5:1 for body text,
    // 3:1 for bold text (secondary and tertiary notes, captions, the legal notice included).
    void everyTextReadsInEachLook_data()
    {
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<SettingsTab>("tab");
        // One row for each entry of DesktopLook::lookNames and each tab.
        for (const auto &[scheme, schemeName] : DesktopLook::lookNames) {
            for (SettingsTab tab : allSettingsTabs())
                QTest::newRow(
                    qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(schemeName), tabTitle(tab).toLower())))
                    << scheme << tab;
        }
    }

    void everyTextReadsInEachLook()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(SettingsTab, tab);
        const DesktopLook::ScopedScheme desktop(scheme);
        SettingsFixture f;
        f.inputs.devices = {{QStringLiteral("builtin"), QStringLiteral("Built-in Audio Analog Stereo")}};
        f.addRecord(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        auto view = f.view(tab);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ManualClock::settle();
        const QImage image = view->grab().toImage();
        // Every label of the page is handed to unreadableTexts, and all it reports is joined into
        // one failure message.
        const QStringList problems
            = DesktopLook::unreadableTexts(image, view.get(), view->currentTabView()->findChildren<QLabel *>());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Colours that carry meaning read on the palette in use, the dark ones as the light one:
    // History's red "Clear All", the chosen insertion method's accent title, About's link
    // buttons and the Models tab's delete symbol; 3:1 for symbols and bold text, 4.5:1 for body
    // text. Besides Adwaita-dark, whose base is darker than its window, a dark palette whose base
    // is its window colour, where cards and capsules show the window's own grey.
    void colourSpotsRead_data()
    {
        // Crosses four palettes with fifteen spots, giving sixty rows. Each spot names its tab, a
        // string that chooses how colourSpotsRead finds the area, and the minimum ratio. Tags read
        // "<palette> <spot>", and spaces become dashes in the saved file name.
        QTest::addColumn<DesktopLook::Scheme>("scheme");
        QTest::addColumn<bool>("flatBase");
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<QString>("spot");
        QTest::addColumn<double>("minimum");
        const struct
        {
            SettingsTab tab;
            const char *spot;
            double minimum;
        } spots[] = {
            {SettingsTab::history, "Clear All", 4.5},
            {SettingsTab::permissions, "chosen method", 3.0},
            {SettingsTab::about, "Website", 3.0},
            {SettingsTab::about, "Report a Bug", 3.0},
            {SettingsTab::about, "Check for Updates", 3.0},
            {SettingsTab::about, "Contact Us", 3.0},
            {SettingsTab::models, "delete", 3.0},
            {SettingsTab::models, "Active", 3.0},
            {SettingsTab::models, "ACTIVE", 3.0},
            {SettingsTab::models, "EN only", 4.5},
            {SettingsTab::models, "info", 3.0},
            {SettingsTab::about, "version", 4.5},
            {SettingsTab::about, "copyright", 4.5},
            {SettingsTab::permissions, "Open Settings", 3.0},
            {SettingsTab::general, "slider handle", 3.0},
        };
        const struct
        {
            DesktopLook::Scheme scheme;
            bool flatBase;
            const char *name;
        } palettes[] = {{DesktopLook::Scheme::light, false, "light"}, {DesktopLook::Scheme::dark, false, "dark"},
            {DesktopLook::Scheme::dark, true, "dark-flat"}, {DesktopLook::Scheme::qt6ct, false, "qt6ct"}};
        for (const auto &palette : palettes) {
            for (const auto &each : spots) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(palette.name), QLatin1String(each.spot))))
                    << palette.scheme << palette.flatBase << each.tab << QString::fromLatin1(each.spot) << each.minimum;
            }
        }
    }

    void colourSpotsRead()
    {
        QFETCH(DesktopLook::Scheme, scheme);
        QFETCH(bool, flatBase);
        QFETCH(SettingsTab, tab);
        QFETCH(QString, spot);
        QFETCH(double, minimum);
        const DesktopLook::ScopedScheme desktop(scheme);
        // Applied after the scheme, so the scheme's palette is the one altered. The fixture and
        // view created next are built under this application palette.
        if (flatBase) {
            QPalette flat = QApplication::palette();
            flat.setColor(QPalette::Base, flat.color(QPalette::Window));
            QApplication::setPalette(flat);
        }
        SettingsFixture f;
        f.addRecord(QStringLiteral("Remind me to call the dentist tomorrow morning."));
        auto view = f.view(tab);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QWidget *page = view->currentTabView();
        if (tab == SettingsTab::models) {
            // A model on disk that is not the active one offers its delete button; the active one
            // shows its marks.
            const QList<ModelRowView *> rows = page->findChildren<ModelRowView *>();
            rows.constFirst()->setState(false, true, false, 0);
            rows.constLast()->setState(true, true, false, 0);
        }
        ManualClock::settle();
        const QImage image = view->grab().toImage();
        // Where the shown widget of that name lies.
        const auto inside = [&](const QString &name) {
            // Takes the first visible widget of that name, passing over hidden ones. None visible
            // gives an empty rect, which fails the check below.
            for (QWidget *widget : page->findChildren<QWidget *>(name)) {
                if (widget->isVisible())
                    return DesktopLook::placeIn(image, view.get(), widget);
            }
            return QRect();
        };
        QRect area;
        if (spot == QLatin1String("Clear All")) {
            auto *button = page->findChild<QPushButton *>(QStringLiteral("clearAllButton"));
            area = DesktopLook::textArea(image, view.get(), button, button->text(), button->font());
            // Still the platform's red: a red made pale enough to read on a grey button is pink.
            const QColor surface = DesktopLook::surfaceOf(image, area);
            const QColor ink = DesktopLook::strongestInk(image, area, surface);
            // The ink must keep alertRed's colour by keepsItsColour, and its hue must lie within
            // 15 degrees of 0: hue 350 passes, hue 20 fails.
            QVERIFY2(Look::keepsItsColour(ink, Look::alertRed()) && (ink.hsvHue() <= 15 || ink.hsvHue() >= 345),
                qPrintable(ink.name()));
        } else if (spot == QLatin1String("Active") || spot == QLatin1String("ACTIVE")) {
            area = inside(
                spot == QLatin1String("Active") ? QStringLiteral("activeMark") : QStringLiteral("activeBadge"));
        } else if (spot == QLatin1String("EN only")) {
            area = inside(QStringLiteral("englishOnlyBadge"));
        } else if (spot == QLatin1String("info")) {
            area = inside(QStringLiteral("infoButton"));
        } else if (spot == QLatin1String("version")) {
            // Inside the pill's rounded ends.
            area = inside(QStringLiteral("versionPill")).adjusted(8, 2, -8, -2);
        } else if (spot == QLatin1String("copyright")) {
            area = inside(QStringLiteral("legalNotice"));
        } else if (spot == QLatin1String("Open Settings")) {
            QWidget *row = page->findChild<QWidget *>(QStringLiteral("AccessibilityPermissionRow"));
            QVERIFY(row);
            QWidget *button = row->findChild<QWidget *>(QStringLiteral("permissionAction"));
            QVERIFY(button && button->isVisible());
            // Inset by 4 px on each side so the button's outline and the surface around it stay
            // out of the measured area.
            area = DesktopLook::placeIn(image, view.get(), button, button->rect().adjusted(4, 4, -4, -4));
        } else if (spot == QLatin1String("slider handle")) {
            auto *slider = page->findChild<QSlider *>(QStringLiteral("inputBoostSlider"));
            QVERIFY(slider);
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = slider->orientation();
            option.minimum = slider->minimum();
            option.maximum = slider->maximum();
            option.sliderPosition = slider->sliderPosition();
            option.sliderValue = slider->value();
            const QRect handle
                = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            // The handle against the card above the slider.
            const QRect handleArea = DesktopLook::placeIn(image, view.get(), slider, handle);
            // The surface is sampled one handle-height above, widened 8 px each side, on the card
            // rather than the groove. This branch measures and returns on its own, so no picture
            // is saved for it.
            const QColor surface
                = DesktopLook::surfaceOf(image, handleArea.translated(0, -handleArea.height()).adjusted(-8, 0, 8, 0));
            const double ratio = Look::contrast(DesktopLook::strongestInk(image, handleArea, surface), surface);
            QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1").arg(ratio)));
            return;
        } else if (spot == QLatin1String("chosen method")) {
            // Uses the title label of whichever row is currently selected.
            auto *picker = page->findChild<TextInjectionPicker *>();
            area = DesktopLook::placeIn(image, view.get(),
                picker->row(picker->selection())->findChild<QLabel *>(QStringLiteral("methodTitle")));
        } else {
            // Any other spot is the object name of a visible widget, except "delete", which maps
            // to deleteButton. The About link buttons are found this way.
            QWidget *button
                = page->findChild<QWidget *>(spot == QLatin1String("delete") ? QStringLiteral("deleteButton") : spot);
            QVERIFY(button && button->isVisible());
            // Inside the capsule's or the disc's outline.
            area = DesktopLook::placeIn(image, view.get(), button, button->rect().adjusted(4, 4, -4, -4));
        }
        // An empty area means the spot was not found or not shown, so the test fails before any
        // contrast is measured.
        QVERIFY(!area.isEmpty());
        QVERIFY(image.save(screenshotPath(QStringLiteral("settings-spot-")
            + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
        const double ratio = DesktopLook::inkContrast(image, area);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1").arg(ratio)));
    }

private:
    // What the insertion-method rows show wrongly: the chosen row's title not in the accent, the
    // others' not neutral, a description not in the secondary colour.
    static QStringList injectionRowProblems(const QImage &image, SettingsView *view, TextInjectionPicker *picker)
    {
        QStringList problems;
        const QPalette palette = view->palette();
        for (const TextInjectionPicker::MethodRow &method : TextInjectionPicker::methods()) {
            QAbstractButton *row = picker->row(method.method);
            const bool selected = method.method == picker->selection();
            const QRect titleArea
                = DesktopLook::placeIn(image, view, row->findChild<QLabel *>(QStringLiteral("methodTitle")));
            // Sampled once at the title and reused as the surface for the description of the same
            // row.
            const QColor rowSurface = DesktopLook::surfaceOf(image, titleArea);
            const QColor title = DesktopLook::strongestInk(image, titleArea, rowSurface);
            if (selected) {
                const QColor accent = SettingsColors::brandAccentColor();
                // The chosen title's hue may differ from the accent's by at most 12, so an accent
                // at 210 allows 198 to 222, and its saturation must be at least 120. Unchosen
                // titles must stay below saturation 40.
                if (qAbs(title.hsvHue() - accent.hsvHue()) > 12 || title.hsvSaturation() < 120)
                    problems << method.title + QStringLiteral(" title in ") + title.name();
            } else if (title.hsvSaturation() >= 40) {
                problems << method.title + QStringLiteral(" title in ") + title.name();
            }
            const QRect descriptionArea
                = DesktopLook::placeIn(image, view, row->findChild<QLabel *>(QStringLiteral("methodDescription")));
            const QColor description = DesktopLook::strongestInk(image, descriptionArea, rowSurface);
            // inkShare relates the description's ink to the row surface and the palette's
            // WindowText. Only values strictly between 0.3 and 0.8 pass, so 0.3 and 0.8 themselves
            // fail.
            const double share = DesktopLook::inkShare(description, rowSurface, palette.color(QPalette::WindowText));
            if (share <= 0.3 || share >= 0.8)
                problems << method.title + QStringLiteral(" description at %1 of the text colour").arg(share);
        }
        return problems;
    }
};

QUILLVANE_TEST_MAIN(TestSettingsScreenshots)
#include "test_settings_screenshots.moc"
