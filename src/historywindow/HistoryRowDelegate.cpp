/*
 * Paints and measures the rows of a list view whose model is a HistoryListModel (possibly seen
 * through a proxy). sizeHint and rowLayout both get a row's text width from layoutWidth and
 * textWidth, and its line count from lineCount, which first asks the source model for a count
 * stored at that width and otherwise measures with ClampedText and stores the result. Heights come
 * from font measurements cached once per font key in m_metrics. paint draws the style's item
 * panel, then the layout's flag pixmap, the wrapped and clipped text, the elided meta parts and a
 * style-drawn copy button, plus a focus ring when focus came from the keyboard. The copy button's
 * hover and press look comes only from setCopyButtonState, which something outside the delegate
 * must call.
 */
#include "HistoryRowDelegate.h"

#include "ClampedText.h"
#include "HistoryListModel.h"
#include "platform/look/FocusRing.h"
#include "platform/look/KeyboardFocus.h"
#include "platform/look/Look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QTextLayout>

namespace {

// The width that rows are laid out at in `widget`: the list's viewport less a vertical scroll
// bar, also while none is shown, so that the scroll bar coming and going does not change where
// the texts wrap (and every row's height with it).
int layoutWidth(const QWidget *widget, int rowWidth)
{
    // Without an item view there is no viewport or scroll bar to account for, so the row's own
    // width is used as it is.
    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    if (!view)
        return rowWidth;
    int width = view->viewport()->width();
    const QScrollBar *bar = view->verticalScrollBar();
    // The extent is taken off only while the bar could appear but is hidden, because a visible bar
    // already narrows the viewport. Example: a 480 px viewport with a hidden 15 px bar gives 465,
    // and once the bar shows, the viewport itself is 465. A transient (overlay) bar takes no room,
    // so nothing is taken off for it.
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && !(bar && bar->isVisibleTo(view))) {
        const int extent = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        if (!view->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, view))
            width -= extent;
    }
    return width;
}

// A disabled row takes the Disabled group whatever its window's state; otherwise the window's
// active state picks Active or Inactive.
QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!option.state.testFlag(QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

// m_copyButtonSize is measured once, here, from m_style, which is declared and so initialised
// before it. It uses the application style of this moment.
HistoryRowDelegate::HistoryRowDelegate(HistoryRowStyle style, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_style(std::move(style))
    , m_copyButtonSize(copyButtonSize())
{ }

QPixmap HistoryRowDelegate::flagPicture(Language language, const QFont &font, qreal pixelRatio)
{
    // One cache shared by every delegate and never emptied. The key holds the language, the pixel
    // ratio and the font key, so each font and screen ratio gets its own picture.
    static QHash<QString, QPixmap> cache;
    const QString key = rawValue(language) + QLatin1Char('@') + QString::number(pixelRatio) + font.key();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QString text = flag(language);
    const QFontMetrics metrics(font);
    // The max keeps the pixmap at least one pixel wide when the font gives the flag no advance.
    const QSize size(std::max(1, metrics.horizontalAdvance(text)), metrics.height());
    // Physical pixels are the logical size times the ratio. Example: 20×18 at ratio 2 makes 40×36
    // pixels, which setDevicePixelRatio makes draw at 20×18 again.
    QPixmap picture(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    // A transparent fill lets the row's selection or base colour show around the glyph.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    cache.insert(key, picture);
    return picture;
}

QFont HistoryRowDelegate::flagFont(const QFont &base) const
{
    // A flagPixelSize of 0 or less keeps the list's font unchanged.
    return m_style.flagPixelSize > 0 ? Look::font(base, m_style.flagPixelSize, base.weight()) : base;
}

QFont HistoryRowDelegate::textFont(const QFont &base) const
{
    return Look::font(base, m_style.textPixelSize, base.weight());
}

QFont HistoryRowDelegate::metaFont(const QFont &base) const
{
    return Look::font(base, m_style.metaPixelSize, base.weight());
}

// A single-entry cache keyed by base.key(): asking with another font measures again and replaces
// the entry. m_metrics is mutable so that these const methods can fill it.
const HistoryRowDelegate::Metrics &HistoryRowDelegate::metrics(const QFont &base) const
{
    const QString key = base.key();
    if (m_metrics.fontKey != key) {
        const QFontMetrics flagMetrics(flagFont(base));
        // Every flag is one emoji of the same advance; measure one.
        m_metrics.flag
            = QSize(std::max(1, flagMetrics.horizontalAdvance(flag(Language::english))), flagMetrics.height());
        m_metrics.textLineSpacing = QFontMetrics(textFont(base)).lineSpacing();
        m_metrics.metaHeight = QFontMetrics(metaFont(base)).height();
        m_metrics.fontKey = key;
    }
    return m_metrics;
}

QSize HistoryRowDelegate::copyButtonSize() const
{
    // What an icon-only tool button of the style asks for.
    QStyleOptionToolButton button;
    button.iconSize = m_style.copyIconSize;
    button.toolButtonStyle = Qt::ToolButtonIconOnly;
    button.state = QStyle::State_AutoRaise;
    // The size given as contents is the icon size, so the result is the icon plus the style's
    // button margins.
    return QApplication::style()->sizeFromContents(QStyle::CT_ToolButton, &button, m_style.copyIconSize);
}

QSize HistoryRowDelegate::flagSize(const QFont &base) const
{
    return metrics(base).flag;
}

// Example with the default style (padding 16 and 10, spacing 10), a 20 px flag and a 24 px button
// in a 465 px row: 465 − 26 − 20 − 24 − 20 = 375 px of text.
int HistoryRowDelegate::textWidth(int rowWidth, const QFont &base) const
{
    const Metrics &measured = metrics(base);
    return rowWidth - m_style.padding.left() - m_style.padding.right() - measured.flag.width()
        - m_copyButtonSize.width() - 2 * m_style.spacing;
}

QString HistoryRowDelegate::shownText(const TranscriptionRecord &record) const
{
    return m_style.shownText ? m_style.shownText(record.text) : record.text;
}

// Each call with the same index and width after the first is answered from the model's stored
// count, so scrolling and repainting do not wrap the text again.
int HistoryRowDelegate::lineCount(
    const QModelIndex &index, const TranscriptionRecord &record, int width, const QFont &base) const
{
    const HistoryListModel::Source source = HistoryListModel::sourceOf(index);
    // A count of 0 or less from measuredLines means nothing is stored for this width. An index
    // whose source is not a HistoryListModel has no model, and its text is measured on every call.
    if (source.model) {
        if (const int measured = source.model->measuredLines(source.row, width); measured > 0)
            return measured;
    }
    // The style's shownText hook applies before measuring, and m_style.maxLines is handed to
    // ClampedText along with the width.
    const int lines = ClampedText::lineCount(shownText(record), textFont(base), width, m_style.maxLines);
    if (source.model)
        source.model->setMeasuredLines(source.row, width, lines);
    return lines;
}

int HistoryRowDelegate::rowHeight(int lines, const QFont &base) const
{
    const Metrics &measured = metrics(base);
    // Example: 3 lines at 15 px spacing, columnSpacing 4 and a 12 px meta line give a 61 px
    // column. Next to an 18 px flag and a 24 px button the content stays 61, and the padding of 4
    // and 4 makes the row 69 px.
    const int column = lines * measured.textLineSpacing + m_style.columnSpacing + measured.metaHeight;
    const int content = std::max({column, measured.flag.height(), m_copyButtonSize.height()});
    return m_style.padding.top() + content + m_style.padding.bottom();
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptionRecord *record = HistoryListModel::recordAt(index);
    // The width comes from layoutWidth rather than the row's rect, so a scroll bar appearing
    // changes neither the wrap nor the stored line counts.
    const int width = layoutWidth(option.widget, option.rect.width());
    // A row without a record takes no height.
    if (!record)
        return {width, 0};
    return {width, rowHeight(lineCount(index, *record, textWidth(width, option.font), option.font), option.font)};
}

QRect HistoryRowDelegate::copyButtonRect(const QRect &rect) const
{
    const QRect content = rect.marginsRemoved(m_style.padding);
    QRect button(QPoint(), m_copyButtonSize);
    // The button sits against the right edge of the padded content.
    button.moveRight(content.right());
    if (m_style.alignTop)
        button.moveTop(content.top());
    else
        button.moveTop(content.top() + (content.height() - button.height()) / 2);
    return button;
}

HistoryRowDelegate::RowLayout HistoryRowDelegate::rowLayout(
    const QRect &rect, const QModelIndex &index, const QWidget *view) const
{
    // The row takes the view's font, falling back to the application font.
    const QFont font = view ? view->font() : QApplication::font();
    const qreal pixelRatio = view ? view->devicePixelRatioF() : qApp->devicePixelRatio();
    RowLayout layout;
    const TranscriptionRecord *record = HistoryListModel::recordAt(index);
    if (!record)
        return layout;
    const QRect content = rect.marginsRemoved(m_style.padding);
    // Places a part at `left`, either at the top of the content or centred in its height,
    // following alignTop.
    const auto place = [&](QSize size, int left) {
        QRect placed(QPoint(left, content.top()), size);
        if (!m_style.alignTop)
            placed.moveTop(content.top() + (content.height() - size.height()) / 2);
        return placed;
    };

    layout.flagText = flag(record->language);
    layout.flagPicture = flagPicture(record->language, flagFont(font), pixelRatio);
    layout.flag = place(flagSize(font), content.left());

    // Capped at the rect's width, so the text never runs past the row. In a normal list this
    // equals sizeHint's width, so lineCount finds the count stored during sizing.
    const int width = textWidth(std::min(rect.width(), layoutWidth(view, rect.width())), font);
    layout.lines = lineCount(index, *record, width, font);
    // Cut to the same width and line limit that the height was measured with, so the painted text
    // fits the row.
    layout.shownText = ClampedText::cutToLines(shownText(*record), textFont(font), width, m_style.maxLines);
    const int textHeight = layout.lines * QFontMetrics(textFont(font)).lineSpacing();
    const int metaHeight = QFontMetrics(metaFont(font)).height();
    const QRect column = place(
        QSize(width, textHeight + m_style.columnSpacing + metaHeight), layout.flag.right() + 1 + m_style.spacing);
    layout.text = QRect(column.topLeft(), QSize(width, textHeight));
    // QRect's bottom() is inclusive, hence the +1 before columnSpacing.
    layout.meta = QRect(column.left(), layout.text.bottom() + 1 + m_style.columnSpacing, width, metaHeight);
    if (m_style.metaParts)
        layout.metaParts = m_style.metaParts(*record);

    layout.copyButton = copyButtonRect(rect);
    return layout;
}

// Only stores the state; the caller has to repaint the affected rows for the change to show.
void HistoryRowDelegate::setCopyButtonState(const QPersistentModelIndex &hovered, bool pressed)
{
    m_hoveredCopy = hovered;
    m_copyPressed = pressed;
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The option is copied and its text cleared so that drawPrimitive paints only the item's
    // background and selection, never the model's text.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);

    const RowLayout layout = rowLayout(option.rect, index, option.widget);
    // An index without a record gives an empty layout, so only the panel is drawn.
    if (layout.shownText.isNull() && layout.flagPicture.isNull())
        return;

    painter->save();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = colorGroup(option);
    const QColor textColor = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor metaColor
        = m_style.metaColor.isValid() ? m_style.metaColor : option.palette.color(group, QPalette::PlaceholderText);
    // On a selected row the meta line uses the highlighted text colour at 75% opacity, overriding
    // the style's metaColor.
    if (selected) {
        metaColor = textColor;
        metaColor.setAlphaF(0.75f);
    }

    painter->drawPixmap(layout.flag.topLeft(), layout.flagPicture);

    const QFont text = textFont(option.font);
    QTextLayout lines(ClampedText::layoutText(layout.shownText), text, painter->device());
    lines.setTextOption(ClampedText::wrapOption());
    lines.setCacheEnabled(true);
    const int lineSpacing = QFontMetrics(text).lineSpacing();
    lines.beginLayout();
    int shown = 0;
    // Creates lines only up to the layout's count, so any text past the cut is never laid out.
    for (QTextLine line = lines.createLine(); line.isValid() && shown < layout.lines; line = lines.createLine()) {
        line.setLineWidth(layout.text.width());
        line.setPosition(QPointF(0, shown * lineSpacing));
        ++shown;
    }
    lines.endLayout();
    painter->setPen(textColor);
    // The clip is one pixel wider and taller than the text rect, whose right and bottom edges are
    // inclusive.
    painter->setClipRect(layout.text.adjusted(0, 0, 1, 1));
    lines.draw(painter, layout.text.topLeft());
    painter->setClipping(false);

    const QFont meta = metaFont(option.font);
    const QFontMetrics metaMetrics(meta);
    painter->setFont(meta);
    painter->setPen(metaColor);
    int left = layout.meta.left();
    // Parts run left to right, each elided to the room left on the line. Example: on a 300 px
    // line, a 120 px part plus 8 px spacing leaves 172 px for the next part. Drawing stops once
    // the room reaches zero.
    for (const QString &part : layout.metaParts) {
        const int room = layout.meta.right() + 1 - left;
        if (room <= 0)
            break;
        const QString fitted = metaMetrics.elidedText(part, Qt::ElideRight, room);
        painter->drawText(QRect(left, layout.meta.top(), room, layout.meta.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fitted);
        left += metaMetrics.horizontalAdvance(fitted) + m_style.metaSpacing;
    }
    painter->restore();

    // The row the keys are on shows its copy button raised and ringed: Return copies it.
    const bool keyboardCurrent
        = option.state.testFlag(QStyle::State_HasFocus) && KeyboardFocus::cameFromKeyboard(option.widget);
    // Only the row whose persistent index was stored by setCopyButtonState counts as hovered.
    const bool hovered = m_hoveredCopy.isValid() && m_hoveredCopy == index;
    // The button looks raised when hovered or on the keyboard's row, and looks pressed only while
    // hovered and held.
    paintCopyButton(painter, option, layout.copyButton, hovered || keyboardCurrent, hovered && m_copyPressed);
    if (keyboardCurrent) {
        const QColor surface = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        const int reach = FocusRing::reach;
        // The ring's rect grows by FocusRing::reach on every side, and its corner radius grows by
        // the same amount over 4.
        FocusRing::paint(*painter, QRectF(layout.copyButton.adjusted(-reach, -reach, reach, reach)), 4 + reach,
            FocusRing::color(option.palette, surface));
    }
}

void HistoryRowDelegate::paintCopyButton(
    QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, bool raised, bool pressed) const
{
    QStyleOptionToolButton button;
    button.rect = rect;
    button.palette = option.palette;
    button.fontMetrics = option.fontMetrics;
    button.direction = option.direction;
    button.icon = m_style.copyIcon;
    button.iconSize = m_style.copyIconSize;
    button.toolButtonStyle = Qt::ToolButtonIconOnly;
    button.subControls = QStyle::SC_ToolButton;
    // Only the row's enabled and active states carry over. AutoRaise keeps the button flat unless
    // the raised flags below are added.
    button.state = QStyle::State_AutoRaise | (option.state & (QStyle::State_Enabled | QStyle::State_Active));
    if (raised) {
        button.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        button.activeSubControls = QStyle::SC_ToolButton;
        if (pressed)
            button.state |= QStyle::State_Sunken;
    }
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_ToolButton, &button, painter, option.widget);
}
