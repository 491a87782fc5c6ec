/*
 * Sets the capturing recorder's id and signals only on a real change.
 */
#include "ActiveRecorderBinding.h"

void ActiveRecorderBinding::setActiveRecorderID(std::optional<QString> id)
{
    if (m_activeRecorderID == id)
        return;
    m_activeRecorderID = std::move(id);
    Q_EMIT activeRecorderIDChanged(m_activeRecorderID);
}
