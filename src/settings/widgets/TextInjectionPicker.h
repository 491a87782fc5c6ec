#pragma once

#include "services/model/TextInjectionMethod.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

// How dictated text is inserted: one selectable row per method with a coloured tile, the
// method's name, a line that describes it and, on the chosen row, a check mark. The picker
// only reports the choice; its owner stores it and hands the value back.
class TextInjectionPicker : public QWidget
{
    Q_OBJECT
public:
    struct MethodRow
    {
        TextInjectionMethod method;
        QString title;
        QString icon;
        QString desc;
        QColor color;
    };

    // The three rows, in order: automatic, accessibility, clipboard.
    static const QList<MethodRow> &methods();

    explicit TextInjectionPicker(TextInjectionMethod selection, QWidget *parent = nullptr);

    TextInjectionMethod selection() const { return m_selection; }
    // Shows `method` as chosen; emits nothing.
    void setSelection(TextInjectionMethod method);

    QAbstractButton *row(TextInjectionMethod method) const;

Q_SIGNALS:
    // A row was clicked (also the row already chosen); it shows as chosen already.
    void selectInjectionMethod(TextInjectionMethod method);

private:
    TextInjectionMethod m_selection;
    QList<QAbstractButton *> m_rows;
};
