#include "HistoryRowDelegate.h"

#include "ClampedText.h"
#include "HistoryListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QTextLayout>

namespace {

QFont withPixelSize(QFont font, int pixels)
{
    if (pixels > 0)
        font.setPixelSize(pixels);
    return font;
}

int viewWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem &option)
{
    if (!option.state.testFlag(QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(HistoryRowStyle style, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_style(std::move(style))
{ }

QPixmap HistoryRowDelegate::flagPicture(Language language, const QFont &font, qreal pixelRatio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = rawValue(language) + QLatin1Char('@') + QString::number(pixelRatio) + font.key();
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QString text = flag(language);
    const QFontMetrics metrics(font);
    const QSize size(std::max(1, metrics.horizontalAdvance(text)), metrics.height());
    QPixmap picture(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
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
    return withPixelSize(base, m_style.flagPixelSize);
}

QFont HistoryRowDelegate::textFont(const QFont &base) const
{
    return withPixelSize(base, m_style.textPixelSize);
}

QFont HistoryRowDelegate::metaFont(const QFont &base) const
{
    return withPixelSize(base, m_style.metaPixelSize);
}

QSize HistoryRowDelegate::copyButtonSize() const
{
    // What an icon-only tool button of the style asks for.
    QStyleOptionToolButton button;
    button.iconSize = m_style.copyIconSize;
    button.toolButtonStyle = Qt::ToolButtonIconOnly;
    button.state = QStyle::State_AutoRaise;
    return QApplication::style()->sizeFromContents(QStyle::CT_ToolButton, &button, m_style.copyIconSize);
}

QSize HistoryRowDelegate::flagSize(const QFont &base) const
{
    const QFontMetrics metrics(flagFont(base));
    // Every flag is one emoji of the same advance; measure one.
    return {std::max(1, metrics.horizontalAdvance(flag(Language::english))), metrics.height()};
}

int HistoryRowDelegate::textWidth(int rowWidth, const QFont &base) const
{
    return rowWidth - m_style.padding.left() - m_style.padding.right() - flagSize(base).width()
        - copyButtonSize().width() - 2 * m_style.spacing;
}

QString HistoryRowDelegate::shownText(const TranscriptionRecord &record) const
{
    return m_style.shownText ? m_style.shownText(record.text) : record.text;
}

int HistoryRowDelegate::lineCount(
    const QModelIndex &index, const TranscriptionRecord &record, int width, const QFont &base) const
{
    const HistoryListModel::Source source = HistoryListModel::sourceOf(index);
    if (source.model) {
        if (const int measured = source.model->measuredLines(source.row, width); measured > 0)
            return measured;
    }
    const int lines = ClampedText::lineCount(shownText(record), textFont(base), width, m_style.maxLines);
    if (source.model)
        source.model->setMeasuredLines(source.row, width, lines);
    return lines;
}

int HistoryRowDelegate::rowHeight(int lines, const QFont &base) const
{
    const int column = lines * QFontMetrics(textFont(base)).lineSpacing() + m_style.columnSpacing
        + QFontMetrics(metaFont(base)).height();
    const int content = std::max({column, flagSize(base).height(), copyButtonSize().height()});
    return m_style.padding.top() + content + m_style.padding.bottom();
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TranscriptionRecord *record = HistoryListModel::recordAt(index);
    const int width = viewWidth(option);
    if (!record)
        return {width, 0};
    return {width, rowHeight(lineCount(index, *record, textWidth(width, option.font), option.font), option.font)};
}

QRect HistoryRowDelegate::copyButtonRect(const QRect &rect) const
{
    const QRect content = rect.marginsRemoved(m_style.padding);
    QRect button(QPoint(), copyButtonSize());
    button.moveRight(content.right());
    if (m_style.alignTop)
        button.moveTop(content.top());
    else
        button.moveTop(content.top() + (content.height() - button.height()) / 2);
    return button;
}

HistoryRowDelegate::RowLayout HistoryRowDelegate::rowLayout(
    const QRect &rect, const QModelIndex &index, const QFont &font, qreal pixelRatio) const
{
    RowLayout layout;
    const TranscriptionRecord *record = HistoryListModel::recordAt(index);
    if (!record)
        return layout;
    const QRect content = rect.marginsRemoved(m_style.padding);
    const auto place = [&](QSize size, int left) {
        QRect placed(QPoint(left, content.top()), size);
        if (!m_style.alignTop)
            placed.moveTop(content.top() + (content.height() - size.height()) / 2);
        return placed;
    };

    layout.flagText = flag(record->language);
    layout.flagPicture = flagPicture(record->language, flagFont(font), pixelRatio);
    layout.flag = place(flagSize(font), content.left());

    const int width = textWidth(rect.width(), font);
    layout.lines = lineCount(index, *record, width, font);
    layout.shownText = ClampedText::cutToLines(shownText(*record), textFont(font), width, m_style.maxLines);
    const int textHeight = layout.lines * QFontMetrics(textFont(font)).lineSpacing();
    const int metaHeight = QFontMetrics(metaFont(font)).height();
    const QRect column = place(
        QSize(width, textHeight + m_style.columnSpacing + metaHeight), layout.flag.right() + 1 + m_style.spacing);
    layout.text = QRect(column.topLeft(), QSize(width, textHeight));
    layout.meta = QRect(column.left(), layout.text.bottom() + 1 + m_style.columnSpacing, width, metaHeight);
    if (m_style.metaParts)
        layout.metaParts = m_style.metaParts(*record);

    layout.copyButton = copyButtonRect(rect);
    return layout;
}

void HistoryRowDelegate::setCopyButtonState(const QPersistentModelIndex &hovered, bool pressed)
{
    m_hoveredCopy = hovered;
    m_copyPressed = pressed;
}

void HistoryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const RowLayout layout = rowLayout(option.rect, index, option.font, ratio);
    if (layout.shownText.isNull() && layout.flagPicture.isNull())
        return;

    painter->save();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = colorGroup(option);
    const QColor textColor = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor metaColor
        = m_style.metaColor.isValid() ? m_style.metaColor : option.palette.color(group, QPalette::PlaceholderText);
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
    for (QTextLine line = lines.createLine(); line.isValid() && shown < layout.lines; line = lines.createLine()) {
        line.setLineWidth(layout.text.width());
        line.setPosition(QPointF(0, shown * lineSpacing));
        ++shown;
    }
    lines.endLayout();
    painter->setPen(textColor);
    painter->setClipRect(layout.text.adjusted(0, 0, 1, 1));
    lines.draw(painter, layout.text.topLeft());
    painter->setClipping(false);

    const QFont meta = metaFont(option.font);
    const QFontMetrics metaMetrics(meta);
    painter->setFont(meta);
    painter->setPen(metaColor);
    int left = layout.meta.left();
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

    paintCopyButton(painter, option, layout.copyButton, m_hoveredCopy.isValid() && m_hoveredCopy == index);
}

void HistoryRowDelegate::paintCopyButton(
    QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect, bool hovered) const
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
    button.state = QStyle::State_AutoRaise | (option.state & (QStyle::State_Enabled | QStyle::State_Active));
    if (hovered) {
        button.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        button.activeSubControls = QStyle::SC_ToolButton;
        if (m_copyPressed)
            button.state |= QStyle::State_Sunken;
    }
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawComplexControl(QStyle::CC_ToolButton, &button, painter, option.widget);
}
