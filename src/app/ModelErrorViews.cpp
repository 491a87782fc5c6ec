#include "ModelErrorViews.h"

#include <algorithm>

std::shared_ptr<void> ModelErrorViews::add(InFront inFront)
{
    const quint64 id = m_nextId++;
    m_views->emplace(id, std::move(inFront));
    // The handle may outlive the list (a window closed after the application state went).
    return std::shared_ptr<void>(nullptr, [views = std::weak_ptr<Views>(m_views), id](void *) {
        if (const std::shared_ptr<Views> alive = views.lock())
            alive->erase(id);
    });
}

bool ModelErrorViews::anyInFront() const
{
    return std::any_of(m_views->cbegin(), m_views->cend(), [](const auto &entry) { return entry.second(); });
}
