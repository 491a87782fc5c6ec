/*
 * Builds the insertion-method picker: a column of row buttons made from the static methods() list,
 * in its order. Clicking a row updates every row's chosen state and then emits
 * selectInjectionMethod; setSelection alone restyles the rows without emitting. Entries in m_rows
 * sit at the same offsets as in methods(), and setSelection and row() rely on that to match a row
 * to its method. Each row paints its own rounded fill and border, tinted with the brand accent and
 * stroked more heavily when chosen.
 */
#include "TextInjectionPicker.h"

#include "GlossyIconTile.h"
#include "SettingsColors.h"
#include "SettingsIcons.h"
#include "SettingsText.h"

#include "platform/look/FocusMark.h"
#include "platform/look/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// One method: tile, name, description and, when chosen, the check mark.
class MethodRowButton : public QAbstractButton
{
public:
    MethodRowButton(const TextInjectionPicker::MethodRow &method, QWidget *parent)
        : QAbstractButton(parent)
    {
        // Each row is named after its method's raw value, so a particular row can be found by
        // object name.
        setObjectName(QStringLiteral("injectionRow_") + rawValue(method.method));
        setText(method.title);
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a click chooses the row without taking focus. The focus mark's radius of
        // 9 matches the corner radius painted in paintEvent.
        setFocusPolicy(Qt::TabFocus);
        FocusMark::setShapeRadius(this, 9);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        GlossyIconTile::Look look;
        look.color = method.color;
        look.size = 28;
        look.symbolSize = 12;
        row->addWidget(new GlossyIconTile(method.icon, look, this), 0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_title = SettingsText::label(method.title, Look::TextSize::callout, QFont::DemiBold, this);
        m_title->setObjectName(QStringLiteral("methodTitle"));
        texts->addWidget(m_title);
        m_description = SettingsText::label(method.desc, Look::TextSize::footnote, QFont::Normal, this);
        m_description->setObjectName(QStringLiteral("methodDescription"));
        texts->addWidget(m_description);
        row->addLayout(texts);
        row->addStretch(1);

        m_check = new QLabel(this);
        m_check->setObjectName(QStringLiteral("checkMark"));
        m_check->setPixmap(SettingsIcons::checkMarkCircle(16, SettingsColors::brandAccentColor(), devicePixelRatioF()));
        row->addWidget(m_check, 0, Qt::AlignVCenter);
        // Starts unchosen, so the check is hidden and both labels are coloured before the picker
        // sets the real state.
        setSelected(false);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        // Mirrors the chosen state as a dynamic property that can be read from outside.
        setProperty("selected", selected);
        m_check->setVisible(selected);
        SettingsText::setTextColor(m_title, selected ? selectedTitleColor() : SettingsColors::primary(palette()));
        // The description in the secondary style, as it reads on the row's fill.
        SettingsText::setTextColor(m_description,
            Look::readableOn(
                SettingsColors::secondary(palette()), rowSurface(), Look::Contrast::forTextColour(QFont::Normal)));
        // The fill, border colour and border width all depend on m_selected, so the row is
        // repainted.
        update();
    }

    // Sized by its layout: 8 above and below around the taller of the 28-point tile and the two
    // text lines.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor &accent = SettingsColors::brandAccentColor();
        const qreal lineWidth = m_selected ? 1.5 : 0.5;
        // The stroke is centred on the edge; keep it inside the widget.
        const QRectF shape = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        QPainterPath path;
        path.addRoundedRect(shape, 9, 9);
        painter.fillPath(path, rowFill());
        painter.setPen(
            QPen(m_selected ? SettingsColors::withOpacity(accent, 0.3) : SettingsColors::primary(palette(), 0.07),
                lineWidth));
        painter.drawPath(path);
    }

private:
    QColor rowFill() const
    {
        // A faint fill: 7% of the accent when chosen, otherwise 3% of the text colour.
        return m_selected ? SettingsColors::withOpacity(SettingsColors::brandAccentColor(), 0.07)
                          : SettingsColors::primary(palette(), 0.03);
    }

    // The row's fill as it shows on the card.
    QColor rowSurface() const { return Look::over(rowFill(), SettingsColors::materialSurface(palette())); }

    // The accent as it reads on the chosen row's tinted fill.
    QColor selectedTitleColor() const
    {
        const QColor &accent = SettingsColors::brandAccentColor();
        // The same chosen fill that rowFill gives, composited over the card surface so contrast is
        // measured against what actually shows.
        const QColor surface
            = Look::over(SettingsColors::withOpacity(accent, 0.07), SettingsColors::materialSurface(palette()));
        // Bold-text contrast, because the title is DemiBold.
        return Look::readableOn(accent, surface, Look::Contrast::boldText);
    }

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_check = nullptr;
    bool m_selected = false;
};

} // namespace

const QList<TextInjectionPicker::MethodRow> &TextInjectionPicker::methods()
{
    // Built once on first use; this order sets the order of the rows and their offsets in m_rows.
    static const QList<MethodRow> rows {
        {TextInjectionMethod::automatic, QStringLiteral("Auto"), SettingsIcons::bolt,
            QStringLiteral("Accessibility if granted, falls back to clipboard"), QColor(251, 140, 10)},
        {TextInjectionMethod::accessibility, QStringLiteral("Accessibility"), SettingsIcons::hand,
            QStringLiteral("Types directly using Linux Accessibility APIs"), QColor(0, 131, 254)},
        {TextInjectionMethod::clipboard, QStringLiteral("Clipboard"), SettingsIcons::clipboard,
            QStringLiteral("Copies text and pastes it with Ctrl+V"), QColor(10, 219, 251)},
    };
    return rows;
}

TextInjectionPicker::TextInjectionPicker(TextInjectionMethod selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("textInjectionPicker"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    for (const MethodRow &method : methods()) {
        auto *row = new MethodRowButton(method, this);
        // If `selection` matches no entry, no row starts out chosen.
        row->setSelected(method.method == m_selection);
        const TextInjectionMethod value = method.method;
        // The selection is updated before the signal, so receivers already see the row as chosen;
        // clicking the row that is already chosen emits again.
        connect(row, &QAbstractButton::clicked, this, [this, value] {
            setSelection(value);
            Q_EMIT selectInjectionMethod(value);
        });
        column->addWidget(row);
        m_rows.append(row);
    }
}

void TextInjectionPicker::setSelection(TextInjectionMethod method)
{
    m_selection = method;
    // Each entry of m_rows is a MethodRowButton made in the constructor, so the cast holds; a
    // method not in the list leaves every row unchosen.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        static_cast<MethodRowButton *>(m_rows.at(i))->setSelected(methods().at(i).method == method);
}

QAbstractButton *TextInjectionPicker::row(TextInjectionMethod method) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (methods().at(i).method == method)
            return m_rows.at(i);
    }
    // No row is found for a method that is not in methods().
    return nullptr;
}
