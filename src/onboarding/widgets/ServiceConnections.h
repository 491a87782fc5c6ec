#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <initializer_list>

// The connections of one view to whichever service AppState currently holds: `rebind` drops the
// connections to the previous service and connects `slot` to the given signals of the new one.
template<typename Service> class ServiceConnections
{
public:
    ServiceConnections() = default;
    ServiceConnections(const ServiceConnections &) = delete;
    ServiceConnections &operator=(const ServiceConnections &) = delete;
    ~ServiceConnections() { clear(); }

    void rebind(Service *service, QObject *receiver, std::initializer_list<void (Service::*)()> signalList,
        const std::function<void()> &slot)
    {
        clear();
        if (!service)
            return;
        for (auto signal : signalList)
            m_connections.append(QObject::connect(service, signal, receiver, slot));
    }

    void clear()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
